// A module dropped on the window is opened as File, Load opens one: at once
// when the score is unchanged, after the same question when it was changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "notation/sheet.h"
#include "app/editor.h"
#include "app/file_commands.h"
#include "backends/script.h"
#include "config/config.h"
#include "editing/undo.h"
#include "platform/files.h"
#include "module/export.h"
#include "score/track_storage.h"
#include "support/editor_test_support.h"
#include "support/score_test_support.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "../tools/limits_mod.h"

namespace {

namespace fs = std::filesystem;

const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
constexpr int NOTE_X = 19, NOTE_Y = 66;  // treble staff of track 1, the first row of sheet 1
constexpr int SLACK = 40;

class DroppedFile : public editor_test::EditorScenario {
protected:
    int yes_x = 0, yes_y = 0;

    void SetUp() override {
        if (!fs::exists(SHORT_MOD)) GTEST_SKIP() << SHORT_MOD << " is not installed";
        // Where a click goes on without saving in the question asked first.
        ASSERT_TRUE(save_question_button_centre(DONT_SAVE_ANSWER, yes_x, yes_y));
        EditorScenario::SetUp();
        start_past_title();
    }
    int records(int t) {
        track_records(ed->score, t);
        return ed->score.next_index[t] - 1;
    }
    void place_a_note() {
        script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
        script_wait(SLACK);
        run_until_dry();
        script_reset();
        ASSERT_EQ(records(1), 1);
        ASSERT_TRUE(ed->modified);
    }
    // Drops the file on the changed score, answers YES to leaving it, and
    // Continue to the swap directory's message that follows.
    void drop_over_changes_to_a_swap_failure(const std::string& path) {
        script_drop_file(path);
        script_wait(SLACK);
        script_click(yes_x, yes_y, BUTTON_LEFT);
        script_wait(SLACK);
        script_key(KEY_ENTER);
        script_wait(SLACK);
        run_until_dry();
    }
};

TEST_F(DroppedFile, AnUnchangedScoreTakesTheModuleAtOnce) {
    script_drop_file(SHORT_MOD);
    script_wait(SLACK);
    run_until_dry();
    EXPECT_GT(records(1), 1);
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(ed->file_name, SHORT_MOD);
}

TEST_F(DroppedFile, AChangedScoreAsksFirst) {
    struct Case {
        const char* name;
        bool answer_yes;
    };
    for (const Case c : {Case{"no", false}, Case{"yes", true}}) {
        SCOPED_TRACE(c.name);
        ed->modified = false;
        new_module(ed->song, ed->score);
        repaint_all_staves(ed->score);
        place_a_note();
        script_drop_file(SHORT_MOD);
        script_wait(SLACK);
        if (c.answer_yes)
            script_click(yes_x, yes_y, BUTTON_LEFT);
        else
            script_key(KEY_ESCAPE);  // Esc cancels
        script_wait(SLACK);
        run_until_dry();
        EXPECT_EQ(script_remaining(), 0);  // the box was there to take the answer
        if (c.answer_yes) {
            EXPECT_GT(records(1), 1);
            EXPECT_FALSE(ed->modified);
        } else {
            EXPECT_EQ(records(1), 1);
            EXPECT_TRUE(ed->modified);
        }
    }
}

TEST_F(DroppedFile, AFileThatIsNoModuleKeepsTheScore) {
    place_a_note();
    ed->modified = false;
    write_file("notes.txt", std::string(3000, 'x'));
    script_drop_file("notes.txt");
    script_wait(SLACK);
    run_until_dry();  // runs dry on "Error Reading Module"
    EXPECT_EQ(records(1), 1);
}

// The title bar says which module is open and whether it has changes to
// save, as desktop editors do.
TEST_F(DroppedFile, TheTitleNamesTheOpenModuleAndMarksChanges) {
    run_until_dry();
    EXPECT_EQ(script_title(), "DavaDez");
    script_drop_file(SHORT_MOD);
    script_wait(SLACK);
    run_until_dry();
    EXPECT_EQ(script_title(), "high-score.mod - DavaDez");
    script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
    script_wait(SLACK);
    run_until_dry();
    ASSERT_TRUE(ed->modified);
    EXPECT_EQ(script_title(), "*high-score.mod - DavaDez");
    script_wait(2);  // the main loop drops keys typed before it waits
    script_key('N');  // File, New: the question, then YES
    script_wait(SLACK);
    script_click(yes_x, yes_y, BUTTON_LEFT);
    script_wait(SLACK);
    run_until_dry();
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(script_title(), "DavaDez");
}

// A swap directory that cannot take the sample bytes keeps the score as it
// was: the note, its unsaved changes and the title.
TEST_F(DroppedFile, ASwapDirectoryThatTakesNoMoreKeepsTheScore) {
    place_a_note();
    std::filesystem::remove(swap_file_path("SAMPFILE.$$$"));
    std::filesystem::create_directory(swap_file_path("SAMPFILE.$$$"));  // the sample swap file cannot be written
    drop_over_changes_to_a_swap_failure(SHORT_MOD);
    EXPECT_EQ(records(1), 1) << "the note is still there";
    EXPECT_TRUE(ed->modified);
    EXPECT_EQ(script_title(), "*DavaDez");
}

// A read that fails after the old sample bytes were overwritten (the disk
// filled up halfway through the largest module) leaves an empty score: it
// counts as unchanged and its title names no file.
TEST_F(DroppedFile, ASwapFileLostHalfwayLeavesAnEmptyScore) {
    place_a_note();
    const std::vector<uint8_t> limits = limits_module_bytes();
    write_file("limits.mod", std::string(limits.begin(), limits.end()));
    inject_write_failure(ENOSPC, 1 << 20);
    drop_over_changes_to_a_swap_failure(fs::absolute("limits.mod").string());
    inject_write_failure(0);
    EXPECT_EQ(records(1), 0);
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(script_title(), "DavaDez");
}

}  // namespace
