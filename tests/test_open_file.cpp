// A module dropped on the window is opened as File, Load opens one: at once
// when the score is unchanged, after the same question when it was changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor.h"
#include "backends/script.h"
#include "config/config.h"
#include "module/export.h"
#include "platform/memory_info.h"
#include "score/track_storage.h"
#include "support/score_test_support.h"
#include "ui/mouse.h"

namespace {

namespace fs = std::filesystem;

const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
constexpr int NOTE_X = 120, NOTE_Y = 66;  // treble staff of track 1, sheet 1
constexpr int SLACK = 40;

// Where a click answers YES in the confirm box.
bool yes_button_centre(int& x, int& y) {
    screen_while_waiting([] { confirm_box("?"); });
    for (int slot = 1; slot <= BUTTON_SLOTS; ++slot) {
        const ButtonRecord& b = g_buttons[slot];
        if (b.caption != "YES") continue;
        x = (b.x1 + b.x2) / 2;
        y = (b.y1 + b.y2) / 2;
        return true;
    }
    return false;
}

class DroppedFile : public ::testing::Test {
protected:
    ScratchDir dir;
    std::unique_ptr<EditorState> ed = std::make_unique<EditorState>();
    int yes_x = 0, yes_y = 0;

    void SetUp() override {
        if (!fs::exists(SHORT_MOD)) GTEST_SKIP() << SHORT_MOD << " is not installed";
        ASSERT_TRUE(yes_button_centre(yes_x, yes_y));
        script_reset();
        script_on_dry(ScriptDry::Throw);
        graphics_reset_state();
        set_free_memory_override(0);
        config_defaults(g_config);
        write_config(g_config);
        script_key(' ');  // away with the title picture
        start_up(*ed);
        script_reset();
    }
    void run_until_dry() {
        try {
            main_loop(*ed);
        } catch (const ScriptEnded&) {
        }
    }
    int records(int t) {
        make_resident(ed->score, t);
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
        place_a_note();
        script_drop_file(SHORT_MOD);
        script_wait(SLACK);
        if (c.answer_yes)
            script_click(yes_x, yes_y, BUTTON_LEFT);
        else
            script_key('n');  // a key answers NO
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

}  // namespace
