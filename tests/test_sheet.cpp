// Sheet rendering: where notes, rests, signs, marks and letters land, and
// in which colour. Each drawn system is compared pixel for pixel with the
// same system painted by hand from the sheet's geometry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "notation/glyphs.h"
#include "notation/sheet.h"
#include "support/notation_test_support.h"
#include "ui/mouse.h"

using namespace notation_test;

namespace {

// Tracks 2, 3 and 4 appear below at 150, 250 and 350, so the systems lie 100 pixels apart.
constexpr int TOP1 = 50;  // track 1's top line

// Pitch indices start at 1 with twelve to an octave: indices 1..12 are octave 0, and 37 (middle C)
// gives (37 - 1) / 12 = 3.
int octave_of(int n) { return (n - 1) / 12; }
// Semitone 1 is C, as the C indices 1, 13, 25, 37 and 61 all give 1.
int semitone_of(int n) { return (n - 1) % 12 + 1; }
// With 1 as C, the values 2, 4, 7, 9 and 11 are C sharp, D sharp, F sharp, G sharp and A sharp.
bool is_black_key(int s) { return s == 2 || s == 4 || s == 7 || s == 9 || s == 11; }

// The staff step a note sounds at: its drawn step moved by its octave mark,
// downwards in the low octaves and upwards in the high ones.
int sounding_step(int n, const NoteLayout& L) {
    // y_offset grows downwards in steps of 4, so a mark in octaves 0 and 1 adds 7 steps per mark
    // and a mark higher up takes them away. Index 1 is drawn at 68 with mark 2, which gives 68 / 4
    // + 7 * 2 = 31.
    int dir = octave_of(n) <= 1 ? 1 : -1;
    return L.y_offset / 4 + dir * 7 * L.octave_mark;
}

// --- layout ------------------------------------------------------------------

class SheetLayout : public ScoreScreen {};

// Walks every index and checks that the naturals climb one staff step at a time, which means the
// sounding step drops by one each time.
TEST_F(SheetLayout, EveryPitchSoundsOneStepAboveTheNaturalBelow) {
    int previous_natural = 0;
    for (int n = 1; n <= highest_pitch_index(); ++n) {
        SCOPED_TRACE("index " + std::to_string(n));
        NoteLayout L = layout_note(uint16_t(period_table[n]), 0);
        EXPECT_EQ(L.accidental, SIGN_NONE);
        // Heads sit on lines or spaces, so each offset is a whole number of half line gaps of 4.
        // The range runs from one step above the top line down to the F at 84.
        EXPECT_EQ(L.y_offset % 4, 0);
        EXPECT_GE(L.y_offset, -4);
        EXPECT_LE(L.y_offset, 84);
        EXPECT_GE(L.octave_mark, 0);
        // From octave 4 upwards, semitones up to 9 (G sharp) take a stem down. A, A sharp and B
        // are drawn an octave lower with a mark and keep the stem up.
        bool want_down = octave_of(n) >= 4 && semitone_of(n) <= 9;
        EXPECT_EQ(L.stem_up, !want_down);
        int step = sounding_step(n, L);
        if (is_black_key(semitone_of(n))) {
            // A sharp shares the position of the natural below it.
            NoteLayout below = layout_note(uint16_t(period_table[n - 1]), 0);
            EXPECT_EQ(L.y_offset, below.y_offset);
            EXPECT_EQ(L.octave_mark, below.octave_mark);
        } else {
            // Index 1 has no natural below it to compare with; previous_natural starts at 0 only
            // as a placeholder.
            if (n > 1) {
                EXPECT_EQ(step, previous_natural - 1);
            }
            // Only naturals move the reference, so a black key never breaks the one-step chain.
            previous_natural = step;
        }
    }
    // Middle C sits on the ledger position between the staves.
    EXPECT_EQ(layout_note(uint16_t(period_table[MIDDLE_C_INDEX]), 0).y_offset, 40);
    // The trace for index 1 is drawn at 68 with mark 2, so 17 + 14 = 31, which is 10 + 3 * 7.
    EXPECT_EQ(sounding_step(1, layout_note(uint16_t(period_table[1]), 0)), 10 + 3 * 7);
}

TEST_F(SheetLayout, SpellingAFlatDrawsTheNoteAbove) {
    // The loop stops below the highest index so that n + 1 always exists.
    for (int n = 1; n < highest_pitch_index(); ++n) {
        if (!is_black_key(semitone_of(n))) continue;
        SCOPED_TRACE("index " + std::to_string(n));
        NoteLayout flat = layout_note(uint16_t(period_table[n]), ACCIDENTAL_FLAT);
        NoteLayout above = layout_note(uint16_t(period_table[n + 1]), 0);
        EXPECT_EQ(flat.accidental, SIGN_FLAT);
        // A flat spelling sounds where the natural above sits, whatever offset and mark are used
        // to draw it.
        EXPECT_EQ(sounding_step(n, flat), sounding_step(n + 1, above));

        NoteLayout sharp = layout_note(uint16_t(period_table[n]), ACCIDENTAL_SHARP);
        NoteLayout plain = layout_note(uint16_t(period_table[n]), 0);
        EXPECT_EQ(sharp.accidental, SIGN_SHARP);
        EXPECT_EQ(sharp.y_offset, plain.y_offset);
        EXPECT_EQ(sharp.octave_mark, plain.octave_mark);
    }
}

TEST_F(SheetLayout, FlatAboveTheTopGFoldsDownWithStemDown) {
    // For 57 the natural above is A. Index 58 draws that A at 20 with mark 1, which sounds at 20 /
    // 4 - 7 = -2, that is offset -8, beyond the -4 limit. The A is therefore folded seven steps
    // (28) down.
    for (int n : {56, 57}) {  // G and G sharp of octave 4
        NoteLayout L = layout_note(uint16_t(period_table[n]), ACCIDENTAL_FLAT);
        EXPECT_EQ(L.y_offset, 20);
        EXPECT_EQ(L.accidental, SIGN_FLAT);
        EXPECT_FALSE(L.stem_up);
        EXPECT_EQ(L.octave_mark, 1);
    }
    // An octave higher the mark grows with it.
    NoteLayout L = layout_note(uint16_t(period_table[69]), ACCIDENTAL_FLAT);
    EXPECT_EQ(L.y_offset, 20);
    EXPECT_EQ(L.octave_mark, 2);
}

TEST_F(SheetLayout, AccidentalBitsAreReadAsSignedRanges) {
    // Only the top four bits of the second argument choose the sign here: 0x0 gives none, 0x1
    // (used below) and 0x2 give a flat, and 0x3 gives a sharp, whatever the lower twelve bits
    // hold.
    uint16_t p = uint16_t(period_table[38]);
    EXPECT_EQ(layout_note(p, 0x0FFF).accidental, SIGN_NONE);
    EXPECT_EQ(layout_note(p, 0x2FFF).accidental, SIGN_FLAT);
    EXPECT_EQ(layout_note(p, 0x3000).accidental, SIGN_SHARP);
    EXPECT_EQ(layout_note(p, 0x3FFF).accidental, SIGN_SHARP);
}

// --- rendering ---------------------------------------------------------------

class SheetRender : public ScoreScreen {
protected:
    void SetUp() override {
        ScoreScreen::SetUp();
        // Every sample in the table is drawn green, so the hand-painted systems can use GREEN.
        // Samples outside 1..SCORE_SAMPLES stay black, as SampleOutsideTheColourTableIsBlack
        // checks.
        for (int s = 1; s <= SCORE_SAMPLES; ++s) score.sample_colour[s] = GREEN;
    }

    static void paint_empty_system(int top, int band_above = BAND_ABOVE) {
        set_fill_style(SOLID_FILL, WHITE);
        // Paper runs from band_above over the top line to 87 below it, which covers the ledger
        // room under the bottom line at 80.
        bar(1, top - band_above, 637, top + 87);
        draw_staff(1, top, 8, 637, BLACK);
    }
    static void write(int x, int y, const std::string& s, int colour) {
        // Top-left justification makes (x, y) the corner of the text, which the dx and dy offsets
        // in the cases rely on.
        set_text_style(SMALL_FONT, HORIZ_DIR, 4);
        set_text_justify(LEFT_TEXT, TOP_TEXT);
        set_colour(colour);
        out_text_xy(x, y, s);
    }

    // Redraws the track over a spoiled band and compares it with the band
    // painted by hand.
    void expect_drawn_as(int track, const std::function<void()>& paint) {
        const int top = staff_top(track);
        const Region band = system_band(top);
        // The magenta spoils the band, so any pixel that redraw_track leaves unpainted shows up as
        // a difference.
        fill_region(band, MAGENTA);
        // Both pictures start from the same drawing state, so a colour or style left behind by
        // earlier drawing cannot make them differ.
        graphics_reset_state();
        int depth = drv_mouse_hide_depth();
        redraw_track(score, int16_t(track));
        // redraw_track may hide the pointer while it draws, but it must leave the hide depth where
        // it found it.
        EXPECT_EQ(drv_mouse_hide_depth(), depth) << "the pointer is shown again";
        Pixels got = grab(band);

        // The same spoiling and reset come before the hand painting, so the two grabs differ only
        // by what was drawn.
        fill_region(band, MAGENTA);
        graphics_reset_state();
        paint_empty_system(top);
        paint();
        Pixels want = grab(band);
        EXPECT_TRUE(got == want) << first_difference(band, got, want);
    }

    NoteRecord note(int index, uint8_t code, uint16_t effect = 0, uint8_t sample = 1) {
        // Sample defaults to 1, which the fixture colours green.
        return NoteRecord{uint16_t(period_table[index]), code, sample, effect};
    }
};

TEST_F(SheetRender, EmptyTrackIsTenLinesAndTwoEndLines) {
    fill_screen(CYAN);
    redraw_track(score, 2);
    const int top = 150;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            // Eleven rows 8 apart from top to top + 80, minus the middle C row at top + 40, leave
            // ten lines.
            bool staff_row = (y - top) % 8 == 0 && y >= top && y <= top + 80 && y != top + 40;
            bool in_band = x >= 1 && x <= 637 && y >= top - 12 && y <= top + 87;
            // The end lines close the staff at x 1 and 638 and span only from the top line to the
            // bottom line, not the whole band.
            bool end_line = (x == 1 || x == 638) && y >= top && y <= top + 80;
            int want = CYAN;
            if (in_band) want = WHITE;
            if ((staff_row && x >= 1 && x <= 638) || end_line) want = BLACK;
            ASSERT_EQ(screen_pixel(x, y), want) << "at (" << x << ", " << y << ")";
        }
}

// Offsets are measured from the note's column (x 19 for the first cell) and from the head's y.
struct NoteCase {
    const char* name;
    int index;
    uint16_t effect;
    int y;          // head offset below the top line
    bool up;
    int sign;       // 0 none, 1 flat, 2 sharp
    int sign_dx;    // from the column
    const char* text;  // octave mark or letter, "" for none
    int text_dx, text_dy;  // from the column and the head
    int text_colour;
};

TEST_F(SheetRender, QuarterNotesPlaceHeadSignAndMark) {
    // A sign is drawn 8 above the head, to the left when the stem is up and at +5 when it is down.
    // Text sits at -2/-14 for a mark or -2/-13 for a letter with the stem up, and at -7/-10 with
    // the stem down. Text drawn after a sign is black.
    const NoteCase cases[] = {
        {"middle C", 37, 0x0000, 40, true, 0, 0, "", 0, 0, 0},
        {"C octave 2", 25, 0x0000, 68, true, 0, 0, "", 0, 0, 0},
        {"C octave 1", 13, 0x0000, 68, true, 0, 0, "1", -2, -14, GREEN},
        {"C octave 0", 1, 0x0000, 68, true, 0, 0, "2", -2, -14, GREEN},
        {"C octave 5", 61, 0x0000, 12, false, 0, 0, "1", -7, -10, GREEN},
        {"F below the staves", 18, 0x0000, 84, true, 0, 0, "", 0, 0, 0},
        {"top line F", 54, 0x0000, 0, false, 0, 0, "", 0, 0, 0},
        {"A octave 4", 58, 0x0000, 20, true, 0, 0, "1", -2, -14, GREEN},
        {"flat folded from -4", 57, 0x1000, 20, false, 1, 5, "1", -7, -10, BLACK},
        {"E flat", 40, 0x1000, 32, true, 1, -7, "", 0, 0, 0},
        {"sharp, stem up", 38, 0x3000, 40, true, 2, -11, "", 0, 0, 0},
        {"sharp, stem down", 50, 0x3000, 12, false, 2, 5, "", 0, 0, 0},
        {"effect B", 37, 0x0104, 40, true, 0, 0, "B", -2, -13, GREEN},
        {"arpeggio parameter only", 37, 0x0030, 40, true, 0, 0, "A", -2, -13, GREEN},
        {"letter after a sharp is black", 38, 0x3104, 40, true, 2, -11, "B", -2, -13, BLACK},
        {"letter, stem down", 49, 0x0F06, 12, false, 0, 0, "P", -7, -10, GREEN},
        {"mark wins over letter", 61, 0x0104, 12, false, 0, 0, "1", -7, -10, GREEN},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is reset for each case, so sample 1's colour is set again after the reset.
        init_store(score);
        score.sample_colour[1] = GREEN;
        append(1, {note(c.index, VALUE_QUARTER, c.effect)});
        expect_drawn_as(1, [&] {
            const int x = 19, y = TOP1 + c.y;
            draw_quarter_note(x, y, GREEN, c.up);
            if (c.sign == 1) draw_flat(x + c.sign_dx, y - 8, BLACK);
            if (c.sign == 2) draw_sharp(x + c.sign_dx, y - 8, BLACK);
            if (*c.text) write(x + c.text_dx, y + c.text_dy, c.text, c.text_colour);
        });
    }
}

TEST_F(SheetRender, NoteValuesSitInTheirColumnsAndTheSheetEndsAt32) {
    // Columns lie at 19 times a position p that starts at 1 and advances by 1, 2, 4, 8, 16 and 32
    // for the 32nd through the whole. The whole note starts at p = 32 and is drawn; the quarter
    // after it is not. Heads rise 4 per natural from C at 40.
    append(1, {note(37, VALUE_32ND), note(39, VALUE_16TH), note(41, VALUE_EIGHTH), note(42, VALUE_QUARTER),
               note(44, VALUE_HALF), note(46, VALUE_WHOLE), note(48, VALUE_QUARTER)});
    expect_drawn_as(1, [&] {
        draw_32nd_note(19, TOP1 + 40, GREEN, true);       // p = 1
        draw_16th_note(38, TOP1 + 36, GREEN, true);       // p = 2
        draw_eighth_note(76, TOP1 + 32, GREEN, true);     // p = 4
        draw_quarter_note(152, TOP1 + 28, GREEN, true);   // p = 8
        draw_half_note(304, TOP1 + 24, GREEN, true);      // p = 16
        draw_whole_note(608, TOP1 + 20, GREEN);           // p = 32, runs past the sheet
    });
}

TEST_F(SheetRender, RestsSitAtTheirHeightsAndUnknownCodesTakeNoTime) {
    // Code 0, VALUE_MARKED and 50 draw nothing and add no time. For example, the 16th rest still
    // lands at p = 2, straight after the 32nd rest.
    append(1, {NoteRecord{0, REST_32ND, 0, 0}, NoteRecord{0, 0, 0, 0}, NoteRecord{0, REST_16TH, 0, 0},
               NoteRecord{0, VALUE_MARKED, 0, 0x0104}, NoteRecord{0, REST_EIGHTH, 0, 0},
               NoteRecord{0, REST_QUARTER, 0, 0}, NoteRecord{0, 50, 0, 0}, NoteRecord{0, REST_HALF, 0, 0},
               NoteRecord{0, REST_WHOLE, 0, 0}});
    expect_drawn_as(1, [&] {
        draw_32nd_rest(19, TOP1 + 11, BLACK);
        draw_16th_rest(38, TOP1 + 11, BLACK);
        draw_eighth_rest(76, TOP1 + 11, BLACK);
        draw_quarter_rest(152, TOP1 + 7, BLACK);
        draw_half_rest(304, TOP1 + 13, BLACK);
        draw_whole_rest(608, TOP1 + 8, BLACK);
    });
}

TEST_F(SheetRender, RestLettersBelowTheLowerStaff) {
    // Letters sit 36 below the top line, just above the middle C row. Their x is the rest's column
    // minus 2, or minus 5 for the quarter rest.
    append(1, {NoteRecord{0, REST_EIGHTH, 0, 0x0A00},                // first on the system
               note(61, VALUE_EIGHTH),                               // stem down
               NoteRecord{0, REST_QUARTER, 0, 0x0C20},               // after a stem-down note
               note(37, VALUE_QUARTER, 0, 3),                        // stem up, sample 3
               NoteRecord{0, REST_HALF, 0, 0x0D00},                  // keeps the note's colour
               NoteRecord{0, REST_EIGHTH, 0, 0x3A00}});              // spelling bits: no letter
    score.sample_colour[3] = RED;
    expect_drawn_as(1, [&] {
        draw_eighth_rest(19, TOP1 + 11, BLACK);
        write(17, TOP1 + 36, "K", BLACK);
        draw_eighth_note(95, TOP1 + 12, GREEN, false);
        // The stem-down note at p = 5 (x 95) gets its octave mark at 95 - 7 and 12 - 10.
        write(88, TOP1 + 2, "1", GREEN);
        draw_quarter_rest(171, TOP1 + 7, BLACK);
        write(166, TOP1 + 36, "M", BLACK);
        draw_quarter_note(323, TOP1 + 40, RED, true);
        draw_half_rest(475, TOP1 + 13, BLACK);
        write(473, TOP1 + 36, "N", RED);
        // The last eighth rest would start at p = 42: off the sheet.
    });
}

TEST_F(SheetRender, WholeRestLetterTakesTheStaffColourAtTheStart) {
    append(1, {NoteRecord{0, REST_WHOLE, 0, 0x0F01}});
    expect_drawn_as(1, [&] {
        draw_whole_rest(19, TOP1 + 8, BLACK);
        write(17, TOP1 + 36, "P", BLACK);
    });
}

TEST_F(SheetRender, SheetOffsetMovesTheFirstRecord) {
    append(1, {note(37, VALUE_QUARTER), note(39, VALUE_EIGHTH)});
    // The offset counts in positions, so the first record starts at p = 5 (x 95) and the eighth
    // note at 5 + 8 = 13 (x 247).
    score.sheet_offset[1] = 4;
    expect_drawn_as(1, [&] {
        draw_quarter_note(95, TOP1 + 40, GREEN, true);
        draw_eighth_note(247, TOP1 + 36, GREEN, true);
    });
}

TEST_F(SheetRender, SheetFirstSkipsEarlierRecords) {
    append(2, {note(37, VALUE_WHOLE), note(39, VALUE_HALF), note(41, VALUE_HALF)});
    // Drawing begins with record 2 in the first column. The whole note before it is not drawn.
    score.sheet_first[2] = 2;
    score.current_sheet = 2;
    expect_drawn_as(2, [&] {
        draw_half_note(19, 150 + 36, GREEN, true);
        draw_half_note(323, 150 + 32, GREEN, true);
    });
}

TEST_F(SheetRender, SampleOutsideTheColourTableIsBlack) {
    // Sample 0 and sample 31 fall outside the colour table and are drawn black. Sample 30 is drawn
    // green.
    append(3, {note(37, VALUE_QUARTER, 0, 0), note(37, VALUE_QUARTER, 0, 31), note(37, VALUE_QUARTER, 0, 30)});
    expect_drawn_as(3, [&] {
        draw_quarter_note(19, 250 + 40, BLACK, true);
        draw_quarter_note(171, 250 + 40, BLACK, true);
        draw_quarter_note(323, 250 + 40, GREEN, true);
    });
}

TEST_F(SheetRender, RedrawingMakesTheTrackResident) {
    append(4, {note(37, VALUE_HALF)});
    // Track 1's records are fetched just before track 4 is redrawn, and the picture must still be
    // track 4's half note.
    track_records(score, 1);
    expect_drawn_as(4, [&] { draw_half_note(19, 350 + 40, GREEN, true); });
}

// A busy sheet written out as a picture, to look at.
TEST_F(SheetRender, BusySheetPicture) {
    // s % 14 + 1 keeps every colour in 1..14.
    for (int s = 1; s <= SCORE_SAMPLES; ++s) score.sample_colour[s] = uint8_t(s % 14 + 1);
    score.key_sharps = 0;
    append(1, {note(37, VALUE_QUARTER, 0, 1), note(39, VALUE_EIGHTH, 0x3000, 2), note(41, VALUE_EIGHTH, 0, 3),
               note(42, VALUE_16TH, 0x0104), note(44, VALUE_16TH, 0, 5), note(46, VALUE_32ND, 0x1000, 6),
               note(47, VALUE_32ND, 0x3000, 7), NoteRecord{0, REST_16TH, 0, 0}, note(49, VALUE_QUARTER, 0, 9),
               note(54, VALUE_HALF, 0x1000, 10)});
    append(2, {note(13, VALUE_HALF, 0, 4), note(25, VALUE_QUARTER, 0x0A02, 8), note(57, VALUE_EIGHTH, 0x1000, 11),
               NoteRecord{0, REST_EIGHTH, 0, 0x0C40}});
    append(3, {NoteRecord{0, REST_WHOLE, 0, 0}});
    append(4, {note(1, VALUE_32ND), note(5, VALUE_32ND), note(18, VALUE_16TH), note(20, VALUE_16TH),
               NoteRecord{0, REST_QUARTER, 0, 0}, note(61, VALUE_EIGHTH), note(66, VALUE_EIGHTH),
               note(72, VALUE_EIGHTH), note(120, VALUE_WHOLE)});
    fill_screen(WHITE);
    for (int16_t t = 1; t <= 4; ++t) redraw_track(score, t);
    // The only check is that the picture file could be written to the test's temporary directory.
    EXPECT_TRUE(save_screen_png(std::string(testing::TempDir()) + "davadez_busy_sheet.png"));
}

}  // namespace
