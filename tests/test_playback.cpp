// The Sound commands driven through their dialogs: play_file and its
// messages, Play Disk Module, Stop, the Playback Settings and Play Track
// dialogs, the end of a song played once, and a machine without sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor.h"
#include "config/config.h"
#include "playback/audio.h"
#include "playback/playback.h"
#include "playback/playback_dialogs.h"
#include "playback/player.h"
#include "support/dialog_test_support.h"
#include "support/notation_test_support.h"
#include "support/widget_test_support.h"
#include "ui/fileselect.h"
#include "ui/input_driver.h"

using namespace widget_test;
using namespace dialog_test;
using notation_test::shows_message;

namespace {

// The trailing slash lets file names be appended directly; Play Disk Module's test strips it again
// before storing the directory.
const std::string MUSIC_DIR = "/usr/share/games/tecnoballz/musics/";
const std::string REAL_MOD = MUSIC_DIR + "high-score.mod";  // 69 s
// SetUp uses this as the mixing speed, so peak_of_next(RENDER_RATE) covers one second of output
// and script_audio_rate reports this value once a module plays.
constexpr int RENDER_RATE = 5000;

// Screen points inside the Playback Settings dialog's controls; pick and click queue presses there
// before the dialog runs and reads them.
constexpr Point SPEED_SELECTOR{386, 190};
constexpr Point ORDER_SELECTOR{328, 210};
constexpr Point DEVICE_SELECTOR{322, 230};
constexpr Point SETTINGS_DONE{270, 329};
constexpr Point SETTINGS_CANCEL{370, 329};
// Track t's slider row is SLIDER_TOP + SLIDER_PITCH * (t - 1), grabbed 5 pixels lower by
// slide_to_zero: track 1 at y 265, track 4 at y 310.
constexpr int SLIDER_TOP = 260, SLIDER_PITCH = 15;
constexpr int FULL_THUMB_X = 382;  // inside the thumb of a slider at 255
constexpr int SLIDER_LEFT_END = 230;
const Point SELECTOR_FILE_DONE{file_selector_layout().done.x1 + 31, 300};  // the file selector's Done

// Buttons lie 20 pixels apart from y 201, so button 5 sits at y 281; the tests expect that button
// to make the dialog return 0.
Point track_button(int i) { return {320, 201 + 20 * (i - 1)}; }

// Drags track t's slider (1..4) from full volume to the left end: 0.
void slide_to_zero(int t) {
    const int y = SLIDER_TOP + SLIDER_PITCH * (t - 1) + 5;
    // The drag starts on the thumb of a slider at full volume and ends at the left end, which the
    // tests then read back as volume 0.
    script_hold_drag(BUTTON_LEFT, FULL_THUMB_X, y, SLIDER_LEFT_END, y, 4);
}

// Mixes the next frames through audio_mix and returns the largest absolute sample; the buffer
// holds two samples per frame, so 5000 frames fill 10000 values.
int peak_of_next(int frames) {
    std::vector<int16_t> pcm(2 * size_t(frames));
    audio_mix(pcm.data(), frames);
    int p = 0;
    for (int16_t s : pcm) p = std::max(p, std::abs(int(s)));
    return p;
}

class Playback : public ::testing::Test {
protected:
    ScratchDir scratch;
    std::unique_ptr<EditorState> ed = std::make_unique<EditorState>();

    void SetUp() override {
        fresh_toolkit();
        // Player state and channel volumes are global and outlast a play, so each test starts from
        // a stopped player at full volume, and TearDown undoes both again.
        player_stop();
        player_set_volumes(255, 255, 255, 255);
        config_defaults(g_config);
        // Settings return to their value-initialized defaults before only the mixing speed is
        // changed.
        g_playback = PlaybackSettings{};
        g_playback.mixing_speed = RENDER_RATE;
        script_wait(OPEN_POLLS);
    }
    void TearDown() override {
        player_stop();
        player_set_volumes(255, 255, 255, 255);
        reset_toolkit();
    }
    // The file is written relative to the current directory, and the returned full path is built
    // from that same directory, so both name one file.
    static std::string text_file(const std::string& name) {
        std::ofstream(name) << "Just text, no music.\n";
        return scratch_path(name);
    }
    static std::string scratch_path(const std::string& name) { return current_directory_text() + "/" + name; }
    static std::string current_directory_text() { return std::filesystem::current_path().string(); }
};

// --- play_file and Play Disk Module ------------------------------------------

TEST_F(Playback, PlayFileShowsTheMessageOfEachFailureAndPlaysNothing) {
    // A real directory gives a path that exists but is no file; play_file reports it the same way
    // as a missing file.
    std::filesystem::create_directory("folder");
    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"text file", text_file("notes.txt"), NOT_A_MOD_MESSAGE},
        {"missing file", scratch_path("missing.mod"), FILE_DOES_NOT_EXIST_MESSAGE},
        {"directory", scratch_path("folder"), FILE_DOES_NOT_EXIST_MESSAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh script, so one case's queued events and message cannot reach the
        // next.
        new_script();
        script_reset();
        EXPECT_TRUE(shows_message(c.message, [&] { play_file(c.path); }));
        EXPECT_FALSE(player_is_playing());
    }
}

TEST_F(Playback, PlayFileStartsTheModuleWithTheSettings) {
    g_playback.output_device = 7;  // Sound Blaster
    g_playback.playback_order = PLAYER_LOOP;
    ASSERT_TRUE(finishes([] { EXPECT_TRUE(play_file(REAL_MOD)); })) << "no message";
    EXPECT_TRUE(player_is_playing());
    EXPECT_EQ(player_device(), 6) << "the player gets the 0-based index";
    EXPECT_EQ(script_audio_rate(), RENDER_RATE);
    // One second at the 5000 Hz mixing speed must hold audible music, not just an opened device.
    EXPECT_GT(peak_of_next(RENDER_RATE), 1000);

    // A second play replaces the first instead of reporting "Already playing".
    ASSERT_TRUE(finishes([] { EXPECT_TRUE(play_file(MUSIC_DIR + "over-theme.mod")); }));
    EXPECT_TRUE(player_is_playing());
}

TEST_F(Playback, PlayDiskModuleOnATextFileSaysNotAMod) {
    text_file("notes.txt");
    // With the selector listing the current directory filtered by *.TXT, notes.txt is the entry
    // the queued click on Done takes.
    set_config_text(g_config.module_dir, current_directory_text());
    set_config_text(g_config.module_ext, "*.TXT");
    click(SELECTOR_FILE_DONE);  // the first entry: notes.txt
    EXPECT_TRUE(shows_message(NOT_A_MOD_MESSAGE, [&] { dispatch_command(*ed, CMD_PLAY_DISK_MODULE); }));
    EXPECT_FALSE(player_is_playing());
}

TEST_F(Playback, PlayDiskModulePlaysTheChosenModuleAndStopEndsIt) {
    set_config_text(g_config.module_dir, MUSIC_DIR.substr(0, MUSIC_DIR.size() - 1));
    click(SELECTOR_FILE_DONE);  // the first entry of the music directory
    ASSERT_TRUE(finishes([&] { dispatch_command(*ed, CMD_PLAY_DISK_MODULE); }));
    EXPECT_TRUE(player_is_playing());
    EXPECT_FALSE(ed->module_playing) << "Play Disk Module leaves the keys working";

    // Set by hand, since Play Disk Module left it false, so that Stop can be seen clearing it.
    ed->module_playing = true;
    dispatch_command(*ed, CMD_STOP_MODULE);
    EXPECT_FALSE(player_is_playing());
    EXPECT_FALSE(ed->module_playing);
    // After Stop the mixer yields only silence.
    EXPECT_EQ(peak_of_next(1000), 0);
}

TEST_F(Playback, PlayDiskModuleOnATypedNameThatIsNoFileSaysFileNotFound) {
    // The name typed and confirmed with Enter has no file behind it; play_disk_module answers with
    // FILE_NOT_FOUND_MESSAGE, not play_file's FILE_DOES_NOT_EXIST_MESSAGE.
    click(Point{file_selector_layout().name_field_x + 30, file_selector_layout().name_field_y + 6});  // the name field
    script_text("nothing.mod");
    script_key(KEY_ENTER);
    script_wait(SLACK_POLLS);
    EXPECT_TRUE(shows_message(FILE_NOT_FOUND_MESSAGE, [] { play_disk_module(); }));
    EXPECT_FALSE(player_is_playing());
}

TEST_F(Playback, PlayDiskModuleCancelPlaysNothing) {
    click(Point{file_selector_layout().cancel.x1 + 28, 300});  // the file selector's Cancel
    // Cancel makes play_disk_module return false without a message.
    ASSERT_TRUE(finishes([] { EXPECT_FALSE(play_disk_module()); }));
    EXPECT_FALSE(player_is_playing());
}

// --- no audio output ----------------------------------------------------------

TEST_F(Playback, WithoutSoundOneMessageAndTheEditorGoesOn) {
    // The audio output is made to fail when opened, and play_file must then report
    // NO_AUDIO_MESSAGE.
    script_fail_audio(true);
    EXPECT_TRUE(shows_message(NO_AUDIO_MESSAGE, [] { play_file(REAL_MOD); }));

    // Once more, clicking the message away: nothing else waits, nothing plays.
    new_script();
    script_fail_audio(true);
    // The click on Continue is queued before the call; finishes succeeding shows nothing else was
    // left waiting for input.
    click(CONTINUE);
    bool played = true;
    ASSERT_TRUE(finishes([&] { played = play_file(REAL_MOD); })) << "exactly one message";
    EXPECT_FALSE(played);
    EXPECT_FALSE(player_is_playing()) << "nothing would ever bring a song played once to its end";

    // The main loop's wait reads keys at once.
    ed->module_playing = true;
    new_script();
    script_key('5');
    Press button = Press::none;
    uint8_t key = NO_KEY;
    wait_for_input(ed->module_playing, button, key);
    EXPECT_EQ(key, '5');
    EXPECT_FALSE(ed->module_playing);
}

// --- the end of a song played once --------------------------------------------

TEST_F(Playback, KeysAreReadAgainOnceASongPlayedOnceHasEnded) {
    // Only a play-once song rendered past its end lets the key through; a looping song never ends,
    // and a play-once song still sounding keeps keys ignored.
    const struct {
        int16_t order;
        bool render_to_end;
        bool key_read;
    } cases[] = {
        {PLAYER_PLAY_ONCE, true, true},
        {PLAYER_PLAY_ONCE, false, false},
        {PLAYER_LOOP, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order == PLAYER_LOOP ? "loop" : "once") +
                     (c.render_to_end ? ", rendered past the end" : ", still playing"));
        g_playback.playback_order = c.order;
        new_script();
        ASSERT_TRUE(finishes([] { play_file(REAL_MOD); }));
        ed->module_playing = true;
        if (c.render_to_end) {
            // Past the song's 69 seconds, one second at a time.
            for (int s = 0; s < 75; ++s) peak_of_next(RENDER_RATE);
        }
        // A looping song rendered past 69 s has started over, so only this combination counts as
        // ended.
        const bool ended = c.order == PLAYER_PLAY_ONCE && c.render_to_end;
        EXPECT_EQ(player_has_ended(), ended);
        new_script();
        script_key('5');
        script_wait(5);
        script_click(10, 300, BUTTON_LEFT);  // ends the wait when the key is ignored
        Press button = Press::none;
        uint8_t key = NO_KEY;
        // While module_playing holds, the wait ignores keys until the song has ended; returning on
        // the key also clears the flag.
        wait_for_input(ed->module_playing, button, key);
        EXPECT_EQ(key == '5', c.key_read);
        EXPECT_EQ(ed->module_playing, !c.key_read);
        EXPECT_FALSE(player_has_ended()) << "an ended song gives its audio output back";
        // An ended song no longer plays; the others still do and are stopped before the next case.
        EXPECT_EQ(player_is_playing(), !ended);
        player_stop();
    }
}

// --- Playback Settings ----------------------------------------------------------

TEST_F(Playback, SettingsSelectorsStoreTheirValuesAtOnce) {
    g_playback.mixing_speed = 10000;  // shown as choice 6
    // As the stored results show, the second number is the chosen entry counted from 0 (20 gives
    // 25000, 6 gives device 7) and the first is the entry the list opens at.
    pick(SPEED_SELECTOR, 5, 20);      // "25000"
    pick(ORDER_SELECTOR, 1, 0);       // from "Continuous Loop" to "Play Once"
    pick(DEVICE_SELECTOR, 0, 6);      // "Sound Blaster"
    // Done is queued last, so the dialog takes all three picks before closing.
    click(SETTINGS_DONE);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    EXPECT_EQ(g_playback.mixing_speed, 25000);
    EXPECT_EQ(g_playback.playback_order, PLAYER_PLAY_ONCE);
    EXPECT_EQ(g_playback.output_device, 7);
    EXPECT_EQ(scrollbar_count(), 0) << "the sliders are released";

    // Reopened: the lists pop up at the stored choices.
    new_script();
    pick(ORDER_SELECTOR, 0, 1);   // "Continuous Loop"
    pick(SPEED_SELECTOR, 20, 0);  // "5000"
    click(SETTINGS_DONE);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    EXPECT_EQ(g_playback.playback_order, PLAYER_LOOP);
    EXPECT_EQ(g_playback.mixing_speed, 5000);

    new_script();
    pick(ORDER_SELECTOR, 1, 1);  // a stored 4 shows as "Continuous Loop"
    click(SETTINGS_DONE);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    EXPECT_EQ(g_playback.playback_order, PLAYER_LOOP);
}

TEST_F(Playback, MixingSpeedChoicesFollowTheThousands) {
    const struct {
        int16_t speed, choice;
    } cases[] = {
        {5000, 1}, {10000, 6}, {25000, 21}, {10499, 6}, {10500, 7}, {0, 1}, {3000, 1}, {32000, 21}, {-5, 1},
    };
    // The expected choices follow round(speed / 1000) - 4 held to 1..21: 10499 rounds to 10,
    // giving 6, and 10500 to 11, giving 7, while 3000, 0 and -5 give 1 and 32000 gives 21.
    for (const auto& c : cases) EXPECT_EQ(mixing_speed_choice(c.speed), c.choice) << c.speed;
    // Every choice's speed maps back to that same choice.
    for (int16_t choice = 1; choice <= MIXING_SPEED_CHOICES; ++choice)
        EXPECT_EQ(mixing_speed_choice(mixing_speed_of_choice(choice)), choice);
}

TEST_F(Playback, SettingsCancelPutsEverythingBack) {
    g_playback.output_device = 3;
    g_playback.mixing_speed = 12000;
    g_playback.playback_order = PLAYER_LOOP;
    const PlaybackSettings before = g_playback;
    // Every kind of control is changed, including the sliders of tracks 1 and 4, before Cancel.
    pick(SPEED_SELECTOR, 7, 0);
    pick(ORDER_SELECTOR, 1, 0);
    pick(DEVICE_SELECTOR, 2, 9);
    slide_to_zero(1);
    slide_to_zero(4);
    click(SETTINGS_CANCEL);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    EXPECT_EQ(g_playback.output_device, before.output_device);
    EXPECT_EQ(g_playback.mixing_speed, before.mixing_speed);
    EXPECT_EQ(g_playback.playback_order, before.playback_order);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(g_playback.track_volume[t], 255) << "track " << t + 1;
}

TEST_F(Playback, SettingsDoneSetsTheVolumesOfAPlayingModuleAtOnce) {
    // A module already sounds, so Done must reach the running player, not only the stored
    // settings.
    ASSERT_TRUE(finishes([] { play_file(REAL_MOD); }));
    ASSERT_GT(peak_of_next(RENDER_RATE), 1000);

    // Cancel first: the moved sliders change nothing.
    new_script();
    for (int t = 1; t <= 4; ++t) slide_to_zero(t);
    click(SETTINGS_CANCEL);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    // Still audible: Cancel handed nothing to the player.
    EXPECT_GT(peak_of_next(RENDER_RATE), 1000);

    new_script();
    for (int t = 1; t <= 4; ++t) slide_to_zero(t);
    click(SETTINGS_DONE);
    ASSERT_TRUE(finishes(playback_settings_dialog));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(g_playback.track_volume[t], 0) << "track " << t + 1;
    // The module keeps playing, only silent.
    EXPECT_TRUE(player_is_playing());
    peak_of_next(100);  // the mixer ramps the old volume down
    EXPECT_EQ(peak_of_next(RENDER_RATE), 0) << "every channel silent at once";
}

// --- Play Track -------------------------------------------------------------------

TEST_F(Playback, PlayTrackReturnsTheChosenTrackOrNothing) {
    // Buttons 1 to 4 return their track; button 5 returns 0.
    for (int chosen = 1; chosen <= 5; ++chosen) {
        SCOPED_TRACE(chosen);
        new_script();
        click(track_button(chosen));
        int16_t track = -1;
        ASSERT_TRUE(finishes([&] { track = play_track_dialog(); }));
        EXPECT_EQ(track, chosen == 5 ? 0 : chosen);
        EXPECT_EQ(button_free_slot(), 1) << "the buttons are released";
    }
    new_script();
    click(Point{300, 182});  // the title, on no button: the dialog waits on
    click(track_button(5));
    ASSERT_TRUE(finishes([] { EXPECT_EQ(play_track_dialog(), 0); }));
}

TEST_F(Playback, PlayTrackCancelWritesAndPlaysNothing) {
    // Button 5 cancels, so no PLAY_TRACK_FILE is written and nothing plays.
    click(track_button(5));
    ASSERT_TRUE(finishes([&] { dispatch_command(*ed, CMD_PLAY_TRACK); }));
    EXPECT_FALSE(std::filesystem::exists(PLAY_TRACK_FILE));
    EXPECT_FALSE(player_is_playing());
    EXPECT_FALSE(ed->module_playing);
}

}  // namespace
