// Esc and Enter in every dialog and box of the editor: Esc cancels, Enter
// presses the default button; an open selector list closes on Esc with the
// choice it had.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor.h"
#include "app/file_commands.h"
#include "playback/playback.h"
#include "support/editor_test_support.h"
#include "ui/input_driver.h"
#include "ui/text_log.h"
#include "ui/windows.h"

using editor_test::EditorScenario;

namespace {

const std::string REAL_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";

struct KeyCase {
    const char* name;
    Command command;
    std::vector<uint8_t> keys;   // typed one after another, each with time to act
    bool with_module;
    std::function<bool(const EditorState&)> holds;  // what must be true afterwards
};

bool nothing(const EditorState&) { return true; }

std::vector<KeyCase> key_cases() {
    const uint8_t ESC = KEY_ESCAPE, ENTER = KEY_ENTER;
    return {
        {"HotKeysEsc", CMD_HOT_KEYS, {ESC}, false, nothing},
        {"HotKeysEnter", CMD_HOT_KEYS, {ENTER}, false, nothing},
        {"FileSettingsEsc", CMD_FILE_SETTINGS, {ESC}, false, nothing},
        {"FileSettingsEnter", CMD_FILE_SETTINGS, {ENTER}, false, nothing},
        {"EnvironmentEsc", CMD_ENVIRONMENT, {ESC}, false, nothing},
        {"EnvironmentEnter", CMD_ENVIRONMENT, {ENTER}, false, nothing},
        {"PlaybackSettingsEsc", CMD_PLAYBACK_SETTINGS, {ESC}, false, nothing},
        {"PlaybackSettingsEnter", CMD_PLAYBACK_SETTINGS, {ENTER}, false, nothing},
        {"PlayTrackEsc", CMD_PLAY_TRACK, {ESC}, false, nothing},
        {"TransposeEsc", CMD_TRANSPOSE, {ESC}, false, nothing},
        {"TransposeEnter", CMD_TRANSPOSE, {ENTER}, false, nothing},
        {"KeySignatureEsc", CMD_KEY_SIGNATURE, {ESC}, false, nothing},
        {"KeySignatureEnter", CMD_KEY_SIGNATURE, {ENTER}, false, nothing},
        {"GotoPageEsc", CMD_GOTO_PAGE, {ESC}, false, nothing},
        // Goto Page opens typing into its field: the first Enter takes the
        // typing (and checks it), the next is OK. In Song Name Enter is OK.
        {"GotoPageEnter", CMD_GOTO_PAGE, {ENTER, ENTER}, false, nothing},
        {"SongNameEsc", CMD_SONG_NAME, {ESC}, false, nothing},
        {"SongNameEnter", CMD_SONG_NAME, {ENTER}, false, nothing},
        {"DisplayMemoryEsc", CMD_DISPLAY_MEMORY, {ESC}, false, nothing},
        {"DisplayMemoryEnter", CMD_DISPLAY_MEMORY, {ENTER}, false, nothing},
        {"QuitEsc", CMD_QUIT, {ESC}, false, [](const EditorState& e) { return !e.quit_requested; }},
        {"QuitEnter", CMD_QUIT, {ENTER}, false, [](const EditorState& e) { return e.quit_requested; }},
        {"SampleListEsc", CMD_SET_CURRENT_SAMPLE, {ESC}, false, nothing},
        {"SampleListEnter", CMD_SET_CURRENT_SAMPLE, {ENTER}, false,
         [](const EditorState& e) { return e.choice.sample == 1; }},
        // Enter takes sample 1 from the list, then the edit dialog gets the key.
        {"EditSampleEsc", CMD_EDIT_SAMPLE, {ENTER, ESC}, true, nothing},
        {"EditSampleEnter", CMD_EDIT_SAMPLE, {ENTER, ENTER}, true, nothing},
        {"PlaySampleEsc", CMD_PLAY_SAMPLE, {ENTER, ESC}, true, nothing},
        {"PlaySampleEnter", CMD_PLAY_SAMPLE, {ENTER, ENTER}, true, nothing},
        {"LoadEsc", CMD_LOAD, {ESC}, false, [](const EditorState& e) { return e.file_name.empty(); }},
        {"ExportEsc", CMD_EXPORT, {ESC}, false, nothing},
        {"ImportEsc", CMD_IMPORT, {ESC}, false, nothing},
    };
}

class DialogKeys : public EditorScenario, public ::testing::WithParamInterface<size_t> {};

TEST_P(DialogKeys, EscCancelsAndEnterPressesTheDefault) {
    const KeyCase c = key_cases()[GetParam()];
    start();
    if (c.with_module) {
        open_module_file(*ed, REAL_MOD);
        script_reset();
    }
    script_wait(10);
    for (uint8_t k : c.keys) {
        script_key(k);
        script_wait(30);
    }
    bool waited = false;
    try {
        dispatch_command(*ed, c.command);
    } catch (const ScriptEnded&) {
        waited = true;
    }
    EXPECT_FALSE(waited) << "still waiting for input";
    EXPECT_EQ(window_depth(), 0);
    EXPECT_TRUE(c.holds(*ed));
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogKeys, ::testing::Range<size_t>(0, key_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(key_cases()[info.param].name);
                         });

// Esc while a selector's list is open closes the list and keeps the entry
// it showed; the dialog goes on.
TEST_F(EditorScenario, EscClosesAnOpenSelectorListWithNoChange) {
    start();
    ed->optimize_up_to = 6;
    script_wait(10);
    script_move(396, 243);  // File Settings' optimisation selector
    script_press(BUTTON_LEFT);
    script_wait(20);
    script_move(396, 203);  // another entry of its list
    script_wait(10);
    script_key(KEY_ESCAPE);
    script_wait(10);
    script_release(BUTTON_LEFT);
    script_wait(20);
    script_key(KEY_ENTER);  // OK
    script_wait(20);
    bool waited = false;
    try {
        dispatch_command(*ed, CMD_FILE_SETTINGS);
    } catch (const ScriptEnded&) {
        waited = true;
    }
    EXPECT_FALSE(waited);
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(ed->optimize_up_to, 6);
}

}  // namespace

namespace {

// Keys typed in a dialog reach only that dialog: a digit typed in
// Transpose (chosen from the Edit menu, as a newcomer does) never picks a
// sample of the score, before or after the dialog ends.
TEST_F(EditorScenario, DigitsTypedInADialogNeverPickASample) {
    start();
    const int before = ed->choice.sample;
    for (uint8_t last : {uint8_t(KEY_ENTER), uint8_t(KEY_ESCAPE)}) {
        SCOPED_TRACE(int(last));
        script_wait(5);
        choose(2, 5);  // Edit, Transpose
        script_wait(30);
        script_text("3");
        script_wait(10);
        script_key(last);
        script_wait(30);
        text_log_start();
        run_script();
        text_log_stop();
        bool shown = false;
        for (const LoggedText& t : g_text_log.texts) shown = shown || t.text == "Transpose HiLighted Notes";
        EXPECT_TRUE(shown) << "the Transpose dialog opened";
        EXPECT_EQ(window_depth(), 0);
        EXPECT_EQ(ed->choice.sample, before);
    }
    ASSERT_NE(before, 3);
}

}  // namespace
