// Sheet navigation: the per-track bookkeeping of the sheet shown, rests
// that complete a sheet left forward, and the two boundary messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/glyphs.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "support/notation_test_support.h"

using namespace notation_test;

namespace {

class Navigation : public ScoreScreen {
protected:
    NoteRecord note(uint8_t code, int index = 37) { return NoteRecord{uint16_t(period_table[index]), code, 1, 0}; }

    // Notes of decreasing value summing to `units`.
    void notes_for(int track, int units) {
        for (uint8_t code : {VALUE_WHOLE, VALUE_HALF, VALUE_QUARTER, VALUE_EIGHTH, VALUE_16TH, VALUE_32ND})
            while (units >= code) {
                append(track, {note(code)});
                units -= code;
            }
    }

    void expect_sheet(int track, int first, int offset) {
        EXPECT_EQ(score.sheet_first[track], first) << "track " << track;
        EXPECT_EQ(score.sheet_offset[track], offset) << "track " << track;
    }

    std::vector<std::vector<NoteRecord>> all_records() {
        std::vector<std::vector<NoteRecord>> out;
        for (int t = 1; t <= TRACK_COUNT; ++t) out.push_back(records_of(t));
        return out;
    }
    static bool same_tracks(const std::vector<std::vector<NoteRecord>>& a,
                            const std::vector<std::vector<NoteRecord>>& b) {
        if (a.size() != b.size()) return false;
        for (size_t t = 0; t < a.size(); ++t) {
            if (a[t].size() != b[t].size()) return false;
            for (size_t i = 0; i < a[t].size(); ++i)
                if (!same_record(a[t][i], b[t][i])) return false;
        }
        return true;
    }
};

TEST_F(Navigation, NextSheetOnANewScoreFillsSheetOneWithAWholeRest) {
    fill_screen(MAGENTA);
    next_sheet(score);
    EXPECT_EQ(score.current_sheet, 2);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        auto recs = records_of(t);
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_TRUE(same_record(recs[0], NoteRecord{0, REST_WHOLE, 1, 0}));
        EXPECT_EQ(score.track_length[t], 32);
        expect_sheet(t, 2, 0);
    }
    // Sheet 2 is shown empty: each band holds only its staff.
    const Pixels shown = grab({0, 30, 639, 440});
    fill_screen(MAGENTA);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        set_fill_style(SOLID_FILL, WHITE);
        bar(1, staff_top(t) - 12, 637, staff_top(t) + 87);
        draw_staff(1, staff_top(t), 8, 637, BLACK);
    }
    EXPECT_TRUE(shown == grab({0, 30, 639, 440}));
}

TEST_F(Navigation, LeavingASheetCompletesItWithRestsLargestFirst) {
    struct Case {
        int units;
        std::vector<uint8_t> rests;
    };
    const Case cases[] = {
        {0, {REST_WHOLE}},
        {20, {REST_QUARTER, REST_EIGHTH}},
        {31, {REST_32ND}},
        {1, {REST_HALF, REST_QUARTER, REST_EIGHTH, REST_16TH, REST_32ND}},
        {17, {REST_QUARTER, REST_EIGHTH, REST_16TH, REST_32ND}},
        {32, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + " units");
        init_store(score);
        notes_for(1, c.units);
        auto before = records_of(1);
        next_sheet(score);
        auto after = records_of(1);
        ASSERT_EQ(after.size(), before.size() + c.rests.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(same_record(after[i], before[i]));
        for (size_t i = 0; i < c.rests.size(); ++i)
            EXPECT_TRUE(same_record(after[before.size() + i], NoteRecord{0, c.rests[i], 1, 0})) << "rest " << i;
        EXPECT_EQ(score.track_length[1], 32);
        expect_sheet(1, int(after.size()) + 1, 0);
    }
}

TEST_F(Navigation, ANoteRunningIntoTheNextSheetGivesAnOffsetAndNoRests) {
    append(1, {note(VALUE_HALF), note(VALUE_QUARTER), note(VALUE_HALF, 41)});  // the half starts at unit 24
    next_sheet(score);
    EXPECT_EQ(records_of(1).size(), 3u);
    EXPECT_EQ(score.track_length[1], 40);
    expect_sheet(1, 4, 8);
    // The sheet after it is completed from the offset on.
    next_sheet(score);
    auto recs = records_of(1);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[3].value_code, REST_HALF);
    EXPECT_EQ(recs[4].value_code, REST_QUARTER);
    EXPECT_EQ(score.track_length[1], 64);
    expect_sheet(1, 6, 0);
}

TEST_F(Navigation, NextSheetShowsTheRemainderAsTheOffset) {
    score.sample_colour[1] = BLUE;
    // Units 0..35, then a quarter note four units into sheet 2.
    append(1, {note(VALUE_HALF), note(VALUE_EIGHTH), note(VALUE_QUARTER), note(VALUE_QUARTER),
               note(VALUE_QUARTER, 41)});
    next_sheet(score);
    expect_sheet(1, 5, 4);
    // The quarter note that begins the sheet's own records sits at 19 * 5.
    EXPECT_EQ(screen_pixel(95, 50 + 32), BLUE);
    EXPECT_EQ(screen_pixel(101, 50 + 20), BLUE) << "stem up";
    EXPECT_EQ(screen_pixel(19, 50 + 32), BLACK) << "nothing at the first column but the staff line";
}

TEST_F(Navigation, GotoForwardStopsAfterTrackOnesLastRecord) {
    notes_for(1, 96);  // three sheets
    notes_for(2, 200);
    goto_sheet(score, 10);
    EXPECT_EQ(score.current_sheet, 4);
    EXPECT_EQ(score.track_length[1], 96);
    EXPECT_EQ(score.track_length[3], 96) << "the sheets passed over are completed";
    EXPECT_EQ(score.track_length[2], 200) << "a track with music beyond is not filled";
    expect_sheet(1, 4, 0);
    expect_sheet(3, 4, 0);
    expect_sheet(2, 4, 0);  // whole notes: units 96.. start at record 4

    goto_sheet(score, 2);
    EXPECT_EQ(score.current_sheet, 2);
    for (int t = 1; t <= TRACK_COUNT; ++t) expect_sheet(t, 2, 0);

    goto_sheet(score, 3);
    EXPECT_EQ(score.current_sheet, 3);
    for (int t = 1; t <= TRACK_COUNT; ++t) expect_sheet(t, 3, 0);
}

TEST_F(Navigation, GotoOutsideTheSheetsStaysWithinThem) {
    notes_for(1, MAX_TRACK_UNITS);
    goto_sheet(score, 200);
    EXPECT_EQ(score.current_sheet, LAST_SHEET);
    expect_sheet(1, 128, 0);
    goto_sheet(score, 0);
    EXPECT_EQ(score.current_sheet, FIRST_SHEET);
    expect_sheet(1, 1, 0);
}

TEST_F(Navigation, PreviousSheetLocatesFromTheStartAndChangesNoRecord) {
    // Track 1: whole, whole, half, quarter, half (units 88..103), whole.
    append(1, {note(VALUE_WHOLE), note(VALUE_WHOLE), note(VALUE_HALF), note(VALUE_QUARTER), note(VALUE_HALF),
               note(VALUE_WHOLE)});
    for (int i = 0; i < 4; ++i) next_sheet(score);
    ASSERT_EQ(score.current_sheet, 5);
    auto before = all_records();
    std::vector<int16_t> lengths(score.track_length + 1, score.track_length + 5);

    previous_sheet(score);
    EXPECT_EQ(score.current_sheet, 4);
    EXPECT_TRUE(same_tracks(all_records(), before));
    EXPECT_EQ(std::vector<int16_t>(score.track_length + 1, score.track_length + 5), lengths);
    expect_sheet(1, 6, 8);  // the whole note at unit 104; the half covers 8 units
    for (int t = 2; t <= TRACK_COUNT; ++t) expect_sheet(t, 4, 0);
}

TEST_F(Navigation, FirstSheetResetsEveryTrackAndClearsTheWholeBand) {
    notes_for(1, 70);
    next_sheet(score);
    next_sheet(score);
    fill_screen(MAGENTA);
    first_sheet(score);
    EXPECT_EQ(score.current_sheet, 1);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        expect_sheet(t, 1, 0);
        EXPECT_EQ(screen_pixel(300, staff_top(t) - 12), WHITE);
    }
    // The bands meet; above the first one nothing is painted.
    EXPECT_EQ(screen_pixel(300, staff_top(1) - 13), MAGENTA);
}

// Notes above the treble staff put their mark, letter or flat sign up to 12
// pixels above the top line. Going back to sheet 1 from a sheet that shows
// them leaves nothing of them behind: the screen is sheet 1 as a plain
// redraw paints it.
TEST_F(Navigation, FirstSheetLeavesNothingOfTheSheetItLeft) {
    const NoteRecord high_notes[] = {
        {uint16_t(period_table[56]), VALUE_QUARTER, 1, 0x0A00},           // G with the letter K
        {uint16_t(period_table[55]), VALUE_QUARTER, 1, ACCIDENTAL_FLAT},  // G flat
        {uint16_t(period_table[68]), VALUE_QUARTER, 1, 0},                // G an octave up, mark 1
        {uint16_t(period_table[69]), VALUE_QUARTER, 1, ACCIDENTAL_SHARP}, // G sharp, mark 1
    };
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        append(t, {note(VALUE_WHOLE)});
        for (const NoteRecord& r : high_notes) append(t, {r});
    }
    next_sheet(score);
    ASSERT_EQ(score.current_sheet, 2);
    first_sheet(score);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const Region band = system_band(staff_top(t));
        const Pixels shown = grab(band);
        redraw_track(score, int16_t(t));
        const Pixels clean = grab(band);
        EXPECT_TRUE(shown == clean) << first_difference(band, shown, clean);
    }
}

TEST_F(Navigation, LastSheetIsTheLastWithARecordOfTrackOne) {
    notes_for(1, 70);  // whole, whole, eighth, 16th: the last begins on sheet 3
    last_sheet(score);
    EXPECT_EQ(score.current_sheet, 3);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(score.track_length[t], 96) << t;
        expect_sheet(t, 3, 0);
    }
    EXPECT_EQ(records_of(1).size(), 7u) << "sheet 3 completed with a half, a quarter and a 16th rest";
}

TEST_F(Navigation, LastSheetWithNothingBeyondStaysAndCompletesTheSheet) {
    last_sheet(score);
    EXPECT_EQ(score.current_sheet, 1);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(score.track_length[t], 32);
        expect_sheet(t, 1, 0);
    }
}

// A full track 1 reaches sheet 128; the sheet there is never left, so the
// other tracks are completed up to sheet 127 only. No message is shown (an
// unexpected box would wait for a click the script does not have).
TEST_F(Navigation, LastSheetOfAFullTrackStopsAtSheet128) {
    notes_for(1, MAX_TRACK_UNITS);
    last_sheet(score);
    EXPECT_EQ(score.current_sheet, LAST_SHEET);
    EXPECT_EQ(score.track_length[1], MAX_TRACK_UNITS);
    for (int t = 2; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.track_length[t], (LAST_SHEET - 1) * SHEET_UNITS) << t;
    for (int t = 1; t <= TRACK_COUNT; ++t) expect_sheet(t, 128, 0);

    // Asked again at sheet 128 it stays and adds nothing.
    last_sheet(score);
    EXPECT_EQ(score.current_sheet, LAST_SHEET);
    for (int t = 2; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.track_length[t], (LAST_SHEET - 1) * SHEET_UNITS) << t;
    for (int t = 1; t <= TRACK_COUNT; ++t) expect_sheet(t, 128, 0);
}

TEST_F(Navigation, NextSheetAtTheLastSheetSaysSoAndChangesNothing) {
    score.current_sheet = LAST_SHEET;
    EXPECT_TRUE(shows_message(AT_LAST_SHEET_MESSAGE, [&] { next_sheet(score); }));
    EXPECT_EQ(score.current_sheet, LAST_SHEET);
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.next_index[t], 1);

    // Dismissed, the systems are still redrawn.
    fill_screen(MAGENTA);
    queue_continue_click();
    next_sheet(score);
    EXPECT_EQ(script_remaining(), 0);
    EXPECT_EQ(score.current_sheet, LAST_SHEET);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(score.next_index[t], 1);
        EXPECT_EQ(screen_pixel(300, staff_top(t)), BLACK);
        EXPECT_EQ(screen_pixel(300, staff_top(t) - 5), WHITE);
    }
}

TEST_F(Navigation, PreviousSheetAtTheFirstSheetSaysSo) {
    EXPECT_TRUE(shows_message(AT_FIRST_SHEET_MESSAGE, [&] { previous_sheet(score); }));
    EXPECT_EQ(score.current_sheet, FIRST_SHEET);
    fill_screen(MAGENTA);
    queue_continue_click();
    previous_sheet(score);
    EXPECT_EQ(score.current_sheet, FIRST_SHEET);
    EXPECT_EQ(screen_pixel(300, 350 + 80), BLACK);
}

TEST_F(Navigation, TheTwoMessagesAreTellableApart) {
    score.current_sheet = LAST_SHEET;
    EXPECT_FALSE(shows_message(AT_FIRST_SHEET_MESSAGE, [&] { next_sheet(score); }));
}

}  // namespace
