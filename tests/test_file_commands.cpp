// Save, New and Load as the user runs them: hot keys through the main loop,
// the file selector, and the score that comes back.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/file_commands.h"
#include "backends/script.h"
#include "config/config.h"
#include "platform/memory_info.h"
#include "score/track_storage.h"
#include "module/import.h"
#include "support/editor_test_support.h"
#include "support/mod_test_support.h"
#include "support/score_test_support.h"
#include "ui/fileselect.h"
#include "ui/graphics.h"
#include "ui/listbox.h"
#include "ui/boxes.h"
#include "ui/text_metrics.h"
#include "ui/windows.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/ui_context.h"
#include "ui/text_log.h"
#include "notation/staff_geometry.h"

namespace {

// The file selector's name field, in the middle of the screen.
constexpr int NAME_FIELD_X = 350, NAME_FIELD_Y = 265;
constexpr int SLACK = 40;
// A point on the treble staff of track 1, in the first row of sheet 1.
constexpr int NOTE_X = 19, NOTE_Y = 66;

class FileCommands : public editor_test::EditorScenario {
protected:
    void SetUp() override {
        EditorScenario::SetUp();
        start();
    }

    // A hot key that opens the file selector, then a typed name.
    void command_with_name(char key, const std::string& name) {
        hot_key(key);
        script_wait(SLACK);
        script_click(NAME_FIELD_X, NAME_FIELD_Y, BUTTON_LEFT);
        script_text(name);
        script_key(KEY_ENTER);
        script_wait(SLACK);
        run_script();
    }
    std::vector<NoteRecord> track(int t) {
        const TrackBuffer& records = track_records(ed->score, t);
        std::vector<NoteRecord> out;
        for (int i = 1; i < ed->score.next_index[t]; ++i) out.push_back(records.slot(i));
        return out;
    }
};

TEST_F(FileCommands, SaveNewLoadBringsTheScoreBack) {
    script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
    script_wait(SLACK);
    run_script();
    const std::vector<NoteRecord> placed = track(1);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_TRUE(ed->modified);

    command_with_name('S', "song.mod");
    const std::vector<uint8_t> saved = file_bytes("song.mod");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(ed->modified);

    // Another player reads the note where the score has it.
    openmpt_module* mod = openmpt_module_create_from_memory2(saved.data(), saved.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    EXPECT_GT(openmpt_module_get_pattern_row_channel_command(mod, 0, 0, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);
    openmpt_module_destroy(mod);

    // New asks nothing after a save and empties the score.
    hot_key('N');
    script_wait(SLACK);
    run_script();
    EXPECT_TRUE(track(1).empty());
    EXPECT_FALSE(can_undo()) << "New starts a fresh history";

    command_with_name('L', "song.mod");
    const std::vector<NoteRecord> loaded = track(1);
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded[0].period, placed[0].period);
    // The rows after a track's last note carry nothing, so the note comes
    // back lasting to the pattern's end, as it sounds.
    EXPECT_FALSE(is_rest(loaded[0].value_code));
    EXPECT_EQ(loaded[0].sample, placed[0].sample);
    EXPECT_FALSE(ed->modified);
    EXPECT_FALSE(can_undo()) << "Load starts a fresh history";
}

// New empties the sample table, and the sample swap file with it: the old
// module's bytes must not come back as a hidden sample in the next Save.
TEST_F(FileCommands, NewLeavesNoSampleBytesForTheNextSave) {
    const std::vector<uint8_t> module = mod_fixture::own_module().bytes;
    write_file("old.mod", std::string(module.begin(), module.end()));
    ASSERT_EQ(load_module("old.mod", ed->song, ed->score, ed->read_sharps_as, ed->optimize_up_to, keep_sample_31).result,
              LoadResult::Loaded);
    ASSERT_GT(file_bytes(swap_file_path("SAMPFILE.$$$")).size(), 0u);
    ed->modified = false;

    hot_key('N');
    script_wait(SLACK);
    run_script();
    EXPECT_TRUE(file_bytes(swap_file_path("SAMPFILE.$$$")).empty());

    command_with_name('S', "new.mod");
    EXPECT_EQ(file_bytes("new.mod").size(), 1084u + 1024u + 4134u) << "header, one pattern, the data area";
}

TEST_F(FileCommands, LoadOfAFileThatIsNoModuleKeepsTheScore) {
    script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
    script_wait(SLACK);
    run_script();
    ed->modified = false;  // no question in the way
    const std::vector<NoteRecord> before = track(1);
    write_file("notes.txt", std::string(3000, 'x'));

    command_with_name('L', "notes.txt");  // runs dry on "Error Reading Module"
    EXPECT_EQ(track(1).size(), before.size());
    EXPECT_EQ(track(1)[0].period, before[0].period);
}

}  // namespace

namespace {

// Load and Save open where the last of them was left, for the rest of the
// run: a folder opened in the list comes back with the next Load.
TEST_F(FileCommands, LoadAndSaveRememberTheLastFolder) {
    std::filesystem::create_directory(dir.path + "/deep");
    std::ofstream(dir.path + "/deep/inside.mod") << "x";
    start();
    const FileSelectorLayout at = file_selector_layout();
    // Where the folder is in the list.
    script_reset();
    try {
        load_command(*ed);
    } catch (const ScriptEnded&) {
    }
    const std::vector<std::string> rows = g_ui.listbox.entries;
    const auto deep = std::find(rows.begin(), rows.end(), "deep/");
    ASSERT_NE(deep, rows.end());
    const int row = int(deep - rows.begin());
    reset_toolkit();

    // Into the folder, then Cancel.
    script_reset();
    script_wait(10);
    script_click(at.list.x1 + 30, at.list.y1 + 5 + row * list_row_pitch(SMALL_FONT, 4), BUTTON_LEFT);
    script_wait(20);
    script_click(at.cancel.x1 + 20, at.cancel.y1 + 10, BUTTON_LEFT);
    script_wait(20);
    ASSERT_NO_THROW(load_command(*ed));

    // Save opens there.
    script_reset();
    try {
        save_command(*ed);
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(g_ui.listbox.entries, (std::vector<std::string>{"..", "inside.mod"}));
    reset_toolkit();
}

}  // namespace

namespace {

// With unsaved changes, Quit (Ctrl+Q), closing the window, New and a module
// dropped on the window ask "Save changes to NAME?": SAVE (Enter) writes
// the score first (through Save's selector when it has no file yet) and
// goes on only when the file was written, DON'T SAVE goes on, CANCEL (Esc)
// keeps everything.
class SaveQuestion : public FileCommands {
protected:
    int dont_x = 0, dont_y = 0;
    void SetUp() override {
        ASSERT_TRUE(save_question_button_centre(DONT_SAVE_ANSWER, dont_x, dont_y));
        FileCommands::SetUp();
    }
};

TEST_F(SaveQuestion, UnsavedChangesAreSavedOrLeftOnlyAsAnswered) {
    const std::string module = "/usr/share/games/tecnoballz/musics/high-score.mod";
    enum Trigger { QUIT, CLOSE, NEW, DROP };
    enum Answer { SAVE, SAVE_NAMED_IN_SELECTOR, SAVE_SELECTOR_CANCELLED, DONT_SAVE, CANCEL };
    const struct {
        const char* what;
        Trigger trigger;
        bool named;  // the score was saved as tune.mod before the change
        Answer answer;
        bool goes_on;
        const char* written;  // the file that holds the change afterwards, or ""
    } cases[] = {
        {"Quit, SAVE", QUIT, true, SAVE, true, "tune.mod"},
        {"Quit, DON'T SAVE", QUIT, true, DONT_SAVE, true, ""},
        {"Quit, CANCEL", QUIT, true, CANCEL, false, ""},
        {"Quit, no name: SAVE through the selector", QUIT, false, SAVE_NAMED_IN_SELECTOR, true, "fresh.mod"},
        {"Quit, no name: the selector cancelled", QUIT, false, SAVE_SELECTOR_CANCELLED, false, ""},
        {"closing the window, SAVE", CLOSE, true, SAVE, true, "tune.mod"},
        {"closing the window, CANCEL", CLOSE, false, CANCEL, false, ""},
        {"New, SAVE", NEW, true, SAVE, true, "tune.mod"},
        {"New, DON'T SAVE", NEW, false, DONT_SAVE, true, ""},
        {"New, CANCEL", NEW, true, CANCEL, false, ""},
        {"a dropped module, SAVE", DROP, true, SAVE, true, "tune.mod"},
        {"a dropped module, CANCEL", DROP, false, CANCEL, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ed->modified = false;
        ed->quit_requested = false;
        dispatch_command(*ed, CMD_NEW);
        for (const char* f : {"tune.mod", "fresh.mod"}) std::filesystem::remove(f);
        if (c.named) {
            script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
            script_wait(SLACK);
            command_with_name('S', "tune.mod");
            ASSERT_FALSE(ed->modified);
        }
        const auto saved_before = file_bytes("tune.mod");
        script_wait(int(DOUBLE_CLICK_MS));
        script_click(NOTE_X + 2 * COLUMN_WIDTH, NOTE_Y, BUTTON_LEFT);  // the change: a note on row 3
        script_wait(SLACK);
        run_script();
        ASSERT_TRUE(ed->modified);
        const int records_before = int(track(1).size());

        text_log_start();
        switch (c.trigger) {
            case QUIT: hot_key(char(KEY_CTRL_Q)); break;
            case CLOSE: script_close(); break;
            case NEW: hot_key('N'); break;
            case DROP: script_drop_file(module); break;
        }
        script_wait(SLACK);
        switch (c.answer) {
            case SAVE: script_key(KEY_ENTER); break;
            case SAVE_NAMED_IN_SELECTOR:
            case SAVE_SELECTOR_CANCELLED:
                script_key(KEY_ENTER);
                script_wait(SLACK);
                if (c.answer == SAVE_NAMED_IN_SELECTOR) script_text("fresh");
                script_key(c.answer == SAVE_NAMED_IN_SELECTOR ? KEY_ENTER : KEY_ESCAPE);
                break;
            case DONT_SAVE: script_click(dont_x, dont_y, BUTTON_LEFT); break;
            case CANCEL: script_key(KEY_ESCAPE); break;
        }
        script_wait(SLACK);
        run_script();
        text_log_stop();

        bool asked = false;
        const std::string question = std::string("Save changes to ") + (c.named ? "tune.mod" : "Untitled") + "?";
        for (const LoggedText& t : g_text_log.texts) asked = asked || t.text == question;
        EXPECT_TRUE(asked) << question;
        EXPECT_EQ(window_depth(), 0);
        const bool quits = c.trigger == QUIT || c.trigger == CLOSE;
        EXPECT_EQ(quits ? ed->quit_requested : int(track(1).size()) != records_before, c.goes_on);
        // Still changed: unless saved, or replaced by another score.
        EXPECT_EQ(ed->modified, quits ? std::string(c.written).empty() : !c.goes_on);
        if (std::string(c.written).empty()) {
            EXPECT_EQ(file_bytes("tune.mod"), saved_before) << "tune.mod untouched";
            EXPECT_FALSE(std::filesystem::exists("fresh.mod"));
        } else {
            // The change, the note on row 3, is in the file.
            const std::vector<uint8_t> saved = file_bytes(c.written);
            openmpt_module* mod = openmpt_module_create_from_memory2(saved.data(), saved.size(), nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(mod, nullptr);
            EXPECT_GT(openmpt_module_get_pattern_row_channel_command(mod, 0, 2, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);
            openmpt_module_destroy(mod);
        }
    }
}

}  // namespace
