// Note glyphs and staff primitives: exact pixels, and the drawing colour
// each one leaves behind.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "notation/glyphs.h"
#include "ui/frames.h"
#include "support/notation_test_support.h"

using namespace notation_test;

namespace {

using PointSet = std::set<std::pair<int, int>>;

class Glyphs : public ::testing::Test {
protected:
    // Resetting the drawing state before painting the screen white keeps colours, fills and line
    // settings left by an earlier test from reaching this one, so each pixel check starts from a
    // white page and default settings.
    void SetUp() override {
        graphics_reset_state();
        fill_screen(WHITE);
    }

    // Every pixel of the region is `colour` exactly where `expected` says.
    static void expect_exact(const Region& r, const PointSet& expected, int colour) {
        // Scans the region inclusively on both axes; any pixel listed in `expected` must be
        // exactly `colour` and every other pixel must be WHITE, so stray ink anywhere inside the
        // region fails too. The ASSERT returns from this helper at the first wrong pixel, so one
        // bad glyph reports one position rather than hundreds.
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                bool want = expected.count({x, y}) > 0;
                ASSERT_EQ(screen_pixel(x, y), want ? colour : WHITE) << "at (" << x << ", " << y << ")";
            }
    }
    // Both ends are included: add_hline(s, 1, 638, 50) adds 638 points, x = 1 through 638.
    static void add_hline(PointSet& s, int x1, int x2, int y) {
        for (int x = x1; x <= x2; ++x) s.insert({x, y});
    }
    static void add_vline(PointSet& s, int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y) s.insert({x, y});
    }
};

// With spacing 8 from y = 50, the first five lines fall on 50 to 82; the next position, 90, is
// left empty for middle C; the last five follow on 98 to 130. A width of 637 from x = 1 puts the
// right end line at 638, and both end lines span from the first line to the last.
TEST_F(Glyphs, StaffHasTenLinesWithAGapForMiddleCAndTwoEndLines) {
    draw_staff(1, 50, 8, 637, BLACK);
    PointSet want;
    for (int y : {50, 58, 66, 74, 82, 98, 106, 114, 122, 130}) add_hline(want, 1, 638, y);
    add_vline(want, 1, 50, 130);
    add_vline(want, 638, 50, 130);
    expect_exact({0, 40, 639, 140}, want, BLACK);
}

// The same layout at spacing 3: position k sits at 200 + 3k, k = 5 (y = 215) is the skipped gap,
// and the last line lands at 230; width 50 from x = 20 puts the right end at 70.
TEST_F(Glyphs, StaffFollowsSpacingAndWidth) {
    draw_staff(20, 200, 3, 50, BLUE);
    PointSet want;
    for (int k : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) add_hline(want, 20, 70, 200 + 3 * k);
    add_vline(want, 20, 200, 230);
    add_vline(want, 70, 200, 230);
    expect_exact({10, 190, 80, 240}, want, BLUE);
}

// Stems are two adjacent lines 25 pixels long, right and up or left and down.
TEST_F(Glyphs, StemsOfStemmedNotes) {
    struct Case {
        const char* name;
        void (*draw)(int16_t, int16_t, int16_t, bool);
    };
    const Case cases[] = {{"half", draw_half_note},     {"quarter", draw_quarter_note}, {"eighth", draw_eighth_note},
                          {"16th", draw_16th_note},     {"32nd", draw_32nd_note}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_screen(WHITE);
        // Stem down, anchored at (95, 90): the stem takes columns 89 and 90, that is x - 6 and x -
        // 5, from row y down to y + 25, and nothing may appear on the up side at column 101.
        c.draw(95, 90, GREEN, false);
        for (int y = 90; y <= 115; ++y) {
            EXPECT_EQ(screen_pixel(89, y), GREEN) << y;
            EXPECT_EQ(screen_pixel(90, y), GREEN) << y;
        }
        EXPECT_EQ(screen_pixel(89, 116), WHITE);
        EXPECT_EQ(screen_pixel(88, 110), WHITE);
        EXPECT_EQ(screen_pixel(101, 70), WHITE) << "no stem on the other side";

        fill_screen(WHITE);
        // Stem up from the same anchor: columns 100 and 101 (x + 5 and x + 6), from y - 25 up to
        // row y, with the down-side column left white.
        c.draw(95, 90, GREEN, true);
        for (int y = 65; y <= 90; ++y) {
            EXPECT_EQ(screen_pixel(100, y), GREEN) << y;
            EXPECT_EQ(screen_pixel(101, y), GREEN) << y;
        }
        EXPECT_EQ(screen_pixel(101, 64), WHITE);
        EXPECT_EQ(screen_pixel(99, 70), WHITE);
        EXPECT_EQ(screen_pixel(89, 110), WHITE) << "no stem on the other side";
    }
}

TEST_F(Glyphs, NoteHeadsAreFilledOrHollow) {
    // The whole note's ring reaches x ± 6 on its centre row and y - 3 at the top, while the centre
    // itself stays white. Columns 94 and 106 must be empty outside rows 97 to 103, which the head
    // itself covers, so any stem would show there.
    draw_whole_note(100, 100, RED);
    EXPECT_EQ(screen_pixel(100, 100), WHITE) << "hollow";
    EXPECT_EQ(screen_pixel(94, 100), RED);
    EXPECT_EQ(screen_pixel(106, 100), RED);
    EXPECT_EQ(screen_pixel(100, 97), RED);
    EXPECT_EQ(screen_pixel(100, 98), RED) << "inner ring, radius 2";
    EXPECT_EQ(screen_pixel(107, 100), WHITE);
    for (int y = 70; y <= 130; ++y) {
        if (y >= 97 && y <= 103) continue;
        EXPECT_EQ(screen_pixel(106, y), WHITE) << "a whole note has no stem, y=" << y;
        EXPECT_EQ(screen_pixel(94, y), WHITE) << "a whole note has no stem, y=" << y;
    }

    draw_half_note(200, 100, RED, true);
    EXPECT_EQ(screen_pixel(200, 100), WHITE) << "hollow";
    EXPECT_EQ(screen_pixel(194, 100), RED);

    draw_quarter_note(300, 100, RED, true);
    // A filled head spans x - 4 to x + 4 on its centre row and reaches y + 2 but not y + 4.
    for (int x = 296; x <= 304; ++x) EXPECT_EQ(screen_pixel(x, 100), RED) << x;
    EXPECT_EQ(screen_pixel(300, 102), RED);
    EXPECT_EQ(screen_pixel(300, 104), WHITE);
}

// Flag n reaches (x + 10, y - 15 + 5(n - 1)) up, (x + 3, y + 15 - 5(n - 1)) down.
TEST_F(Glyphs, FlagsCountAndPlace) {
    struct Case {
        const char* name;
        void (*draw)(int16_t, int16_t, int16_t, bool);
        int flags;
    };
    const Case cases[] = {{"quarter", draw_quarter_note, 0},
                          {"eighth", draw_eighth_note, 1},
                          {"16th", draw_16th_note, 2},
                          {"32nd", draw_32nd_note, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool up : {true, false}) {
            fill_screen(WHITE);
            c.draw(200, 200, BLUE, up);
            // Each of the three possible flag positions is probed, and ink is expected only where
            // n ≤ the note's flag count. Example: an eighth note drawn up at (200, 200) must have
            // its first flag tip at (210, 185) and its middle at (208, 180); a second tip at (210,
            // 190) would have to be white.
            for (int n = 1; n <= 3; ++n) {
                int want = n <= c.flags ? BLUE : WHITE;
                if (up) {
                    EXPECT_EQ(screen_pixel(210, 200 - 15 + 5 * (n - 1)), want) << "flag " << n << " up";
                    EXPECT_EQ(screen_pixel(208, 200 - 20 + 5 * (n - 1)), want) << "flag " << n << " up, middle";
                } else {
                    EXPECT_EQ(screen_pixel(203, 200 + 15 - 5 * (n - 1)), want) << "flag " << n << " down";
                    EXPECT_EQ(screen_pixel(199, 200 + 20 - 5 * (n - 1)), want) << "flag " << n << " down, middle";
                }
            }
            // These two pixels lie just beyond the first flag's tips, up and down, and stay white
            // in every case, so no flag runs longer than its stated end.
            EXPECT_EQ(screen_pixel(211, 185), WHITE);
            EXPECT_EQ(screen_pixel(204, 215), WHITE);
        }
    }
}

TEST_F(Glyphs, SharpIsTwoRungsAndTwoPosts) {
    // The rungs lie on rows y + 2 and y + 4 and run from x to x + 6; the posts stand on columns x
    // + 1 and x + 5, from y to y + 5. The surrounding region must hold nothing else.
    draw_sharp(300, 300, BLACK);
    PointSet want;
    add_hline(want, 300, 306, 302);
    add_hline(want, 300, 306, 304);
    add_vline(want, 301, 300, 305);
    add_vline(want, 305, 300, 305);
    expect_exact({295, 295, 312, 310}, want, BLACK);
}

TEST_F(Glyphs, FlatIsAPostWithABelly) {
    draw_flat(300, 300, BLACK);
    // The post stands on column x from y to y + 5, with the belly reaching (x + 3, y + 4); the
    // pixels just outside the post's ends and beside the belly are white.
    for (int y = 300; y <= 305; ++y) EXPECT_EQ(screen_pixel(300, y), BLACK) << y;
    EXPECT_EQ(screen_pixel(303, 304), BLACK);
    EXPECT_EQ(screen_pixel(299, 302), WHITE);
    EXPECT_EQ(screen_pixel(304, 304), WHITE);
    EXPECT_EQ(screen_pixel(300, 306), WHITE);
    EXPECT_EQ(screen_pixel(301, 299), WHITE);
}

TEST_F(Glyphs, WholeAndHalfRestsAreTheSameBar) {
    PointSet want;
    // Both rests must fill exactly the block x to x + 10 by y to y + 3, 11 × 4 pixels, and leave
    // the rest of the region white.
    for (int y = 100; y <= 103; ++y) add_hline(want, 100, 110, y);
    draw_whole_rest(100, 100, BLACK);
    expect_exact({95, 95, 115, 108}, want, BLACK);
    fill_screen(WHITE);
    draw_half_rest(100, 100, BLACK);
    expect_exact({95, 95, 115, 108}, want, BLACK);
}

TEST_F(Glyphs, QuarterRestIsAThickZigzag) {
    draw_quarter_rest(100, 100, BLACK);
    // These are the turning points of the zigzag relative to the anchor (100, 100), each of which
    // must be inked.
    const int corners[][2] = {{100, 100}, {105, 104}, {100, 107}, {104, 110}, {100, 112}, {104, 118}};
    for (auto& c : corners) EXPECT_EQ(screen_pixel(c[0], c[1]), BLACK) << c[0] << "," << c[1];
    // Three pixels thick: the steep last stroke widens sideways.
    EXPECT_EQ(screen_pixel(103, 118), BLACK);
    EXPECT_EQ(screen_pixel(105, 118), BLACK);
    EXPECT_EQ(screen_pixel(104, 120), WHITE);
    EXPECT_EQ(screen_pixel(110, 110), WHITE);
    // The rest draws with thick strokes but must hand back a thin solid line, or every line drawn
    // after it would come out three pixels wide.
    LineSettings ls;
    get_line_settings(ls);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    EXPECT_EQ(ls.style, SOLID_LINE);
}

// Each dot has a stroke to its right; the eighth rest has the long tail.
TEST_F(Glyphs, FlaggedRestsAddADotAndStrokeEach) {
    struct Case {
        const char* name;
        void (*draw)(int16_t, int16_t, int16_t);
        int dots;
    };
    const Case cases[] = {{"eighth", draw_eighth_rest, 1}, {"16th", draw_16th_rest, 2}, {"32nd", draw_32nd_rest, 3}};
    // Dot centres and stroke ends, from the anchor.
    const int dot[3][2] = {{2, 0}, {1, 5}, {0, 10}};
    // Dot n's centre moves one pixel left and five down per step: (x + 2, y), (x + 1, y + 5), (x,
    // y + 10).
    const int stroke_end[3][2] = {{6, 0}, {4, 5}, {3, 10}};  // clear of dots and tail
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_screen(WHITE);
        c.draw(100, 100, BLACK);
        for (int n = 0; n < 3; ++n) {
            int want = n < c.dots ? BLACK : WHITE;
            // Example for the 16th rest, n = 1: the centre is (101, 105), so the probes are (99,
            // 105) on the left, (101, 107) at the bottom and the stroke end (104, 105); all must
            // be BLACK because 1 < 2 dots.
            EXPECT_EQ(screen_pixel(100 + dot[n][0] - 2, 100 + dot[n][1]), want) << "dot " << n << " left";
            EXPECT_EQ(screen_pixel(100 + dot[n][0], 100 + dot[n][1] + 2), want) << "dot " << n << " bottom";
            EXPECT_EQ(screen_pixel(100 + stroke_end[n][0], 100 + dot[n][1]), want) << "stroke " << n;
        }
        // Every flagged rest shares a tail ending at (102, 115), with row 116 below it white.
        EXPECT_EQ(screen_pixel(102, 115), BLACK) << "tail end";
        EXPECT_EQ(screen_pixel(102, 116), WHITE);
        EXPECT_EQ(screen_pixel(109, 100), WHITE);
    }
}

TEST_F(Glyphs, RaisedAndSunkenBoxesSwapTheirEdgeColours) {
    // The raised box has WHITE top and left edges and BLACK right and bottom edges. The two mixed
    // corners come out BLACK, so the dark edges are drawn after the light ones.
    draw_raised_box(10, 10, 40, 30);
    EXPECT_EQ(screen_pixel(20, 10), WHITE);
    EXPECT_EQ(screen_pixel(10, 20), WHITE);
    EXPECT_EQ(screen_pixel(40, 20), BLACK);
    EXPECT_EQ(screen_pixel(20, 30), BLACK);
    EXPECT_EQ(screen_pixel(40, 10), BLACK) << "right edge drawn over the top edge";
    EXPECT_EQ(screen_pixel(10, 30), BLACK) << "bottom edge drawn over the left edge";

    // A CYAN background tells the untouched interior apart from the white edges of the sunken box.
    fill_screen(CYAN);
    draw_sunken_box(10, 10, 40, 30);
    EXPECT_EQ(screen_pixel(20, 10), BLACK);
    EXPECT_EQ(screen_pixel(10, 20), BLACK);
    EXPECT_EQ(screen_pixel(40, 20), WHITE);
    EXPECT_EQ(screen_pixel(20, 30), WHITE);
    EXPECT_EQ(screen_pixel(40, 10), WHITE);
    EXPECT_EQ(screen_pixel(10, 30), WHITE);
    EXPECT_EQ(screen_pixel(20, 20), CYAN) << "only the frame";
}

// Sheet rendering writes letters in the colour the last glyph left, so that
// colour is part of each primitive's contract.
TEST_F(Glyphs, ColourLeftBehind) {
    struct Case {
        const char* name;
        void (*draw)();
        // The expected colours are read after each primitive has drawn with GREEN, starting from a
        // RED line colour and a MAGENTA fill, so an unchanged colour shows as RED or MAGENTA.
        int line_colour;  // after drawing with GREEN over a RED line colour
        int fill_colour;  // -1: not set
    };
    const Case cases[] = {
        {"whole note", [] { draw_whole_note(100, 100, GREEN); }, GREEN, -1},
        {"half note", [] { draw_half_note(100, 100, GREEN, true); }, GREEN, -1},
        {"quarter note", [] { draw_quarter_note(100, 100, GREEN, false); }, GREEN, GREEN},
        {"32nd note", [] { draw_32nd_note(100, 100, GREEN, true); }, GREEN, GREEN},
        {"sharp", [] { draw_sharp(100, 100, GREEN); }, GREEN, -1},
        {"flat", [] { draw_flat(100, 100, GREEN); }, GREEN, GREEN},
        {"whole rest", [] { draw_whole_rest(100, 100, GREEN); }, RED, GREEN},
        {"half rest", [] { draw_half_rest(100, 100, GREEN); }, RED, GREEN},
        {"quarter rest", [] { draw_quarter_rest(100, 100, GREEN); }, GREEN, -1},
        {"eighth rest", [] { draw_eighth_rest(100, 100, GREEN); }, GREEN, GREEN},
        {"32nd rest", [] { draw_32nd_rest(100, 100, GREEN); }, GREEN, GREEN},
        {"raised box", [] { draw_raised_box(10, 10, 50, 50); }, RED, -1},
        {"sunken box", [] { draw_sunken_box(10, 10, 50, 50); }, RED, -1},
    };
    // The outcomes differ by glyph. The rests drawn as bars, and the two boxes, leave the line
    // colour RED. Only the cases with a fill colour ≥ 0 have their fill checked, and there the
    // pattern must still be SOLID_FILL. A quarter rest, for instance, changes only the line
    // colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_colour(RED);
        set_fill_style(SOLID_FILL, MAGENTA);
        c.draw();
        EXPECT_EQ(get_colour(), c.line_colour);
        if (c.fill_colour >= 0) {
            FillSettings fs;
            get_fill_settings(fs);
            EXPECT_EQ(fs.colour, c.fill_colour);
            EXPECT_EQ(fs.pattern, SOLID_FILL);
        }
    }
}

TEST_F(Glyphs, WholeRestAfterAGreenNoteLeavesGreen) {
    // The quarter note leaves GREEN as the line colour, and a whole rest changes only the fill, so
    // GREEN survives even though the bar itself is painted BLACK.
    draw_quarter_note(100, 100, GREEN, true);
    draw_whole_rest(150, 100, BLACK);
    EXPECT_EQ(get_colour(), GREEN);
    EXPECT_EQ(screen_pixel(150, 100), BLACK) << "the bar itself is in the rest's colour";
}

}  // namespace
