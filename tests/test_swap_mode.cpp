// The editor with its tracks in swap files (no extended memory): notes
// placed on every track survive many sheet turns, and Save writes exactly
// them. A track is written back only when it changed, so an edit that did
// not say so would be lost on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "score/note_entry.h"
#include "score/track_storage.h"
#include "notation/staff_geometry.h"
#include "support/editor_test_support.h"
#include "support/score_test_support.h"
#include "ui/input_driver.h"

namespace {

constexpr int SLACK = 40;
constexpr int NAME_FIELD_X = 350, NAME_FIELD_Y = 265;  // the file selector's name field
constexpr int NEXT_X = 80, PREVIOUS_X = 50, NAVIGATION_Y = 465;  // palette buttons
constexpr int MODULE_HEADER = 1084, PATTERN_BYTES = 1024, SONG_LENGTH_AT = 950, ORDER_AT = 952;

// (song position, row, channel) -> (period, sample) of every cell with a note.
using Cells = std::map<std::tuple<int, int, int>, std::pair<int, int>>;

Cells note_cells(const std::vector<uint8_t>& mod) {
    Cells cells;
    if (mod.size() < size_t(MODULE_HEADER)) return cells;
    for (int position = 0; position < mod[SONG_LENGTH_AT]; ++position) {
        const size_t pattern_at = MODULE_HEADER + size_t(mod[ORDER_AT + position]) * PATTERN_BYTES;
        for (int row = 0; row < 64; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                const size_t at = pattern_at + size_t(row * 4 + ch) * 4;
                if (at + 4 > mod.size()) continue;
                const int period = ((mod[at] & 0x0F) << 8) | mod[at + 1];
                const int sample = (mod[at] & 0xF0) | (mod[at + 2] >> 4);
                if (period != 0) cells[{position, row, ch}] = {period, sample};
            }
    }
    return cells;
}

class SwapMode : public editor_test::EditorScenario {
protected:
    void SetUp() override {
        EditorScenario::SetUp();
        set_extended_memory(false, 0);
        undo_reset();
        script_wait(5);  // a box drops keys typed before it waits
        script_key(KEY_ENTER);  // the "Not enough free XMS" box
        script_wait(10);
        script_key(' ');  // the title picture
        start_up(*ed);
        script_reset();
        run_script();
    }
    void TearDown() override {
        reset_extended_memory();
        EditorScenario::TearDown();
    }
    void click(int x, int y) {
        script_click(x, y, BUTTON_LEFT);
        script_wait(SLACK);
    }
    // A 32nd note (the palette's first choice, sample 1) at `row` of the
    // current sheet of track t, on staff step `step`; its cell in the module.
    void place(Cells& expected, int t, int step, int position, int row) {
        const int top = 50 + 100 * (t - 1);
        click(column_x(row % SHEET_UNITS + 1), top + 4 * step);
        expected[{position, row, t - 1}] = {period_table[natural_index_of_step(int16_t(step))], 1};
    }
};

TEST_F(SwapMode, EditsSurviveManySheetTurnsAndSaveWritesThem) {
    ASSERT_FALSE(tracks_in_extended_memory(ed->score));
    Cells expected;
    // Sheet 1: two notes on every track (units 1 and 2: rows 0 and 1 of the first pattern).
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        place(expected, t, 2 + t, 0, 0);
        place(expected, t, 10 + t, 0, 1);
    }
    // Sheet 7 (unit 193: row 0 of the fourth pattern) on tracks 4 and 2.
    for (int i = 0; i < 6; ++i) click(NEXT_X, NAVIGATION_Y);
    place(expected, 4, 15, 3, 0);
    place(expected, 2, 0, 3, 0);
    // Leafing back and forth, every track comes and goes many times.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 6; ++i) click(PREVIOUS_X, NAVIGATION_Y);
        for (int i = 0; i < 6; ++i) click(NEXT_X, NAVIGATION_Y);
    }
    run_script();
    ASSERT_EQ(ed->score.current_sheet, 7);

    hot_key('S');
    script_wait(SLACK);
    script_click(NAME_FIELD_X, NAME_FIELD_Y, BUTTON_LEFT);
    script_text("swapped.mod");
    script_key(KEY_ENTER);
    script_wait(SLACK);
    run_script();
    ASSERT_FALSE(ed->modified) << "saved";
    EXPECT_EQ(note_cells(file_bytes("swapped.mod")), expected);
}

}  // namespace
