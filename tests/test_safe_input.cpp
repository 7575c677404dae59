// Clicks and keys do what they look like they do: the second half of a
// double-click that closed a box never reaches the sheet, dialogs take
// typing in their field at once and drop keys nothing reads, Esc cancels
// and Enter presses the default button.
#include <gtest/gtest.h>

#include <string>

#include "score/track_storage.h"
#include "support/editor_test_support.h"
#include "ui/input_driver.h"
#include "ui/windows.h"

namespace {

using editor_test::EditorScenario;

constexpr int CONTINUE_X = 319, CONTINUE_Y = 259;  // the message box's button, over track 3
constexpr int KEY_POLLS = 6;                       // polls a dialog takes over one key

class SafeInput : public EditorScenario {
protected:
    int notes_in(int track) {
        const TrackBuffer& records = track_records(ed->score, track);
        int notes = 0;
        for (int i = 1; i < ed->score.next_index[track]; ++i) notes += is_rest(records.slot(i).value_code) ? 0 : 1;
        return notes;
    }
    void key(uint8_t code) {
        script_key(code);
        script_wait(KEY_POLLS);
    }
    void text(const std::string& t) {
        for (unsigned char c : t) key(c);
    }
};

// Paste with no cursor set shows a message box; its Continue lies over the
// staff of track 3.
TEST_F(SafeInput, SecondClickOfADoubleClickOnContinueLeavesTheStaffAlone) {
    const struct {
        const char* what;
        int gap_polls;  // between the two clicks
        int notes;
    } cases[] = {
        {"a double-click", 30, 0},
        {"two clicks far apart in time: the second is a note", int(DOUBLE_CLICK_MS) + 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        choose(2, 3);
        script_wait(10);
        script_click(CONTINUE_X, CONTINUE_Y, BUTTON_LEFT);
        script_wait(c.gap_polls);
        script_click(CONTINUE_X, CONTINUE_Y, BUTTON_LEFT);
        script_wait(20);
        run_until_dry();
        EXPECT_EQ(window_depth(), 0) << "the box closed";
        EXPECT_EQ(notes_in(3), c.notes);
    }
}

TEST_F(SafeInput, SongNameTakesTypingAtOnceAndDropsKeysNothingReads) {
    start();
    ed->song.song_name = "tune";
    choose(5, 1);
    script_wait(10);
    text("ab");
    key(KEY_ENTER);  // ends the typing
    text("zz");      // nothing reads these now
    script_click(370, 240, BUTTON_LEFT);  // back into the field, after the text
    script_wait(20);
    key(KEY_ENTER);
    key(KEY_ENTER);  // OK
    run_until_dry();
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(ed->song.song_name, "ab") << "the first key replaces the marked name";
}

// Each dialog with Esc (its Cancel) and Enter (its default button).
TEST_F(SafeInput, EscCancelsAndEnterPressesTheDefaultButton) {
    struct Case {
        const char* what;
        int menu, item;
        const char* typed;  // into the field the dialog opens with
        uint8_t last_key;
        int sheet;
        const char* name;
        bool quit;
    };
    const Case cases[] = {
        {"Goto Page, Enter twice", 2, 7, "\b2", KEY_ENTER, 2, "", false},
        {"Goto Page, Esc while typing", 2, 7, "\b2", KEY_ESCAPE, 1, "", false},
        {"Song Name, Enter twice", 5, 1, "x", KEY_ENTER, 1, "x", false},
        {"Song Name, Esc", 5, 1, "x", KEY_ESCAPE, 1, "", false},
        {"Quit, Enter is YES", 1, 8, "", KEY_ENTER, 1, "", true},
        {"Quit, Esc is NO", 1, 8, "", KEY_ESCAPE, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ed = std::make_unique<EditorState>();
        start();
        choose(c.menu, c.item);
        script_wait(10);
        text(c.typed);
        if (c.last_key == KEY_ENTER && c.typed[0] != '\0') key(KEY_ENTER);  // ends the typing
        key(c.last_key);
        script_wait(10);
        if (c.quit) {
            main_loop(*ed);
        } else {
            run_until_dry();
        }
        EXPECT_EQ(window_depth(), 0);
        EXPECT_EQ(ed->score.current_sheet, c.sheet);
        EXPECT_EQ(ed->song.song_name, c.name);
        EXPECT_EQ(ed->quit_requested, c.quit);
    }
}

TEST_F(SafeInput, KeySignatureEscRestoresAndEnterKeeps) {
    for (uint8_t last : {KEY_ESCAPE, KEY_ENTER}) {
        SCOPED_TRACE(last == KEY_ENTER ? "Enter" : "Esc");
        ed = std::make_unique<EditorState>();
        start();
        choose(2, 6);
        script_wait(10);
        // Two sharps from the sharps selector, by press, drag and release.
        script_move(405, 223);
        script_press(BUTTON_LEFT);
        script_wait(20);
        script_move(405, 245);
        script_wait(10);
        script_release(BUTTON_LEFT);
        script_wait(20);
        key(last);
        script_wait(10);
        run_until_dry();
        EXPECT_EQ(window_depth(), 0);
        EXPECT_EQ(ed->score.key_sharps, last == KEY_ENTER ? 2 : 0);
    }
}

}  // namespace
