// The toolkit's state in one place: the window stack, the buttons, the
// scroll bars, the list box, the menu bar, the mouse's own records and the
// loaded font metrics. There is one context for the whole run; a fresh one
// (UiContext{}) is the state at start-up, before anything is defined.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/listbox.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"

struct UiContext {
    // Open windows, the newest last.
    std::vector<WindowRecord> windows;
    // Bytes the window manager may hold in saved backgrounds at once; an
    // open that would pass it fails as out of memory. Unlimited unless a
    // test lowers it.
    uint32_t window_memory_limit = std::numeric_limits<uint32_t>::max();
    // Button slot s (1..BUTTON_SLOTS) is buttons[s - 1].
    std::array<ButtonRecord, BUTTON_SLOTS> buttons{};
    // Scroll bar slot s (1..SCROLLBAR_SLOTS) is scrollbars[s - 1].
    std::array<ScrollBar, SCROLLBAR_SLOTS> scrollbars{};
    ListBox listbox{};
    MenuBar menu_bar{};
    MouseState mouse{};
    FontMetrics font_metrics{};
    // While set, message boxes append their texts here (collect_box_messages).
    std::vector<std::string>* box_sink = nullptr;
};

extern UiContext g_ui;
