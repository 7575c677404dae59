// Input at the window's edges: the black border around the scaled picture,
// a window that loses focus with a button held, and a held key's
// auto-repeat (menu commands once, text fields every repeat).
#include <gtest/gtest.h>

#include <memory>

#include "app/editor.h"
#include "backends/script.h"
#include "platform/platform.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/letterbox.h"
#include "ui/mouse.h"
#include "ui/textfield.h"
#include "support/widget_test_support.h"

namespace {

void run_script() {
    while (script_remaining() > 0) platform_pump(false);
}

// --- window pixels to picture pixels -------------------------------------------

TEST(Letterbox, PressesInTheBorderAreOutsideAndClampToTheEdge) {
    // 1400x1000 takes scale 2: the picture at (60, 20), 1280x960.
    const Letterbox box = fit_letterbox(1400, 1000);
    ASSERT_EQ(box.x, 60);
    ASSERT_EQ(box.y, 20);
    ASSERT_EQ(box.w, 2 * SCREEN_W);
    ASSERT_EQ(box.h, 2 * SCREEN_H);
    const struct {
        int wx, wy;
        bool inside;
        int x, y;
    } cases[] = {
        {60, 20, true, 0, 0},          {61, 21, true, 0, 0},
        {1339, 979, true, 639, 479},   {700, 500, true, 320, 240},
        {59, 500, false, 0, 240},      {0, 0, false, 0, 0},
        {-40, 500, false, 0, 240},     {1340, 500, false, 639, 240},
        {1399, 999, false, 639, 479},  {700, 19, false, 320, 0},
        {700, 980, false, 320, 479},   {5000, -300, false, 639, 0},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(window_to_picture(box, c.wx, c.wy, x, y), c.inside) << c.wx << "," << c.wy;
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
}

TEST(Letterbox, EveryPicturePixelComesBackFromItsWindowPixel) {
    const struct {
        int w, h;
    } windows[] = {{640, 480}, {1280, 960}, {1920, 1080}, {1000, 1000}, {320, 240}, {800, 300}};
    for (const auto& win : windows) {
        const Letterbox box = fit_letterbox(win.w, win.h);
        EXPECT_LE(box.x + box.w, win.w);
        EXPECT_LE(box.y + box.h, win.h);
        const bool shrunk = box.w < SCREEN_W;
        for (int x = 0; x < SCREEN_W; x += shrunk ? 2 : 1) {
            int wx, wy, px, py;
            picture_to_window(box, x, x * SCREEN_H / SCREEN_W, wx, wy);
            ASSERT_TRUE(window_to_picture(box, wx, wy, px, py)) << win.w << "x" << win.h << " x " << x;
            if (!shrunk) {
                EXPECT_EQ(px, x) << win.w << "x" << win.h;
            }
        }
    }
}

// --- focus lost with a button held ----------------------------------------------

TEST(WindowFocus, AButtonHeldWhenFocusGoesCountsAsReleased) {
    script_reset();
    ASSERT_TRUE(mouse_init());
    script_on_dry(ScriptDry::Idle);
    for (int button : {BUTTON_LEFT, BUTTON_RIGHT}) {
        SCOPED_TRACE(button);
        // Pressed here, released over another window: we never hear of it.
        script_press(button);
        script_focus_lost();
        run_script();
        EXPECT_FALSE(drv_button_down(button));
        EXPECT_EQ(drv_button_presses(button), 1);
        EXPECT_EQ(drv_button_releases(button), 1);
        // Back in the window, the next click is a click.
        script_click(100, 100, button);
        run_script();
        EXPECT_EQ(drv_button_presses(button), 1);
        EXPECT_EQ(drv_button_releases(button), 1);
    }
    // Nothing held: losing focus adds no release.
    script_focus_lost();
    run_script();
    EXPECT_EQ(drv_button_releases(BUTTON_LEFT), 0);
}

// --- auto-repeat ----------------------------------------------------------------

TEST(KeyRepeat, EveryByteCarriesItsKeysRepeatFlag) {
    script_reset();
    input_feed_key('s');
    input_feed_key('s', true);
    input_feed_extended_key(SCAN_DOWN, true);
    input_feed_extended_key(SCAN_F1);
    const struct {
        uint8_t code;
        bool repeated;
    } expected[] = {{'s', false}, {'s', true}, {0, true}, {SCAN_DOWN, true}, {0, false}, {SCAN_F1, false}};
    for (const auto& e : expected) {
        EXPECT_EQ(read_key(), e.code);
        EXPECT_EQ(last_key_repeated(), e.repeated) << int(e.code);
    }
}

TEST(KeyRepeat, HoldingAHotKeyRunsItsCommandOnce) {
    script_reset();
    script_on_dry(ScriptDry::Throw);
    bool playing = false;
    Press button = Press::none;
    uint8_t key = NO_KEY;
    script_wait(4);  // past the flush of keys typed before the wait
    script_key('S');
    wait_for_input(playing, button, key);
    ASSERT_EQ(key, 'S');
    // Still held: the repeats, plain and extended, are no commands; the
    // next key pressed anew is.
    script_wait(4);
    for (int i = 0; i < 3; ++i) script_key_repeat('S');
    script_extended_repeat(SCAN_F1);
    script_key('L');
    wait_for_input(playing, button, key);
    EXPECT_EQ(key, 'L');
    EXPECT_EQ(button, Press::none);
    script_on_dry(ScriptDry::Idle);
    EXPECT_FALSE(key_waiting());  // no half of the extended key left behind
}

TEST(KeyRepeat, TextFieldsTakeEveryRepeat) {
    widget_test::fresh_toolkit();
    TextField field{};
    create_text_field(field, 100, 100, SMALL_FONT, 4, WHITE, 200, "");
    draw_text_field(field);
    script_click(field.left + 50, field.top + 4, BUTTON_LEFT);  // the press that opens the editor
    script_key('a');
    for (int i = 0; i < 3; ++i) script_key_repeat('a');
    script_extended_repeat(SCAN_LEFT);
    script_key_repeat(KEY_BACKSPACE);
    script_key(KEY_ENTER);
    while (!mouse_pressed(BUTTON_EITHER)) {
    }
    edit_text_field(field);
    EXPECT_EQ(field.text, "aaa");
}

}  // namespace
