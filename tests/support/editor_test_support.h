// The whole editor driven through the scripted back end: a scratch
// directory with a configuration file, start-up past the title picture,
// menu choices by the pointer and the main loop run until the script ends.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/editor.h"
#include "backends/script.h"
#include "config/config.h"
#include "editing/undo.h"
#include "platform/memory_info.h"
#include "support/scratch_dir.h"
#include "ui/graphics.h"
#include "ui/menus.h"
#include "ui/mouse.h"

namespace editor_test {

// Where the pointer goes to pick File's item `item` (the pull-down rows are
// 15 pixels apart under the bar).
inline int item_y(int item) { return menu_row_top(static_cast<int16_t>(item)) + 7; }
inline int title_x(int menu) {
    for (int x = 0; x < SCREEN_W; ++x)
        if (menu_title_at(static_cast<int16_t>(x)) == menu) return x + 12;
    return -1;
}

class EditorScenario : public ::testing::Test {
protected:
    ScratchDir dir;
    std::unique_ptr<EditorState> ed = std::make_unique<EditorState>();
    void SetUp() override {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        graphics_reset_state();
        set_free_memory_override(0);
        // No recovery notice from the user's own data directory.
        setenv("XDG_DATA_HOME", (dir.path + "/data").c_str(), 1);
        // A configuration file in place, so start-up asks nothing.
        config_defaults(g_config);
        write_config(g_config);
    }
    void TearDown() override { set_free_memory_override(0); }

    // Starts the editor and removes the title picture with a key.
    void start_past_title() {
        undo_reset();  // the history outlives one editor state
        script_key(' ');
        start_up(*ed);
        script_reset();
    }
    // As start_past_title, then lets the main loop draw its status line once.
    void start() {
        start_past_title();
        run_until_dry();
        script_reset();
    }
    // Press on a title, slide to an item, release: one pull-down choice.
    void choose(int menu, int item) {
        script_move(title_x(menu), 10);
        script_press(BUTTON_LEFT);
        script_wait(10);  // the pull-down opens (its flush takes a few polls)
        script_move(title_x(menu), item_y(item));
        script_wait(5);
        script_release(BUTTON_LEFT);
    }
    // Right press at (x1, y), slide to (x2, y), release: a band over the
    // cells between, or a cursor when x1 == x2. The main loop reads the
    // pointer a few times between taking the press and starting the band,
    // so the pointer rests at the press meanwhile.
    void right_drag(int x1, int x2, int y) {
        script_move(x1, y);
        script_press(BUTTON_RIGHT);
        script_wait(20);
        script_move(x2, y);
        script_wait(5);
        script_release(BUTTON_RIGHT);
        script_wait(5);
    }
    void run_until_dry() {
        try {
            main_loop(*ed);
        } catch (const ScriptEnded&) {
        }
    }
    // Runs what is scripted, then starts a fresh script.
    void run_script() {
        run_until_dry();
        script_reset();
    }
    // A hot key for the main loop, which drops keys typed before it waits:
    // so the key comes after a pause.
    void hot_key(char key) {
        script_wait(2);
        script_key(uint8_t(key));
    }
};

}  // namespace editor_test
