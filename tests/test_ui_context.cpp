// The toolkit's one context: a fresh one is the state at start-up, so one
// assignment forgets every window, widget and mouse record.
#include <gtest/gtest.h>

#include <limits>

#include "support/widget_test_support.h"
#include "ui/boxes.h"
#include "ui/listbox.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/ui_context.h"
#include "ui/windows.h"

namespace {

using namespace widget_test;

// Puts state into every part of the toolkit: a window, the memory limit, a button, a scrollbar, a
// list, menus, a message sink and a right click. A single assignment of a fresh context must then
// clear all of it.
TEST(UiContext, AFreshContextForgetsEveryWindowWidgetAndMouseRecord) {
    fresh_toolkit();
    open_window(10, 10, 100, 100, SOLID_LINE, WHITE, SOLID_FILL, BLUE);
    g_ui.window_memory_limit = 1000;
    button_define(3, 10, 10, 60, 30, LIGHTGRAY, "Three");
    scrollbar_create(2, 200, 200, 400, 215, 10);
    list_create(1, 300, 100, 500, 300, 3, SMALL_FONT, 4, WHITE, 12);
    menu_titles("File;Edit");
    menu_items("Open;Save", 1);
    std::vector<std::string> sink;
    collect_box_messages(&sink);
    script_click_at(50, 50, BUTTON_RIGHT);
    ASSERT_TRUE(mouse_pressed(BUTTON_EITHER));
    ASSERT_EQ(mouse_last_button(), BUTTON_RIGHT);

    g_ui = UiContext{};

    EXPECT_EQ(window_depth(), 0);
    // A fresh context has no window memory limit: the field holds the largest uint32_t value.
    EXPECT_EQ(g_ui.window_memory_limit, std::numeric_limits<uint32_t>::max());
    for (int16_t slot = 1; slot <= BUTTON_SLOTS; ++slot) EXPECT_EQ(button_record(slot).caption, "") << slot;
    EXPECT_EQ(scrollbar_count(), 0);
    EXPECT_FALSE(g_ui.listbox.exists);
    EXPECT_EQ(menu_title_text(1), "");
    EXPECT_EQ(menu_item_count(1), 0);
    // -1 means no button has been recorded.
    EXPECT_EQ(mouse_last_button(), -1);
    EXPECT_FALSE(mouse_is_present());
    EXPECT_EQ(loaded_metrics_face(), TextFace::bitmap);
    EXPECT_EQ(g_ui.box_sink, nullptr);
    // fresh_toolkit runs again so that the tests that follow begin from their usual set-up and not
    // from a bare context.
    fresh_toolkit();
}

}  // namespace
