// Note entry with the mouse: pitch from the pointer's height and the
// accidental rules, the row from its x (a note takes the silence there), the room check, and the
// redraw after every click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "notation/sheet.h"
#include "support/notation_test_support.h"
#include "notation/pointer_entry.h"
#include "score/note_entry.h"

using namespace notation_test;

namespace {

class NoteEntry : public ScoreScreen {
protected:
    // A left click on the staff as the main loop hands it over.
    void click(int x, int y, uint8_t value = VALUE_QUARTER, uint16_t effect = 0, int16_t accidental = CHOICE_NATURAL,
               int16_t sample = 1) {
        point_at(x, y);
        place_note_at_pointer(score, PaletteChoice{value, sample, effect, accidental});
    }
    // Fills a track up to `units` with whole notes and smaller ones (or
    // rests), from row 1.
    void fill_track(int track, int units, bool rests = false) {
        for (uint8_t code : {VALUE_WHOLE, VALUE_HALF, VALUE_QUARTER, VALUE_EIGHTH, VALUE_16TH, VALUE_32ND})
            while (units >= value_units(code)) {
                append(track, {rests ? NoteRecord{0, uint8_t(code + REST_OFFSET), 0, 0}
                                     : NoteRecord{uint16_t(period_table[37]), code, 1, 0}});
                units -= value_units(code);
            }
    }
};

TEST_F(NoteEntry, PointerHeightRoundsToTheNearestStep) {
    struct Case {
        int d, step;
    };
    const Case cases[] = {{-7, -1}, {-5, -1}, {-4, -1}, {-3, -1}, {-2, -1}, {-1, 0}, {0, 0},   {1, 0},
                          {2, 1},   {3, 1},   {4, 1},   {5, 1},  {6, 2},   {7, 2},  {40, 10}, {41, 10},
                          {42, 11}, {82, 21}, {83, 21}, {84, 21}, {85, 21}};
    for (const Case& c : cases) EXPECT_EQ(staff_step_at(int16_t(c.d)), c.step) << "d = " << c.d;
}

// A note placed by a click on a line or a space of either staff is drawn
// on that line or in that space: the staff as drawn and the pitch a click
// gives come from one geometry. The lines are read from the screen.
TEST_F(NoteEntry, AClickOnEachLineAndSpaceDrawsTheHeadThere) {
    constexpr int LINE_X = 600;                   // clear of every note
    constexpr int HEAD_X = 19;                    // the first column of a sheet
    constexpr int NOTE_COLOUR = RED;
    struct Place {
        int y;
        bool line;
        int above, below;  // the lines around a space
    };
    for (int track = 1; track <= TRACK_COUNT; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        fill_screen(WHITE);
        redraw_track(score, int16_t(track));
        std::vector<int> lines;
        for (int y = 0; y < SCREEN_H; ++y)
            if (screen_pixel(LINE_X, y) == BLACK) lines.push_back(y);
        ASSERT_EQ(lines.size(), 10u) << "two staves of five lines";
        const int spacing = lines[1] - lines[0];
        // Every line, every space between two lines, the space over and under
        // the grand staff, and middle C's ledger place between the staves with
        // the spaces either side of it.
        std::vector<Place> places;
        places.push_back({lines[0] - spacing / 2, false, lines[0] - spacing, lines[0]});
        for (size_t i = 0; i < lines.size(); ++i) {
            places.push_back({lines[i], true, 0, 0});
            if (i + 1 == lines.size()) break;
            if (i == 4) {
                const int middle_c = lines[4] + spacing;
                places.push_back({(lines[4] + middle_c) / 2, false, lines[4], middle_c});
                places.push_back({middle_c, true, 0, 0});
                places.push_back({(middle_c + lines[5]) / 2, false, middle_c, lines[5]});
            } else {
                places.push_back({(lines[i] + lines[i + 1]) / 2, false, lines[i], lines[i + 1]});
            }
        }
        places.push_back({lines[9] + spacing / 2, false, lines[9], lines[9] + spacing});
        ASSERT_EQ(places.size(), 23u);

        for (const Place& p : places) {
            SCOPED_TRACE("click at y " + std::to_string(p.y));
            init_store(score);
            score.sample_colour[1] = NOTE_COLOUR;
            fill_screen(WHITE);
            redraw_track(score, int16_t(track));
            click(10, p.y);
            ASSERT_EQ(records_of(track).size(), 1u);
            // The head: the run of head-coloured pixels down the column of its centre.
            int first = -1, last = -1;
            for (int y = p.y - 2 * spacing; y <= p.y + 2 * spacing; ++y) {
                if (screen_pixel(HEAD_X, y) != NOTE_COLOUR) continue;
                if (first < 0) first = y;
                last = y;
            }
            ASSERT_GE(first, 0) << "no head near the click";
            EXPECT_EQ(last - first, 2 * NOTE_HEAD_RY) << "one head, whole";
            const int centre = (first + last) / 2;
            if (p.line) {
                EXPECT_EQ(centre, p.y) << "on the line clicked";
            } else {
                EXPECT_GT(centre, p.above) << "in the space clicked";
                EXPECT_LT(centre, p.below) << "in the space clicked";
                EXPECT_LE(std::abs(2 * centre - p.above - p.below), 1) << "in the middle of the space";
            }
        }
    }
}

struct PitchCase {
    const char* name;
    int y;                // on track 1 (top line at 50)
    int16_t accidental;   // palette choice
    uint8_t flats, sharps;
    int index;            // period-table index stored
    uint16_t bits;        // accidental bits stored
};

TEST_F(NoteEntry, PitchFromStepAccidentalAndKey) {
    const PitchCase cases[] = {
        {"between F and E rounds to E", 52, CHOICE_NATURAL, 0, 0, 53, 0},
        {"top line F", 50, CHOICE_NATURAL, 0, 0, 54, 0},
        {"G above the staff", 45, CHOICE_NATURAL, 0, 0, 56, 0},
        {"middle C", 90, CHOICE_NATURAL, 0, 0, 37, 0},
        {"F below the staves", 134, CHOICE_NATURAL, 0, 0, 18, 0},
        {"one sharp: F becomes F sharp", 50, CHOICE_NATURAL, 0, 1, 55, ACCIDENTAL_SHARP},
        {"one sharp: low F too", 134, CHOICE_NATURAL, 0, 1, 19, ACCIDENTAL_SHARP},
        {"one sharp leaves C", 62, CHOICE_NATURAL, 0, 1, 49, 0},
        {"two sharps: C sharp", 62, CHOICE_NATURAL, 0, 2, 50, ACCIDENTAL_SHARP},
        {"three sharps: G above the staff", 46, CHOICE_NATURAL, 0, 3, 57, ACCIDENTAL_SHARP},
        {"five sharps: A", 70, CHOICE_NATURAL, 0, 5, 47, ACCIDENTAL_SHARP},
        {"four sharps leave A", 70, CHOICE_NATURAL, 0, 4, 46, 0},
        {"one flat: B flat", 66, CHOICE_NATURAL, 1, 0, 47, ACCIDENTAL_FLAT},
        {"one flat leaves E", 54, CHOICE_NATURAL, 1, 0, 53, 0},
        {"two flats: E flat", 54, CHOICE_NATURAL, 2, 0, 52, ACCIDENTAL_FLAT},
        {"five flats: G flat", 74, CHOICE_NATURAL, 5, 0, 43, ACCIDENTAL_FLAT},
        {"flat chosen on F gives E, unsigned", 50, CHOICE_FLAT, 0, 0, 53, 0},
        {"flat chosen on C gives B, unsigned", 90, CHOICE_FLAT, 0, 0, 36, 0},
        {"flat chosen on A", 70, CHOICE_FLAT, 0, 0, 45, ACCIDENTAL_FLAT},
        {"sharp chosen on E gives F, unsigned", 82, CHOICE_SHARP, 0, 0, 42, 0},
        {"sharp chosen on B gives C, unsigned", 66, CHOICE_SHARP, 0, 0, 49, 0},
        {"sharp chosen on D", 58, CHOICE_SHARP, 0, 0, 52, ACCIDENTAL_SHARP},
        {"sharp chosen ignores a flat key", 54, CHOICE_SHARP, 2, 0, 54, 0},
        {"flat chosen ignores a sharp key", 50, CHOICE_FLAT, 0, 1, 53, 0},
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        init_store(score);
        score.key_flats = c.flats;
        score.key_sharps = c.sharps;
        click(10, c.y, VALUE_QUARTER, 0x0104, c.accidental);
        auto recs = records_of(1);
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].period, uint16_t(period_table[c.index]));
        EXPECT_EQ(recs[0].value_code, VALUE_QUARTER);
        EXPECT_EQ(recs[0].sample, 1);
        EXPECT_EQ(recs[0].effect_word, uint16_t(0x0104 + c.bits));
        EXPECT_EQ(score.track_length[1], 8);
    }
}

TEST_F(NoteEntry, ClickPicksTheSystemUnderThePointer) {
    struct Case {
        int x, y;
        int track;  // 0: no track changes
    };
    const Case cases[] = {{10, 43, 1},  {10, 42, 0},  {10, 135, 1}, {10, 136, 0}, {10, 142, 0}, {10, 143, 2},
                          {1, 250, 3},  {0, 250, 0},  {637, 350, 4}, {638, 350, 0}, {300, 435, 4}, {300, 436, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        init_store(score);
        click(c.x, c.y, VALUE_EIGHTH, 0, CHOICE_NATURAL, 5);
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            auto recs = records_of(t);
            ASSERT_EQ(recs.empty(), t != c.track) << "track " << t;
            if (t == c.track) {
                // Rests up to the row under the pointer, then the note.
                EXPECT_EQ(recs.back().sample, 5);
                EXPECT_EQ(recs.back().value_code, VALUE_EIGHTH);
                EXPECT_EQ(score.track_length[t], sheet_row_at(int16_t(c.x)) - 1 + 4);
            }
        }
    }
}

TEST_F(NoteEntry, RestCarriesNoPitchNoSampleButTheEffect) {
    click(10, 60, REST_QUARTER, 0x0C20, CHOICE_NATURAL, 7);
    auto recs = records_of(1);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(same_record(recs[0], NoteRecord{0, REST_QUARTER, 0, 0x0C20}));
    EXPECT_EQ(score.track_length[1], 8);
}

TEST_F(NoteEntry, RestOnASharpenedStepCarriesTheSpellingAndShowsNoLetter) {
    click(10, 50, REST_EIGHTH, 0x0C20, CHOICE_SHARP);
    auto recs = records_of(1);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(same_record(recs[0], NoteRecord{0, REST_EIGHTH, 0, 0x3C20}));
    // The system shows the rest alone.
    const Region letter_area{10, 50 + 30, 30, 50 + 46};
    for (int y = letter_area.y1; y <= letter_area.y2; ++y)
        for (int x = letter_area.x1; x <= letter_area.x2; ++x)
            if (y != 50 + 32) {
                ASSERT_EQ(screen_pixel(x, y), WHITE) << x << "," << y;
            }
}

TEST_F(NoteEntry, PointerXPicksTheRowWhoseCellHoldsIt) {
    // Cell k runs from x 19k - 7 to 19k + 11; left and right of the cells
    // the first and last rows.
    const int cases[][2] = {{1, 1}, {11, 1}, {12, 1}, {30, 1}, {31, 2}, {38, 2}, {49, 2}, {50, 3},
                            {316, 17}, {601, 32}, {620, 32}, {621, 32}, {637, 32}};
    for (const auto& c : cases) EXPECT_EQ(sheet_row_at(int16_t(c[0])), c[1]) << "x = " << c[0];
}

// The model's side of a click: the record goes in at a unit, taking the
// silence there and cutting what runs across it.
TEST_F(NoteEntry, PlacingAtAUnitTakesSilenceAndCutsWhatRunsAcrossIt) {
    const uint16_t P = uint16_t(period_table[37]);
    const auto N = [P](uint8_t code) { return NoteRecord{P, code, 1, 0}; };
    const auto R = [](uint8_t units) { return NoteRecord{0, uint8_t(REST_OFFSET + units), 0, 0}; };
    const NoteRecord effect_rest{0, REST_QUARTER, 0, 0x0F06};
    const NoteRecord X{uint16_t(period_table[40]), VALUE_16TH, 9, 0};
    struct Case {
        const char* what;
        std::vector<NoteRecord> track;
        int unit;
        std::vector<NoteRecord> want;
    };
    const Case cases[] = {
        {"empty track, first unit", {}, 0, {X}},
        {"empty track: rests on their grid up to the unit", {}, 5, {R(4), R(1), X}},
        {"a whole rest: the note takes its start", {R(32)}, 0, {X, R(2), R(4), R(8), R(16)}},
        {"inside a whole rest: the bar keeps its length", {R(32)}, 9, {R(8), R(1), X, R(1), R(4), R(16)}},
        {"across two rests", {R(8), R(8)}, 3, {R(2), R(1), X, R(1), R(2), R(8)}},
        {"inside a note: it is cut, the new note takes its tail", {N(8), N(8)}, 4, {N(4), X, R(2), N(8)}},
        {"on a note's first unit: it moves on", {N(8), N(8)}, 8, {N(8), X, N(8)}},
        {"a rest with an effect is kept and moves on", {N(8), effect_rest}, 6, {N(4), R(2), X, effect_rest}},
        {"too little silence: what follows moves by the rest", {N(8), N(8)}, 7, {N(4), R(2), R(1), X, N(8)}},
        {"past the track's end", {N(8)}, 12, {N(8), R(4), X}},
        {"an effect on a cut rest stays on its first row", {effect_rest}, 4,
         {NoteRecord{0, REST_EIGHTH, 0, 0x0F06}, X, R(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init_store(score);
        for (const NoteRecord& r : c.track) append(2, {r});
        ASSERT_EQ(place_record_at_unit(score, 2, X, c.unit), PlaceResult::Placed);
        const std::vector<NoteRecord> got = records_of(2);
        ASSERT_EQ(got.size(), c.want.size());
        int length = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(same_record(got[i], c.want[i])) << "record " << i + 1 << ": code " << int(got[i].value_code);
            length += value_units(c.want[i].value_code);
        }
        EXPECT_EQ(score.track_length[2], length);
    }
}

TEST_F(NoteEntry, InsertionStaysOnTheCurrentSheet) {
    // Sheet 2 begins 8 units into record 3; records 4 and 5 start at
    // columns 171 and 323.
    struct Case {
        int x, slot;
    };
    for (const Case& c : std::vector<Case>{{5, 4}, {170, 4}, {171, 5}, {322, 5}, {323, 6}}) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        init_store(score);
        append(2, {NoteRecord{0, REST_QUARTER, 0, 0}, NoteRecord{0, REST_HALF, 0, 0}, NoteRecord{0, REST_HALF, 0, 0},
                   NoteRecord{0, REST_QUARTER, 0, 0}, NoteRecord{0, REST_QUARTER, 0, 0}});
        score.current_sheet = 2;
        score.sheet_first[2] = 4;
        score.sheet_offset[2] = 8;
        EXPECT_TRUE(insert_at_x(score, 2, uint16_t(period_table[37]), VALUE_32ND, 3, 0, int16_t(c.x)));
        auto recs = records_of(2);
        ASSERT_EQ(recs.size(), 6u);
        EXPECT_EQ(recs[c.slot - 1].value_code, VALUE_32ND);
        EXPECT_EQ(recs[c.slot - 1].sample, 3);
        EXPECT_EQ(score.sheet_first[2], 4) << "the sheet's bookkeeping stays";
        EXPECT_EQ(score.track_length[2], 57);
    }
}

// Sheet 2 of a track that holds nothing of its own there, perhaps with a
// rest of sheet 1 running into it: the note is drawn under the pointer.
TEST_F(NoteEntry, ClickOnASheetWithoutRecordsPutsTheNoteUnderThePointer) {
    struct Case {
        std::vector<uint8_t> earlier;  // rests on the track before the click
        int offset;                    // units of sheet 2 they still cover
        int x;
        int first_after, offset_after;  // the sheet's first record and offset afterwards
    };
    const Case cases[] = {
        {{REST_WHOLE}, 0, 1, 2, 0},
        {{REST_WHOLE}, 0, 637, 2, 0},
        {{REST_HALF, REST_WHOLE}, 16, 5, 3, 0},  // the whole rest is cut where sheet 2 begins
        {{REST_HALF, REST_WHOLE}, 16, 600, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", x = " + std::to_string(c.x));
        init_store(score);  // resets the colours too
        score.sample_colour[1] = GREEN;
        for (uint8_t code : c.earlier) append(1, {NoteRecord{0, code, 0, 0}});
        score.current_sheet = 2;
        score.sheet_first[1] = int16_t(c.earlier.size() + 1);
        score.sheet_offset[1] = int16_t(c.offset);
        fill_region(system_band(50), MAGENTA);
        click(c.x, 90);  // middle C
        const int row = sheet_row_at(int16_t(c.x));
        auto recs = records_of(1);
        int unit = 0;
        size_t i = 0;
        while (i < recs.size() && is_rest(recs[i].value_code)) unit += value_units(recs[i++].value_code);
        ASSERT_LT(i, recs.size());
        EXPECT_TRUE(same_record(recs[i], NoteRecord{uint16_t(period_table[37]), VALUE_QUARTER, 1, 0}));
        EXPECT_EQ(unit, SHEET_UNITS + row - 1);
        EXPECT_EQ(score.sheet_first[1], c.first_after);
        EXPECT_EQ(score.sheet_offset[1], c.offset_after);
        EXPECT_EQ(screen_pixel(column_x(row), 90), GREEN) << "the head";
        if (row != 1) {
            EXPECT_EQ(screen_pixel(19, 90), WHITE) << "nothing at the first column";
        }
    }
}

TEST_F(NoteEntry, RoomCheckAllowsExactly4096Units) {
    struct Case {
        int length;
        uint8_t value;
        bool accepted;
        bool rests = false;  // the track holds rests: a note takes their time
    };
    const Case cases[] = {{4090, VALUE_QUARTER, false}, {4090, REST_QUARTER, false}, {4090, VALUE_EIGHTH, true},
                          {4090, REST_EIGHTH, true},    {4088, VALUE_QUARTER, true}, {4096, VALUE_32ND, false},
                          {4096, VALUE_QUARTER, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " + code " + std::to_string(c.value) + (c.rests ? " over rests" : ""));
        init_store(score);
        fill_track(1, c.length, c.rests);
        ASSERT_EQ(score.track_length[1], c.length);
        auto before = records_of(1);
        fill_region(system_band(50), MAGENTA);
        point_at(10, 70);
        if (!c.accepted) {
            script_wait(4);  // reading the pointer polls too: keep the click for the box
            queue_continue_click();
        }
        place_note_at_pointer(score, PaletteChoice{c.value, 1, 0, CHOICE_NATURAL});
        EXPECT_EQ(script_remaining(), 0) << "the message box took its click";
        auto after = records_of(1);
        if (!c.rests) {
            EXPECT_EQ(after.size(), before.size() + (c.accepted ? 1 : 0));
            EXPECT_EQ(score.track_length[1], c.length + (c.accepted ? value_units(c.value) : 0));
        } else {
            EXPECT_EQ(score.track_length[1], c.length) << "the note took the silence";
        }
        if (c.accepted) {
            EXPECT_EQ(after[0].value_code, c.value);
        } else {
            for (size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(same_record(after[i], before[i])) << i;
        }
        EXPECT_EQ(screen_pixel(300, 45), WHITE) << "the system is redrawn either way";
        EXPECT_EQ(window_depth(), 0);
    }
}

TEST_F(NoteEntry, RefusalSaysSo) {
    for (uint8_t value : {VALUE_QUARTER, REST_QUARTER}) {
        SCOPED_TRACE("code " + std::to_string(value));
        init_store(score);
        fill_track(3, 4090);
        point_at(10, 270);
        EXPECT_TRUE(shows_message("Not Enough Room To Insert That Note", [&] {
            place_note_at_pointer(score, PaletteChoice{value, 1, 0, CHOICE_NATURAL});
        }));
        EXPECT_EQ(score.track_length[3], 4090);
    }
}

TEST_F(NoteEntry, EveryClickRedrawsItsSystemOnly) {
    score.sample_colour[4] = RED;
    fill_region(system_band(150), MAGENTA);
    fill_region(system_band(250), MAGENTA);
    click(19, 150 + 40, VALUE_HALF, 0, CHOICE_NATURAL, 4);
    // Track 2's system now holds the half note at column 19, middle C.
    EXPECT_EQ(screen_pixel(13, 190), RED);
    EXPECT_EQ(screen_pixel(19, 190), WHITE) << "a half note is hollow";
    EXPECT_EQ(screen_pixel(25, 170), RED) << "stem up";
    EXPECT_EQ(screen_pixel(300, 150), BLACK);
    EXPECT_EQ(screen_pixel(300, 145), WHITE);
    EXPECT_EQ(screen_pixel(300, 245), MAGENTA) << "track 3 is left alone";
}

}  // namespace
