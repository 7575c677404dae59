// File, Import... through the main loop: the file selector, the mapping
// dialog, the report window, one Undo step; a damaged file's message with
// the score as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor.h"
#include "app/file_commands.h"
#include "app/import_command.h"
#include "backends/script.h"
#include "app/edit_history.h"
#include "editing/undo.h"
#include "support/dialog_test_support.h"
#include "support/editor_test_support.h"
#include "support/import_test_support.h"
#include "support/score_test_support.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_log.h"

namespace {

namespace fs = std::filesystem;

const std::string FIXTURE = std::string(TEST_SOURCE_DIR) + "/data/import/melody.musicxml";
constexpr int NAME_FIELD_X = 350, NAME_FIELD_Y = 265;  // the file selector's name field
constexpr int SLACK = 40;
constexpr int NOTE_X = 19, NOTE_Y = 66;  // on the treble staff of track 1, the first row of sheet 1
constexpr int B_FLAT_4 = MIDDLE_C_INDEX + 10;

class ImportCommand : public editor_test::EditorScenario {
protected:
    int dont_save_x = 0, dont_save_y = 0;  // the answer that goes on without saving
    void SetUp() override {
        ASSERT_TRUE(save_question_button_centre(DONT_SAVE_ANSWER, dont_save_x, dont_save_y));
        EditorScenario::SetUp();
        fs::copy_file(FIXTURE, "melody.musicxml");
        start();
    }
    std::vector<NoteRecord> track(int t) {
        const TrackBuffer& records = track_records(ed->score, t);
        std::vector<NoteRecord> out;
        for (int i = 1; i < ed->score.next_index[t]; ++i) out.push_back(records.slot(i));
        return out;
    }
    void key(uint8_t code) {
        script_wait(5);
        script_key(code);
        script_wait(10);
    }
    // File, Import... and a name typed into the file selector.
    void import_named(const std::string& name) {
        script_wait(int(DOUBLE_CLICK_MS));  // a press this soon after the note's would be its double click
        choose(command_menu(CMD_IMPORT), command_item(CMD_IMPORT));
        script_wait(SLACK);
        script_click(NAME_FIELD_X, NAME_FIELD_Y, BUTTON_LEFT);
        script_text(name);
        script_key(KEY_ENTER);
        script_wait(SLACK);
    }
};

TEST_F(ImportCommand, IsTheFileMenusItemAfterExport) {
    EXPECT_EQ(menu_item_texts(1),
              "Load;New;Save;File Settings;Environment;Hot Keys;About;Quit;Display Memory;Export...;Import...");
}

TEST_F(ImportCommand, DialogChoicesThenOneUndoStepTakesItAllBack) {
    script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
    script_wait(SLACK);
    run_until_dry();
    script_reset();
    const std::vector<NoteRecord> placed = track(1);
    ASSERT_EQ(placed.size(), 1u);

    import_named("melody.musicxml");
    // The note is not saved: DON'T SAVE, then the mapping dialog: chords
    // dropped (the third entry) instead of spread (the second), then OK.
    script_wait(int(DOUBLE_CLICK_MS));  // not the second half of the click on the name field
    script_click(dont_save_x, dont_save_y, BUTTON_LEFT);
    script_wait(SLACK);
    dialog_test::pick({IMPORT_CHORDS_SELECTOR_X, IMPORT_CHORDS_Y}, 1, 2);
    dialog_test::click({(IMPORT_OK.x1 + IMPORT_OK.x2) / 2, (IMPORT_OK.y1 + IMPORT_OK.y2) / 2});
    // The report window: what was dropped, then Continue.
    key(KEY_ENTER);
    run_until_dry();
    script_reset();
    std::vector<NoteRecord> t1 = track(1);
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(period_to_index(int16_t(t1[0].period)), B_FLAT_4);
    for (const NoteRecord& r : track(2)) EXPECT_TRUE(is_rest(r.value_code)) << "chords were dropped";
    EXPECT_EQ(ed->score.key_flats, 3);
    EXPECT_EQ(ed->song.song_name, "Little Tune In E Flat");
    EXPECT_TRUE(ed->modified);
    EXPECT_TRUE(ed->open_file.empty());

    key(KEY_CTRL_Z);
    run_until_dry();
    script_reset();
    t1 = track(1);
    ASSERT_EQ(t1.size(), 1u);
    EXPECT_TRUE(notation_test::same_record(t1[0], placed[0]));
    EXPECT_EQ(ed->score.key_flats, 0);
    EXPECT_EQ(ed->song.song_name, "");
    EXPECT_EQ(history_note(), "Undo Import...");

    key(KEY_CTRL_Y);
    run_until_dry();
    EXPECT_EQ(period_to_index(int16_t(track(1)[0].period)), B_FLAT_4);
    EXPECT_EQ(ed->score.key_flats, 3);
}

// The part list names the range as the file spells it: three flats in
// the key, E flat.
TEST_F(ImportCommand, ThePartListNamesTheRangeWithTheKeysFlats) {
    import_named("melody.musicxml");
    key(KEY_ESCAPE);
    text_log_start();
    run_until_dry();
    text_log_stop();
    script_reset();
    std::vector<std::string> lines;
    for (const LoggedText& t : g_text_log.texts)
        if (t.text.find(" notes") != std::string::npos) lines.push_back(t.text);
    EXPECT_EQ(lines, std::vector<std::string>{"1  Flute  8 notes  Eb4-Eb5"});
}

TEST_F(ImportCommand, CancelAndADamagedFileChangeNothing) {
    script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
    script_wait(SLACK);
    run_until_dry();
    script_reset();
    const std::vector<NoteRecord> placed = track(1);

    import_named("melody.musicxml");
    key(KEY_ESCAPE);  // Cancel in the mapping dialog
    run_until_dry();
    script_reset();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_TRUE(notation_test::same_record(track(1)[0], placed[0]));

    std::ifstream in(FIXTURE, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string xml = whole.str();
    {
        FILE* f = std::fopen("cut.musicxml", "wb");
        std::fwrite(xml.data(), 1, xml.size() / 3, f);
        std::fclose(f);
    }
    import_named("cut.musicxml");
    script_wait(SLACK);
    script_click(dialog_test::CONTINUE.x, dialog_test::CONTINUE.y, BUTTON_LEFT);  // the message
    run_until_dry();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_TRUE(notation_test::same_record(track(1)[0], placed[0]));
    EXPECT_EQ(ed->score.key_flats, 0);
}

// A pipe named as a score is refused at once with its message, the score
// as it was: typed into the file selector, dropped on the window, or named
// on the command line (which imports as a drop does).
TEST_F(ImportCommand, APipeIsRefusedAtOnceEveryWayItComes) {
    const import_test::IdlePipe pipe("pipe.mid");
    const char* const ways[] = {"File, Import...", "dropped", "command line"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        const auto started = std::chrono::steady_clock::now();
        text_log_start();
        if (way == ways[0]) {
            import_named("pipe.mid");
        } else if (way == ways[1]) {
            script_drop_file("pipe.mid");
            script_wait(SLACK);
        }
        key(KEY_ENTER);  // the message's Continue
        if (way == ways[2]) {
            try {
                EXPECT_FALSE(import_score_file(*ed, "pipe.mid"));
            } catch (const ScriptEnded&) {
                ADD_FAILURE() << "the message was not there to take the key";
            }
        }
        run_until_dry();
        text_log_stop();
        script_reset();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        bool told = false;
        for (const LoggedText& t : g_text_log.texts) told |= t.text == NOTATION_NOT_A_FILE_MESSAGE;
        EXPECT_TRUE(told);
        EXPECT_TRUE(track(1).empty());
        EXPECT_FALSE(ed->modified);
    }
}

}  // namespace
