// The mouse and keyboard layer, driven through the scripted back end: the
// press/release counting rules, the pointer's hide counter, the key buffer
// and the back end's own promises (one step per pump, dry script, clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "platform/platform.h"
#include "backends/script.h"

namespace {

// Lets every scripted step happen without the program asking anything, as
// events arrive between two of its polls.
void run_script() {
    while (script_remaining() > 0) platform_pump(false);
}

class InputMouse : public ::testing::Test {
protected:
    void SetUp() override {
        script_reset();
        ASSERT_TRUE(mouse_init());
        // Idle makes a query after the last step return nothing instead of throwing ScriptEnded;
        // tests that need the throw switch to ScriptDry::Throw themselves.
        script_on_dry(ScriptDry::Idle);
    }
};

// Moves the pointer and hides it twice first, so the checks prove that a second mouse_init resets
// both the position to (0, 0) and the hide counter, rather than only inheriting the fixture's
// fresh state.
TEST_F(InputMouse, InitPlacesPointerAtOriginAndShowsIt) {
    script_move(300, 200);
    run_script();
    drv_mouse_hide();
    drv_mouse_hide();
    ASSERT_TRUE(mouse_init());
    EXPECT_TRUE(mouse_is_present());
    EXPECT_TRUE(drv_mouse_visible());
    int16_t x, y;
    mouse_position(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Press and release both land before any poll, so the button is already up, yet one press and one
// release are still counted.
TEST_F(InputMouse, QuickClickBetweenPollsLeavesOnePressAndOneRelease) {
    script_click(100, 50, BUTTON_LEFT);
    run_script();
    EXPECT_FALSE(drv_button_down(BUTTON_LEFT));
    // Reading the presses must not clear the releases, nor the other way.
    EXPECT_TRUE(mouse_pressed(BUTTON_LEFT));
    // mouse_last_button reports what the latest query took: 0 for left, 1 for right, -1 when the
    // query found nothing.
    EXPECT_EQ(mouse_last_button(), 0);
    EXPECT_FALSE(mouse_pressed(BUTTON_LEFT));
    EXPECT_EQ(mouse_last_button(), -1);
    EXPECT_TRUE(mouse_released(BUTTON_LEFT));
    EXPECT_EQ(mouse_last_button(), 0);
    EXPECT_FALSE(mouse_released(BUTTON_LEFT));
    int16_t x, y;
    mouse_position(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(InputMouse, HoldingAndMovingAddsNoPresses) {
    script_move(10, 10);
    script_press(BUTTON_LEFT);
    for (int i = 1; i <= 5; ++i) script_move(10 + 20 * i, 10 + 5 * i);
    // The second press of a button that is already down adds nothing, so drv_button_presses stays
    // at 1.
    script_press(BUTTON_LEFT);  // a repeated "down" of a held button
    run_script();
    EXPECT_TRUE(drv_button_down(BUTTON_LEFT));
    EXPECT_EQ(drv_button_presses(BUTTON_LEFT), 1);
    EXPECT_FALSE(mouse_pressed(BUTTON_LEFT));
    EXPECT_FALSE(mouse_released(BUTTON_LEFT));

    script_release(BUTTON_LEFT);
    // Likewise, a release of a button already up is not counted twice.
    script_release(BUTTON_LEFT);
    run_script();
    EXPECT_EQ(drv_button_releases(BUTTON_LEFT), 1);
    EXPECT_FALSE(drv_button_down(BUTTON_LEFT));
}

// The right click is scripted first, yet BUTTON_EITHER hands out left (0), then right (1), then
// nothing (-1): left wins whatever the order of arrival.
TEST_F(InputMouse, EitherButtonTakesLeftFirstAndLeavesRightPending) {
    script_click(5, 5, BUTTON_RIGHT);
    script_click(6, 6, BUTTON_LEFT);
    run_script();
    // Presses, then releases: the same rule for both counts.
    for (bool presses : {true, false}) {
        SCOPED_TRACE(presses ? "presses" : "releases");
        auto query = [presses] { return presses ? mouse_pressed(BUTTON_EITHER) : mouse_released(BUTTON_EITHER); };
        EXPECT_TRUE(query());
        EXPECT_EQ(mouse_last_button(), 0);
        EXPECT_TRUE(query());
        EXPECT_EQ(mouse_last_button(), 1);
        EXPECT_FALSE(query());
        EXPECT_EQ(mouse_last_button(), -1);
    }
}

// Querying only the right button consumes only its count: the left press and release stay pending
// for their own queries.
TEST_F(InputMouse, OneButtonQueryLeavesTheOtherButtonPending) {
    script_click(5, 5, BUTTON_LEFT);
    script_click(5, 5, BUTTON_RIGHT);
    run_script();
    EXPECT_TRUE(mouse_pressed(BUTTON_RIGHT));
    EXPECT_EQ(mouse_last_button(), 1);
    EXPECT_FALSE(mouse_pressed(BUTTON_RIGHT));
    EXPECT_EQ(mouse_last_button(), -1);
    // The right queries did not touch the left press.
    EXPECT_TRUE(mouse_pressed(BUTTON_LEFT));
    EXPECT_EQ(mouse_last_button(), 0);
    EXPECT_TRUE(mouse_released(BUTTON_LEFT));
}

// in_rect counts all four edges as inside; (9, 19) lies outside on both axes at once.
TEST(InputRect, EdgesAreInside) {
    struct Case {
        int16_t x, y;
        bool inside;
    };
    // Rectangle (10, 20) - (30, 40).
    const Case cases[] = {
        {10, 20, true},  {30, 40, true},  {10, 40, true},  {30, 20, true},  {20, 30, true},
        {9, 30, false},  {31, 30, false}, {20, 19, false}, {20, 41, false}, {9, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(in_rect(10, 20, 30, 40, c.x, c.y), c.inside);
    }
    EXPECT_TRUE(in_rect(5, 5, 5, 5, 5, 5));  // a one-pixel rectangle
}

// The counter is a depth that show never takes below zero. Trace: show at depth 0 stays 0, hide
// gives 1 (hidden), hide gives 2, show gives 1 (still hidden), show gives 0 (visible).
TEST_F(InputMouse, HidesNestAndShowNeverGoesAboveVisible) {
    EXPECT_TRUE(drv_mouse_visible());
    mouse_show();  // already visible: does nothing
    mouse_hide();
    EXPECT_FALSE(drv_mouse_visible());
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(drv_mouse_visible());
    EXPECT_EQ(drv_mouse_hide_depth(), 1);
    mouse_show();
    EXPECT_TRUE(drv_mouse_visible());
}

// Two hides before the flush prove that mouse_flush resets the hide depth to visible, not just one
// level down; pending presses and releases go, the position stays.
TEST_F(InputMouse, FlushDropsClicksKeepsPositionAndShows) {
    script_move(200, 100);
    script_click(200, 100, BUTTON_LEFT);
    script_click(200, 100, BUTTON_RIGHT);
    script_press(BUTTON_LEFT);
    run_script();
    mouse_hide();
    mouse_hide();
    mouse_flush();
    EXPECT_TRUE(drv_mouse_visible());
    EXPECT_FALSE(mouse_pressed(BUTTON_EITHER));
    EXPECT_FALSE(mouse_released(BUTTON_EITHER));
    int16_t x, y;
    mouse_position(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    // The button still held is no new press, but letting go is a release.
    script_release(BUTTON_LEFT);
    run_script();
    EXPECT_TRUE(mouse_released(BUTTON_LEFT));
}

// Both scripted moves and mouse_set_position clamp into 0..639 and 0..479, one axis at a time.
TEST_F(InputMouse, PositionIsClampedToTheScreen) {
    script_move(-5, 900);
    run_script();
    int16_t x, y;
    mouse_position(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
    mouse_set_position(700, -3);
    mouse_position(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
}

// A widget's drag: wait for the press, follow the pointer until release.
TEST_F(InputMouse, PollingLoopFollowsADragUntilRelease) {
    // Throw turns any read past the drag's last step into ScriptEnded, so a loop that never sees
    // the release fails instead of spinning for ever.
    script_on_dry(ScriptDry::Throw);
    script_drag(BUTTON_LEFT, 10, 10, 110, 60, 10);
    // An empty mouse_pressed pumps once (see BusyQueryDoesNotWaitIdleQueryDoes), so this loop
    // advances the script one step per pass until the press arrives.
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    std::vector<int16_t> xs;
    int16_t x, y;
    do {
        mouse_position(x, y);
        xs.push_back(x);
    } while (!mouse_released(BUTTON_LEFT));
    mouse_position(x, y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 60);
    EXPECT_GT(xs.size(), 2u);  // the loop saw the pointer on its way
    // The drag runs rightward from x 10 to 110, so the recorded x values must never go back.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i - 1], xs[i]);
    // By the first read after the press, the pointer has already left the start and not yet
    // reached the end.
    EXPECT_GT(xs.front(), 10);
    EXPECT_LT(xs.front(), 110);
    EXPECT_EQ(script_remaining(), 0);
    // Nothing left: the next wait ends the scenario.
    int16_t event;
    uint8_t key;
    EXPECT_THROW(wait_input(BUTTON_EITHER, event, key), ScriptEnded);
}

// The right click is scripted before the key, yet the key comes out first with event 0. The button
// then gives key 254 with event 1 (its button index), once for the press and once for the release,
// and finally -1 when nothing is left.
TEST_F(InputMouse, PollInputReportsKeysBeforeButtons) {
    script_click(50, 50, BUTTON_RIGHT);
    script_key('q');
    run_script();
    int16_t event;
    uint8_t key;
    poll_input(BUTTON_EITHER, event, key);
    EXPECT_EQ(key, 'q');
    EXPECT_EQ(event, 0);
    poll_input(BUTTON_EITHER, event, key);  // the press
    EXPECT_EQ(key, 254);
    EXPECT_EQ(event, 1);
    poll_input(BUTTON_EITHER, event, key);  // the release: same code
    EXPECT_EQ(key, 254);
    EXPECT_EQ(event, 1);
    poll_input(BUTTON_EITHER, event, key);
    EXPECT_EQ(key, 254);
    EXPECT_EQ(event, -1);
}

// wait_input asked for left only passes over the right click and keeps waiting through both
// script_wait steps; the skipped right press stays pending.
TEST_F(InputMouse, WaitInputWaitsPastIdlePollsAndHonoursTheButtonCode) {
    script_wait(20);
    script_click(1, 1, BUTTON_RIGHT);  // asked for left only: ignored
    script_wait(5);
    script_click(2, 2, BUTTON_LEFT);
    int16_t event;
    uint8_t key;
    wait_input(BUTTON_LEFT, event, key);
    EXPECT_EQ(event, 0);
    EXPECT_EQ(key, 254);
    EXPECT_EQ(script_remaining(), 0);
    EXPECT_TRUE(mouse_pressed(BUTTON_RIGHT));  // still pending
}

class InputKeys : public ::testing::Test {
protected:
    // No mouse_init here, and after script_reset the dry script throws, as the last read_key in
    // KeysAndExtendedKeysArriveAsBytes shows.
    void SetUp() override { script_reset(); }
};

// An extended key reaches the buffer as two bytes, 0 followed by its scan code, in order with the
// plain keys.
TEST_F(InputKeys, KeysAndExtendedKeysArriveAsBytes) {
    script_text("Ab ");
    script_extended(SCAN_F1);
    script_key(KEY_ENTER);
    script_extended(SCAN_DELETE);
    const std::vector<uint8_t> expected = {'A', 'b', ' ', 0, SCAN_F1, KEY_ENTER, 0, SCAN_DELETE};
    std::vector<uint8_t> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(read_key());
    EXPECT_EQ(got, expected);
    EXPECT_THROW(read_key(), ScriptEnded);  // dry: read_key would wait forever
}

TEST_F(InputKeys, FlushKeyboardDropsEveryWaitingKey) {
    script_text("xyz");
    script_extended(SCAN_UP);
    run_script();
    // Idle is set after the keys are in, so key_waiting's check of the emptied buffer returns
    // false instead of throwing.
    script_on_dry(ScriptDry::Idle);
    flush_keyboard();
    EXPECT_FALSE(key_waiting());
}

// 200 keys in and 150 read leaves 50; adding 206 more gives 256, which fills the buffer, so the
// 257th key (99) is dropped. Reading one frees a single byte.
TEST_F(InputKeys, BufferKeepsOrderAcrossWrapAndDropsWholeKeysWhenFull) {
    // Fill and drain partly so the ring wraps, then overfill.
    for (int i = 0; i < 200; ++i) input_feed_key(static_cast<uint8_t>(i));
    for (int i = 0; i < 150; ++i) ASSERT_EQ(read_key(), i);
    // Values of 256 and above wrap when cast to uint8_t, so these bytes repeat 0..149.
    for (int i = 200; i < 406; ++i) input_feed_key(static_cast<uint8_t>(i));  // now full
    input_feed_key(99);  // dropped
    ASSERT_EQ(read_key(), 150);
    // One byte of room: an extended key needs two, so neither byte goes in.
    input_feed_extended_key(SCAN_F2);
    // Each byte is compared after the same cast as when it was fed; no SCAN_F2 byte appears
    // between them.
    for (int i = 151; i < 406; ++i) ASSERT_EQ(read_key(), static_cast<uint8_t>(i)) << i;
    script_on_dry(ScriptDry::Idle);
    EXPECT_FALSE(key_waiting());
}

// A close request is one-shot: taking it clears it.
TEST_F(InputKeys, CloseRequestIsTakenOnce) {
    script_close();
    run_script();
    EXPECT_TRUE(take_close_request());
    EXPECT_FALSE(take_close_request());
}

class InputScript : public ::testing::Test {
protected:
    void SetUp() override { script_reset(); }
};

// A wait counts as one step that spends its pumps. Trace: 3 steps; the first pump applies the
// right press (2 left); the wait keeps the count at 2 through three pumps and then ends (1 left);
// the next pump presses left (0 left).
TEST_F(InputScript, EachPumpAppliesOneStepAndWaitSpendsPumps) {
    // Observed through calls that do not pump themselves.
    script_press(BUTTON_RIGHT);
    script_wait(3);
    script_press(BUTTON_LEFT);
    EXPECT_EQ(script_remaining(), 3);
    platform_pump(false);
    EXPECT_TRUE(drv_button_down(BUTTON_RIGHT));
    EXPECT_EQ(script_remaining(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(script_remaining(), 2) << "wait left early at pump " << i;
        EXPECT_FALSE(drv_button_down(BUTTON_LEFT));
        platform_pump(true);  // a waiting pump spends the wait the same way
    }
    EXPECT_EQ(script_remaining(), 1);
    EXPECT_FALSE(drv_button_down(BUTTON_LEFT));
    platform_pump(false);
    EXPECT_TRUE(drv_button_down(BUTTON_LEFT));
    EXPECT_EQ(script_remaining(), 0);
}

// A query that finds a pending click returns without pumping; a query that finds nothing does one
// waiting pump, here once for the key and once for the second mouse_pressed.
TEST_F(InputScript, BusyQueryDoesNotWaitIdleQueryDoes) {
    script_click(3, 3, BUTTON_LEFT);
    run_script();
    script_on_dry(ScriptDry::Idle);
    int before = script_waiting_pump_count();
    EXPECT_TRUE(mouse_pressed(BUTTON_LEFT));
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(script_waiting_pump_count(), before + 1);  // only the empty key query
    EXPECT_FALSE(mouse_pressed(BUTTON_LEFT));
    EXPECT_EQ(script_waiting_pump_count(), before + 2);
}

// In Idle mode a thousand empty polls neither throw nor block; after a caught ScriptEnded, one new
// step is enough for wait_input to return.
TEST_F(InputScript, DryScriptIdlesOrThrowsAsChosen) {
    script_on_dry(ScriptDry::Idle);
    int16_t event;
    uint8_t key;
    for (int i = 0; i < 1000; ++i) poll_input(BUTTON_EITHER, event, key);
    EXPECT_EQ(event, -1);
    script_on_dry(ScriptDry::Throw);
    EXPECT_THROW(wait_input(BUTTON_EITHER, event, key), ScriptEnded);
    // A fresh step lets the program go on after a caught end.
    script_key('k');
    wait_input(BUTTON_EITHER, event, key);
    EXPECT_EQ(key, 'k');
}

// The clock is virtual: a sleep adds exactly its milliseconds, and each pump moves it on further.
TEST_F(InputScript, ClockAdvancesWithPumpsAndSleeps) {
    uint32_t t0 = platform_ticks();
    platform_sleep(250);
    EXPECT_EQ(platform_ticks() - t0, 250u);
    platform_pump(false);
    platform_pump(false);
    EXPECT_GT(platform_ticks() - t0, 250u);
}

// Opening can be made to fail with a non-empty error text, and platform_exit throws ProgramExit
// carrying the code instead of ending the test process.
TEST_F(InputScript, OpenExitAndAudioAreVirtual) {
    script_fail_open(true);
    EXPECT_FALSE(platform_open());
    EXPECT_STRNE(platform_error_text(), "");
    script_fail_open(false);
    EXPECT_TRUE(platform_open());

    EXPECT_FALSE(platform_audio_is_open());
    EXPECT_TRUE(platform_audio_open(44100));
    EXPECT_TRUE(platform_audio_is_open());
    EXPECT_EQ(script_audio_rate(), 44100);
    platform_audio_close();
    EXPECT_FALSE(platform_audio_is_open());

    try {
        platform_exit(3);
        FAIL() << "platform_exit returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 3);
    }
}

// The first pump with the flag clear sets a baseline. With the flag set, only the next pump
// presents and then clears it, so the second pump presents nothing.
TEST_F(InputScript, PresentsOnlyAChangedFrame) {
    g_framebuffer_dirty = false;
    platform_pump(false);
    int before = script_present_count();
    g_framebuffer_dirty = true;
    platform_pump(false);
    platform_pump(false);
    EXPECT_EQ(script_present_count(), before + 1);
    EXPECT_FALSE(g_framebuffer_dirty);
}

TEST_F(InputScript, ScreenPngHoldsTheFramebufferColours) {
    // g_framebuffer is global and shared between tests, so it is copied here and restored at the
    // end.
    std::vector<uint8_t> saved(&g_framebuffer[0][0], &g_framebuffer[0][0] + SCREEN_W * SCREEN_H);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) g_framebuffer[y][x] = static_cast<uint8_t>((x / 40 + y / 30) % 16);
    g_framebuffer[479][639] = WHITE;
    EXPECT_EQ(screen_pixel(639, 479), WHITE);
    // Reading outside the 640 by 480 screen gives 0.
    EXPECT_EQ(screen_pixel(640, 0), 0);

    std::string path = ::testing::TempDir() + "input_screen.png";
    ASSERT_TRUE(save_screen_png(path));
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, SCREEN_W);
    EXPECT_EQ(h, SCREEN_H);
    const int probes[][2] = {{0, 0}, {45, 0}, {639, 479}, {320, 240}, {100, 400}};
    for (const auto& p : probes) {
        int colour = screen_pixel(p[0], p[1]);
        // stbi_load was asked for 3 channels, so pixel (x, y) starts (y * SCREEN_W + x) * 3 bytes
        // into the image.
        const uint8_t* px = rgb + (static_cast<size_t>(p[1]) * SCREEN_W + p[0]) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(px[c], g_palette_rgb[colour][c]) << p[0] << "," << p[1];
    }
    stbi_image_free(rgb);
    std::remove(path.c_str());
    // Saving into a directory that does not exist reports failure.
    EXPECT_FALSE(save_screen_png("/nonexistent-dir/x.png"));
    std::copy(saved.begin(), saved.end(), &g_framebuffer[0][0]);
}

}  // namespace
