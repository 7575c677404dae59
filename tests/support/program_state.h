// The one reset of the program's state, the one copy of the framebuffer and
// the one PNG dump that every test suite builds on.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/script.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/ui_context.h"

using Framebuffer = std::vector<uint8_t>;

// The toolkit as at start-up: nothing defined, no window open.
inline void reset_toolkit() { g_ui = UiContext{}; }

// The toolkit back at start-up state on a black screen, an empty script
// that throws ScriptEnded when a wait finds it dry. With `full`, the small
// face's metrics are loaded and the mouse started as the program does.
inline void reset_program_state(bool full) {
    script_reset();
    script_on_dry(ScriptDry::Throw);
    graphics_reset_state();
    reset_toolkit();
    if (full) load_font_metrics(SMALL_FONT);
    std::memset(g_framebuffer, 0, sizeof g_framebuffer);
    if (full) mouse_init();
}

inline Framebuffer framebuffer_copy() {
    const uint8_t* p = &g_framebuffer[0][0];
    return Framebuffer(p, p + SCREEN_W * SCREEN_H);
}

// Writes the screen as <dir>/<name>.png: $DAVADEZ_PNG_DIR when set, else
// `fallback_dir`; nothing when both are empty.
inline void dump_png(const std::string& name, const std::string& fallback_dir = "") {
    const char* env = std::getenv("DAVADEZ_PNG_DIR");
    const std::string dir = env ? env : fallback_dir;
    if (dir.empty()) return;
    std::filesystem::create_directories(dir);
    save_screen_png(dir + "/" + name + (name.size() > 4 && name.substr(name.size() - 4) == ".png" ? "" : ".png"));
}
