// The software rasterizer: lines, shapes, fills, exclusive-or, viewports,
// stored images and text placement, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_test_support.h"
#include "ui/graphics.h"
#include "ui/text_metrics.h"

namespace {

using screen_test::paint_background;
using screen_test::Screen;
using screen_test::snapshot;
using PixelSet = std::set<std::pair<int, int>>;

// Every screen pixel that is not black.
PixelSet lit_pixels() {
    // Reads g_framebuffer directly and treats any nonzero value as lit, which relies on cleared
    // pixels being 0, the same value get_pixel returns for black.
    PixelSet s;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (g_framebuffer[y][x]) s.insert({x, y});
    return s;
}

struct Box {
    int x1, y1, x2, y2;
};

// Returns the inclusive bounding box. For an empty set it returns {SCREEN_W, SCREEN_H, -1, -1},
// with x1 > x2, so later bound checks on it fail rather than pass.
Box bounds(const PixelSet& s) {
    Box b = {SCREEN_W, SCREEN_H, -1, -1};
    for (auto [x, y] : s) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
    }
    return b;
}

// Moves every point by (dx, dy). This compares justified text with its left-aligned copy.
PixelSet shifted(const PixelSet& s, int dx, int dy) {
    PixelSet out;
    for (auto [x, y] : s) out.insert({x + dx, y + dy});
    return out;
}

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test reopens the display, resets the settings and clears it, so viewports, write
        // modes and styles from other tests never leak in.
        graphics_open();
        graphics_reset_state();
        clear_device();
    }
};

// --- lines -------------------------------------------------------------------

struct LineCase {
    int x1, y1, x2, y2;
};

TEST_F(Graphics, LinesIncludeBothEndsAndFollowTheIdealLine) {
    // The cases cover horizontal lines in both directions, a vertical line, a 45° line, a short
    // shallow rise, a steep line, a long shallow one, a nearly vertical one, and a single point.
    const LineCase cases[] = {
        {10, 10, 20, 10}, {20, 30, 10, 30}, {5, 40, 5, 50}, {0, 0, 9, 9}, {30, 5, 37, 2},
        {50, 50, 41, 70}, {100, 100, 160, 121}, {200, 200, 199, 260}, {7, 7, 7, 7},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        clear_device();
        set_colour(WHITE);
        line(c.x1, c.y1, c.x2, c.y2);
        PixelSet lit = lit_pixels();
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        EXPECT_TRUE(lit.count({c.x2, c.y2}));
        // Example: {100, 100, 160, 121} gives dx = 60 and dy = 21, so exactly 61 lit pixels are
        // expected, one per x.
        int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
        // One pixel per step along the major axis, each within half a pixel
        // of the ideal line.
        EXPECT_EQ(static_cast<int>(lit.size()), std::max(dx, dy) + 1);
        for (auto [x, y] : lit) {
            // For x-major lines, y is measured against the ideal line at each x; for y-major lines
            // the roles swap. When the ideal falls exactly halfway, either rounding passes, and
            // the 1e-9 absorbs floating-point error. A single point skips both branches.
            if (dx >= dy && dx > 0) {
                double ideal = c.y1 + double(x - c.x1) * (c.y2 - c.y1) / (c.x2 - c.x1);
                EXPECT_LE(std::fabs(y - ideal), 0.5 + 1e-9) << x << "," << y;
            } else if (dy > 0) {
                double ideal = c.x1 + double(y - c.y1) * (c.x2 - c.x1) / (c.y2 - c.y1);
                EXPECT_LE(std::fabs(x - ideal), 0.5 + 1e-9) << x << "," << y;
            }
        }
        // The same pixels whichever end comes first.
        clear_device();
        // Drawing the line reversed must light the same set, so tie-breaking cannot depend on
        // which end comes first.
        line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(lit_pixels(), lit);
    }
}

TEST_F(Graphics, DiagonalLineIsExactlyTheDiagonal) {
    set_colour(LIGHTRED);
    // dx equals dy here (5 and 5), so the line must be exactly the six diagonal pixels.
    line(3, 4, 8, 9);
    PixelSet expected;
    for (int i = 0; i <= 5; ++i) expected.insert({3 + i, 4 + i});
    EXPECT_EQ(lit_pixels(), expected);
    EXPECT_EQ(get_pixel(5, 6), LIGHTRED);
}

TEST_F(Graphics, LineStylesRepeatTheirSixteenBitPatternFromTheFirstPoint) {
    const struct {
        int style;
        unsigned pattern;
    } cases[] = {{DOTTED_LINE, 0xCCCC}, {CENTER_LINE, 0xFC78}, {DASHED_LINE, 0xF8F8}, {USERBIT_LINE, 0xA5C3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.style);
        clear_device();
        set_line_style(c.style, c.pattern, NORM_WIDTH);
        line(40, 20, 0, 20);  // drawn leftwards: the pattern starts at x = 40
        for (int i = 0; i <= 40; ++i) {
            // Pixel i takes bit 15 - i % 16, starting from the most significant bit; at i = 16 it
            // wraps back to bit 15, so pixel 40 uses bit 7.
            bool on = (c.pattern >> (15 - i % 16)) & 1;
            EXPECT_EQ(get_pixel(40 - i, 20) != 0, on) << "pixel " << i;
        }
    }
}

TEST_F(Graphics, UnknownLineStyleOrThicknessLeavesTheOldSettings) {
    // For a predefined style the pattern argument is not stored; the getter later reports the
    // style's own pattern, 0xF8F8.
    set_line_style(DASHED_LINE, 0, THICK_WIDTH);
    // An unknown style (7) or thickness (2) rejects the whole call, so even the valid parts, such
    // as SOLID_LINE, are not applied.
    set_line_style(7, 0xFFFF, NORM_WIDTH);
    set_line_style(SOLID_LINE, 0xFFFF, 2);
    LineSettings s;
    get_line_settings(s);
    EXPECT_EQ(s.style, DASHED_LINE);
    EXPECT_EQ(s.pattern, 0xF8F8u);
    EXPECT_EQ(s.thickness, THICK_WIDTH);
}

TEST_F(Graphics, ThickLinesAreThreePixelsAcrossTheirMinorAxis) {
    set_line_style(SOLID_LINE, 0, THICK_WIDTH);
    line(10, 20, 30, 20);  // horizontal: rows 19..21
    line(50, 10, 50, 30);  // vertical: columns 49..51
    // The steep line is widened across x, not y: each of rows 100 to 112 must hold exactly three
    // lit pixels.
    line(100, 100, 104, 112);  // steep: widened sideways
    for (int x = 10; x <= 30; ++x)
        for (int y = 18; y <= 22; ++y) EXPECT_EQ(get_pixel(x, y) != 0, y >= 19 && y <= 21) << x << "," << y;
    for (int y = 10; y <= 30; ++y)
        for (int x = 48; x <= 52; ++x) EXPECT_EQ(get_pixel(x, y) != 0, x >= 49 && x <= 51) << x << "," << y;
    for (int y = 100; y <= 112; ++y) {
        int on = 0;
        for (int x = 95; x <= 110; ++x) on += get_pixel(x, y) != 0;
        EXPECT_EQ(on, 3) << "row " << y;
    }
    // The quarter-rest strokes go back to thin lines afterwards.
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    clear_device();
    line(10, 20, 30, 20);
    // Back at NORM_WIDTH, the line from x = 10 to x = 30 lights one row of 21 pixels.
    EXPECT_EQ(lit_pixels().size(), 21u);
}

// --- exclusive-or ----------------------------------------------------------------

TEST_F(Graphics, ExclusiveOrPrimitivesDrawnTwiceRestoreTheScreen) {
    // draw_poly takes a point count of 5 because the closing point is passed explicitly.
    const int poly[] = {300, 300, 340, 310, 330, 350, 290, 340, 300, 300};  // closed: first point repeated
    enum Shape { LINE, RECTANGLE, THIN_POLY, THICK_RECTANGLE, LINE_TO_PATH, DEGENERATE_RECTANGLE };
    for (int shape = LINE; shape <= DEGENERATE_RECTANGLE; ++shape) {
        SCOPED_TRACE(shape);
        // The reset between shapes clears the thick style and XOR mode set for the previous one.
        graphics_reset_state();
        // A painted background makes each XOR flip visible as a change of value, which a plain
        // black screen would hide for some colours.
        paint_background();
        Screen before = snapshot();
        set_write_mode(XOR_PUT);
        set_colour(WHITE);
        if (shape == THICK_RECTANGLE) set_line_style(SOLID_LINE, 0, THICK_WIDTH);
        // In XOR mode the second pass must undo the first exactly; a pixel written an even number
        // of times in one pass would cancel itself there.
        for (int pass = 0; pass < 2; ++pass) {
            switch (shape) {
                case LINE: line(10, 10, 200, 77); break;
                case RECTANGLE: rectangle(20, 30, 120, 90); break;
                case THIN_POLY: draw_poly(5, poly); break;
                case THICK_RECTANGLE: rectangle(150, 150, 260, 200); break;
                case LINE_TO_PATH:
                    move_to(400, 400);
                    line_to(450, 420);
                    line_to(430, 470);
                    break;
                case DEGENERATE_RECTANGLE: rectangle(500, 20, 500, 60); break;
            }
            if (pass == 0) {
                // Each pixel of the shape was flipped exactly once: corners
                // and shared vertices too.
                Screen mid = snapshot();
                int flipped = 0;
                for (size_t i = 0; i < mid.size(); ++i) {
                    if (mid[i] == before[i]) continue;
                    ++flipped;
                    EXPECT_EQ(mid[i], before[i] ^ WHITE);
                }
                // At least one pixel must change, so a shape that draws nothing cannot pass the
                // final restore check.
                EXPECT_GT(flipped, 0);
            }
        }
        EXPECT_TRUE(snapshot() == before);
    }
}

TEST_F(Graphics, ExclusiveOrRectangleFlipsEveryCorner) {
    paint_background();
    Screen before = snapshot();
    set_write_mode(XOR_PUT);
    set_colour(LIGHTRED);
    rectangle(40, 50, 90, 70);
    // Each corner belongs to two edges. It must differ from the background by exactly LIGHTRED,
    // which holds only if it was written an odd number of times, not twice.
    for (auto [x, y] : {std::pair{40, 50}, {90, 50}, {90, 70}, {40, 70}})
        EXPECT_EQ(g_framebuffer[y][x], before[y * SCREEN_W + x] ^ LIGHTRED) << x << "," << y;
}

// --- shapes and fills ---------------------------------------------------------------

TEST_F(Graphics, BarFillsItsCornersInclusiveWithoutOutline) {
    // The line colour is WHITE while the fill is BLUE, and every lit pixel must be BLUE, so a bar
    // draws no outline in the line colour.
    set_colour(WHITE);
    set_fill_style(SOLID_FILL, BLUE);
    set_write_mode(XOR_PUT);  // fills ignore the write mode
    bar(10, 20, 15, 23);
    PixelSet lit = lit_pixels();
    // Both corners are inclusive: 6 columns (10 to 15) by 4 rows (20 to 23) make 24 pixels.
    EXPECT_EQ(lit.size(), 6u * 4u);
    Box b = bounds(lit);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 15);
    EXPECT_EQ(b.y2, 23);
    for (auto [x, y] : lit) EXPECT_EQ(get_pixel(x, y), BLUE);
    // Corners given the other way round fill the same area.
    clear_device();
    bar(15, 23, 10, 20);
    EXPECT_EQ(lit_pixels(), lit);
}

TEST_F(Graphics, FillPatternsUseFillColourForSetBitsAndBackgroundForClearBits) {
    paint_background();
    // EMPTY_FILL paints the background colour, BLACK after the reset, over the painted background
    // instead of leaving it alone.
    set_fill_style(EMPTY_FILL, WHITE);
    bar(0, 0, 15, 15);
    for (int y = 0; y <= 15; ++y)
        for (int x = 0; x <= 15; ++x) EXPECT_EQ(get_pixel(x, y), BLACK);

    set_fill_style(LINE_FILL, YELLOW);  // two rows on, two rows off
    bar(16, 0, 31, 15);
    // LINE_FILL alternates two rows in the fill colour and two in the background colour, counted
    // from row 0.
    for (int y = 0; y <= 15; ++y) EXPECT_EQ(get_pixel(20, y), (y % 4) < 2 ? YELLOW : BLACK) << y;

    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    set_fill_pattern(checker, GREEN);
    FillSettings fs;
    get_fill_settings(fs);
    // Setting a user pattern switches the reported pattern to USER_FILL and stores the given
    // colour.
    EXPECT_EQ(fs.pattern, USER_FILL);
    EXPECT_EQ(fs.colour, GREEN);
    bar(32, 0, 47, 15);
    for (int y = 0; y <= 15; ++y)
        for (int x = 32; x <= 47; ++x) EXPECT_EQ(get_pixel(x, y), ((x + y) % 2 == 0) ? GREEN : BLACK);
}

TEST_F(Graphics, EllipseIsSymmetricAndReachesItsRadii) {
    const struct {
        int rx, ry;
    } cases[] = {{6, 3}, {6, 2}, {20, 11}, {2, 2}, {9, 0}, {0, 5}, {31, 30}};
    const int cx = 300, cy = 200;
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << "x" << c.ry);
        clear_device();
        set_colour(CYAN);
        ellipse(cx, cy, 0, 360, c.rx, c.ry);
        PixelSet lit = lit_pixels();
        Box b = bounds(lit);
        EXPECT_EQ(b.x1, cx - c.rx);
        EXPECT_EQ(b.x2, cx + c.rx);
        EXPECT_EQ(b.y1, cy - c.ry);
        EXPECT_EQ(b.y2, cy + c.ry);
        EXPECT_TRUE(lit.count({cx + c.rx, cy}) && lit.count({cx - c.rx, cy}));
        EXPECT_TRUE(lit.count({cx, cy + c.ry}) && lit.count({cx, cy - c.ry}));
        // Every lit pixel must have its mirror images across both the vertical and the horizontal
        // centre line.
        for (auto [x, y] : lit) {
            EXPECT_TRUE(lit.count({2 * cx - x, y})) << x << "," << y;
            EXPECT_TRUE(lit.count({x, 2 * cy - y})) << x << "," << y;
        }
        // With a radius of 0 or 1 the outline may cross the centre, so the hollow-centre check is
        // left out for those cases.
        if (c.rx > 1 && c.ry > 1) {
            EXPECT_EQ(get_pixel(cx, cy), BLACK);  // an outline only
        }
    }
}

TEST_F(Graphics, EllipseArcKeepsToItsAngles) {
    set_colour(WHITE);
    // Screen y grows downward, so the upper quarter is y ≤ 100; the 0° end is (120, 100) and the
    // 90° end is (100, 90).
    ellipse(100, 100, 0, 90, 20, 10);  // upper right quarter
    PixelSet lit = lit_pixels();
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 100);
        EXPECT_LE(y, 100);
    }
    EXPECT_TRUE(lit.count({120, 100}));
    EXPECT_TRUE(lit.count({100, 90}));
    // An arc across 0 degrees: 270 to 90 is the right half.
    clear_device();
    // A start angle above the end angle wraps through 0°. This arc includes the 90° and 270°
    // points, (100, 90) and (100, 110), but not the 180° point (80, 100).
    ellipse(100, 100, 270, 90, 20, 10);
    for (auto [x, y] : lit_pixels()) EXPECT_GE(x, 100);
    EXPECT_EQ(get_pixel(100, 110), WHITE);
    EXPECT_EQ(get_pixel(100, 90), WHITE);
    EXPECT_EQ(get_pixel(80, 100), BLACK);
}

TEST_F(Graphics, FilledEllipseIsFilledAndOutlined) {
    set_colour(RED);
    set_fill_style(SOLID_FILL, GREEN);
    // Radii 6 and 3 about (50, 60) give the bounds 44 to 56 by 57 to 63. The interior takes the
    // fill colour GREEN and the outline the line colour RED.
    fill_ellipse(50, 60, 6, 3);
    PixelSet lit = lit_pixels();
    Box b = bounds(lit);
    EXPECT_EQ(b.x1, 44);
    EXPECT_EQ(b.x2, 56);
    EXPECT_EQ(b.y1, 57);
    EXPECT_EQ(b.y2, 63);
    EXPECT_EQ(get_pixel(50, 60), GREEN);
    EXPECT_EQ(get_pixel(56, 60), RED);
    EXPECT_EQ(get_pixel(50, 57), RED);
    // No hole: every row is one unbroken run.
    for (int y = 57; y <= 63; ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 40; x <= 60; ++x)
            if (get_pixel(x, y)) {
                if (first < 0) first = x;
                last = x;
                ++count;
            }
        EXPECT_EQ(count, last - first + 1) << "row " << y;
    }
    // The same outline as the plain ellipse.
    PixelSet outline;
    // The RED pixels alone form the outline, which must match a plain ellipse with the same centre
    // and radii exactly.
    for (auto [x, y] : lit)
        if (get_pixel(x, y) == RED) outline.insert({x, y});
    clear_device();
    ellipse(50, 60, 0, 360, 6, 3);
    EXPECT_EQ(lit_pixels(), outline);
}

TEST_F(Graphics, FillPolyFillsTheInsideAndOutlinesIt) {
    set_colour(WHITE);
    set_fill_style(SOLID_FILL, BLUE);
    const int triangle[] = {100, 100, 140, 100, 100, 140};
    fill_poly(3, triangle);
    EXPECT_EQ(get_pixel(110, 110), BLUE);
    EXPECT_EQ(get_pixel(100, 100), WHITE);
    EXPECT_EQ(get_pixel(120, 100), WHITE);  // top edge
    // (120, 120) lies on x + y = 240, the edge from (140, 100) to (100, 140); (130, 130) lies
    // outside it.
    EXPECT_EQ(get_pixel(120, 120), WHITE);  // the closing diagonal
    EXPECT_EQ(get_pixel(130, 130), BLACK);  // beyond the diagonal
    Box b = bounds(lit_pixels());
    EXPECT_EQ(b.x1, 100);
    EXPECT_EQ(b.y1, 100);
    EXPECT_EQ(b.x2, 140);
    EXPECT_EQ(b.y2, 140);
    // Every row between the legs is filled without a gap.
    for (int y = 101; y < 139; ++y)
        for (int x = 101; x < 100 + (140 - y); ++x) ASSERT_NE(get_pixel(x, y), BLACK) << x << "," << y;
}

TEST_F(Graphics, FillPolyUsesTheEvenOddRule) {
    // A pentagram: its centre is crossed twice from outside and stays empty.
    const int star[] = {200, 100, 229, 190, 152, 134, 248, 134, 171, 190};
    set_colour(WHITE);
    set_fill_style(SOLID_FILL, GREEN);
    fill_poly(5, star);
    // The centre is enclosed by two windings, so under even-odd it counts as outside and stays
    // BLACK, while each point of the star is filled.
    EXPECT_EQ(get_pixel(200, 150), BLACK);
    EXPECT_EQ(get_pixel(200, 120), GREEN);  // a point of the star
    EXPECT_EQ(get_pixel(170, 140), GREEN);
}

// --- pixels and viewports ---------------------------------------------------------------

TEST_F(Graphics, PixelsOffTheScreenAreIgnoredAndReadAsBlack) {
    put_pixel(-1, 5, WHITE);
    put_pixel(SCREEN_W, 5, WHITE);
    put_pixel(5, SCREEN_H, WHITE);
    EXPECT_TRUE(lit_pixels().empty());
    // get_max_x and get_max_y report the last pixel's coordinates, SCREEN_W - 1 and SCREEN_H - 1.
    EXPECT_EQ(get_pixel(-3, -3), 0);
    put_pixel(SCREEN_W - 1, SCREEN_H - 1, YELLOW);
    EXPECT_EQ(get_pixel(get_max_x(), get_max_y()), YELLOW);
}

TEST_F(Graphics, EveryWriteMarksTheFramebufferDirty) {
    enum { PIXEL, LINE, BAR, ELLIPSE, TEXT, IMAGE, CLEAR };
    // The image is captured before the loop so the IMAGE case has a valid buffer to draw.
    std::vector<uint8_t> image(image_size(0, 0, 3, 3));
    get_image(0, 0, 3, 3, image.data());
    for (int op = PIXEL; op <= CLEAR; ++op) {
        // The flag is cleared before each operation, so each operation must set it on its own.
        g_framebuffer_dirty = false;
        switch (op) {
            case PIXEL: put_pixel(1, 1, WHITE); break;
            case LINE: line(0, 0, 5, 5); break;
            case BAR: bar(0, 0, 5, 5); break;
            case ELLIPSE: circle(50, 50, 5); break;
            case TEXT: out_text_xy(10, 10, "A"); break;
            case IMAGE: put_image(20, 20, image.data(), image.size(), PUT_COPY); break;
            case CLEAR: clear_viewport(); break;
        }
        EXPECT_TRUE(g_framebuffer_dirty) << op;
    }
}

TEST_F(Graphics, ViewportMovesTheOriginAndClipsWhenAsked) {
    set_colour(WHITE);
    set_viewport(100, 50, 199, 99, true);
    // Coordinates become relative to (100, 50), for reading as well as for writing.
    put_pixel(0, 0, WHITE);
    EXPECT_EQ(g_framebuffer[50][100], WHITE);
    EXPECT_EQ(get_pixel(0, 0), WHITE);
    // Local x from -20 to 150 maps to screen x 80 to 250 and is clipped to the viewport's columns
    // 100 to 199.
    line(-20, 10, 150, 10);  // runs out both sides
    PixelSet lit = lit_pixels();
    Box b = bounds(lit);
    EXPECT_EQ(b.x1, 100);
    EXPECT_EQ(b.x2, 199);
    set_fill_style(SOLID_FILL, RED);
    // Local (90, 40) to (120, 70) maps to screen (190, 90) to (220, 120); clipping leaves (199,
    // 99) as its last pixel.
    bar(90, 40, 120, 70);
    EXPECT_EQ(g_framebuffer[99][199], RED);
    EXPECT_EQ(g_framebuffer[100][199], BLACK);
    EXPECT_EQ(g_framebuffer[99][200], BLACK);

    // Without clipping the origin still moves, and only the screen clips.
    clear_device();
    set_viewport(600, 400, 639, 479, false);
    // Local x 0 to 100 maps to screen x 600 to 700; only the screen edge cuts it, leaving x 600 to
    // 639, which is 40 pixels.
    line(0, 0, 100, 0);
    EXPECT_EQ(g_framebuffer[400][639], WHITE);
    EXPECT_EQ(g_framebuffer[400][600], WHITE);
    EXPECT_EQ(lit_pixels().size(), 40u);
    ViewPort v;
    get_viewport(v);
    EXPECT_EQ(v.x1, 600);
    EXPECT_EQ(v.y2, 479);
    EXPECT_FALSE(v.clip);
}

TEST_F(Graphics, ClearViewportClearsOnlyTheViewport) {
    paint_background();
    Screen before = snapshot();
    set_bk_colour(BLUE);
    set_viewport(10, 20, 30, 40, true);
    // clear_viewport fills only the viewport with the background colour, BLUE, and leaves the
    // painted pixels around it as they were.
    clear_viewport();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            bool inside = x >= 10 && x <= 30 && y >= 20 && y <= 40;
            EXPECT_EQ(g_framebuffer[y][x], inside ? uint8_t{BLUE} : before[y * SCREEN_W + x]);
        }
    // clear_device resets the viewport to the full screen and fills it with the current background
    // colour, so the BLUE background remains in effect.
    clear_device();
    ViewPort v;
    get_viewport(v);
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.x2, SCREEN_W - 1);
    EXPECT_EQ(g_framebuffer[470][630], BLUE);
}

// --- stored images ------------------------------------------------------------------------

TEST_F(Graphics, ImageRoundTripsAndCanBePutElsewhere) {
    paint_background();
    Screen before = snapshot();
    const int x1 = 13, y1 = 21, x2 = 57, y2 = 40;
    unsigned size = image_size(x1, y1, x2, y2);
    // The image is a 4-byte header plus one byte per pixel: (57 - 13 + 1) × (40 - 21 + 1) = 45 ×
    // 20 = 900 bytes, plus the header.
    ASSERT_EQ(size, 4u + 45u * 20u);
    std::vector<uint8_t> image(size);
    get_image(x1, y1, x2, y2, image.data());
    // The header stores width - 1 and height - 1, low byte first: 44 and 19.
    EXPECT_EQ(image[0] | (image[1] << 8), 44);
    EXPECT_EQ(image[2] | (image[3] << 8), 19);

    clear_device();
    put_image(x1, y1, image.data(), image.size(), PUT_COPY);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) EXPECT_EQ(g_framebuffer[y][x], before[y * SCREEN_W + x]);
    Box b = bounds(lit_pixels());
    EXPECT_GE(b.x1, x1);
    EXPECT_LE(b.x2, x2);
    EXPECT_GE(b.y1, y1);
    EXPECT_LE(b.y2, y2);

    // At another place, inside a viewport: viewport-relative and clipped.
    clear_device();
    // Local (5, 2) maps to screen (305, 302). The viewport ends at x 320 and y 310, so only the
    // image's top-left 16 × 9 pixels show, and every other scanned pixel stays 0.
    set_viewport(300, 300, 320, 310, true);
    put_image(5, 2, image.data(), image.size(), PUT_COPY);
    for (int y = 300; y <= 320; ++y)
        for (int x = 295; x <= 330; ++x) {
            bool inside = x >= 305 && x <= 320 && y >= 302 && y <= 310;
            // Each visible screen pixel maps back to the source pixel at the same offset from the
            // image's top-left corner, inside the snapshot.
            uint8_t want = inside ? before[(y1 + y - 302) * SCREEN_W + (x1 + x - 305)] : 0;
            EXPECT_EQ(g_framebuffer[y][x], want) << x << "," << y;
        }
}

TEST_F(Graphics, PutImageNeverReadsPastItsBuffer) {
    // Headers that claim more pixels than the buffer holds draw nothing.
    struct Case {
        int w1, h1;   // header: width - 1, height - 1
        size_t bytes; // what the buffer really holds
        bool drawn;
    };
    // An 8 × 8 image needs 64 pixel bytes after the header. One byte short is refused, a header
    // claiming 65536 × 65536 is refused without a size wrap, and a buffer shorter than the header
    // itself is refused.
    const Case cases[] = {
        {7, 7, 4 + 64, true},
        {7, 7, 4 + 63, false},
        {0xFFFF, 0xFFFF, 4 + 64, false},
        {7, 7, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w1 << "x" << c.h1 << " in " << c.bytes);
        clear_device();
        // Sized exactly, so a read past the end shows under the sanitizer.
        std::vector<uint8_t> image(c.bytes, WHITE);
        // The header is written only when the buffer can hold it; the 3-byte case keeps its WHITE
        // filler.
        if (c.bytes >= 4) {
            image[0] = uint8_t(c.w1 & 0xFF);
            image[1] = uint8_t(c.w1 >> 8);
            image[2] = uint8_t(c.h1 & 0xFF);
            image[3] = uint8_t(c.h1 >> 8);
        }
        EXPECT_EQ(image_fits(image.data(), image.size()), c.drawn);
        put_image(10, 10, image.data(), image.size(), PUT_COPY);
        // The first pixel is WHITE only if the image was drawn; otherwise the cleared screen still
        // reads 0.
        EXPECT_EQ(g_framebuffer[10][10], c.drawn ? WHITE : 0);
    }
}

TEST_F(Graphics, PutImageOperations) {
    paint_background();
    std::vector<uint8_t> image(image_size(0, 0, 7, 7));
    get_image(0, 0, 7, 7, image.data());
    // Each operation combines the source with a freshly painted background. PUT_NOT ignores the
    // destination and writes the inverted source kept to its low 4 bits.
    for (int op : {PUT_COPY, PUT_XOR, PUT_OR, PUT_AND, PUT_NOT}) {
        SCOPED_TRACE(op);
        paint_background();
        set_viewport(0, 0, SCREEN_W - 1, SCREEN_H - 1, true);
        Screen before = snapshot();
        put_image(100, 100, image.data(), image.size(), op);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t s = image[4 + y * 8 + x], d = before[(100 + y) * SCREEN_W + 100 + x], want = 0;
                switch (op) {
                    case PUT_COPY: want = s; break;
                    case PUT_XOR: want = s ^ d; break;
                    case PUT_OR: want = s | d; break;
                    case PUT_AND: want = s & d; break;
                    case PUT_NOT: want = ~s & 15; break;
                }
                EXPECT_EQ(g_framebuffer[100 + y][100 + x], want);
            }
    }
}

// --- text ----------------------------------------------------------------------------------------

TEST_F(Graphics, TextSettingsReadBackAndBadValuesAreIgnored) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    TextSettings t;
    get_text_settings(t);
    EXPECT_EQ(t.font, SMALL_FONT);
    EXPECT_EQ(t.direction, HORIZ_DIR);
    EXPECT_EQ(t.size, 4);
    EXPECT_EQ(t.horiz, CENTER_TEXT);
    EXPECT_EQ(t.vert, VCENTER_TEXT);

    // The invalid font and direction are ignored, while size 30 is clamped to 10. The invalid
    // justifications are ignored, so the earlier CENTER_TEXT and VCENTER_TEXT values remain.
    set_text_style(TextFace(9), 5, 30);
    set_text_justify(HJustify(7), VJustify(-1));
    get_text_settings(t);
    EXPECT_EQ(t.font, SMALL_FONT);
    EXPECT_EQ(t.direction, HORIZ_DIR);
    EXPECT_EQ(t.size, 10);
    EXPECT_EQ(t.horiz, CENTER_TEXT);
    EXPECT_EQ(t.vert, VCENTER_TEXT);

    // A reset brings back the default face at size 1, left- and top-justified.
    graphics_reset_state();
    get_text_settings(t);
    EXPECT_EQ(t.font, DEFAULT_FONT);
    EXPECT_EQ(t.size, 1);
    EXPECT_EQ(t.horiz, LEFT_TEXT);
    EXPECT_EQ(t.vert, TOP_TEXT);
}

TEST_F(Graphics, TextWidthIsTheSumOfAdvancesAndDrawingAdvancesByThem) {
    const std::string text = "Mixing Speed: 22 kHz (gjpqy) W|i";
    for (TextFace face : {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT})
        for (int size = 1; size <= 10; ++size) {
            SCOPED_TRACE(testing::Message() << "face " << static_cast<int>(face) << " size " << size);
            set_text_style(face, HORIZ_DIR, size);
            int sum = 0;
            for (unsigned char ch : text) sum += char_advance(face, size, ch);
            EXPECT_EQ(text_width(text), sum);
            EXPECT_EQ(text_width(""), 0);
            // Drawn in two pieces, the text lands exactly where it does whole.
            clear_device();
            out_text_xy(5, 100, text);
            PixelSet whole = lit_pixels();
            clear_device();
            // The split after 11 characters puts the second half at the head's measured width.
            // Matching pixels mean that a character's look and place depend on nothing but the
            // advances before it.
            std::string head = text.substr(0, 11), tail = text.substr(11);
            out_text_xy(5, 100, head);
            out_text_xy(5 + text_width(head), 100, tail);
            EXPECT_EQ(lit_pixels(), whole);
        }
    // At size 3, 'W' advances 24, three times 8. Character 200, outside ASCII, advances like a
    // space.
    EXPECT_EQ(char_advance(DEFAULT_FONT, 3, 'W'), 24);
    EXPECT_EQ(char_advance(SMALL_FONT, 4, 200), char_advance(SMALL_FONT, 4, ' '));
}

// UTF-8 text (a file or sample name) is drawn and measured with one
// stand-in letter per character, as its plain-ASCII twin, never as blanks
// byte by byte.
TEST_F(Graphics, Utf8TextIsDrawnWithItsStandInLetters) {
    const struct {
        const char* utf8;
        const char* ascii;
    } cases[] = {
        {"caf\xC3\xA9.mod", "cafe.mod"},
        {"\xC3\x91" "and\xC3\xBA", "Nandu"},
        {"\xE2\x99\xAA tune", "? tune"},
    };
    // Every UTF-8 name must measure and draw exactly as its paired ASCII string, in each face.
    for (TextFace face : {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "face " << static_cast<int>(face) << " " << c.ascii);
            set_text_style(face, HORIZ_DIR, face == SMALL_FONT ? 4 : 1);
            EXPECT_EQ(text_width(c.utf8), text_width(c.ascii));
            clear_device();
            out_text_xy(5, 100, c.ascii);
            const PixelSet twin = lit_pixels();
            clear_device();
            out_text_xy(5, 100, c.utf8);
            EXPECT_EQ(lit_pixels(), twin);
        }
}

TEST_F(Graphics, HorizontalJustificationShiftsByTheTextWidth) {
    const std::string text = "Continue";
    for (TextFace face : {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT}) {
        SCOPED_TRACE(static_cast<int>(face));
        set_text_style(face, HORIZ_DIR, face == SMALL_FONT ? 4 : 1);
        // Centring shifts the text left by w / 2, using integer division, so an odd width rounds
        // down; right justification shifts it by the whole width.
        int w = text_width(text);
        set_text_justify(LEFT_TEXT, TOP_TEXT);
        clear_device();
        out_text_xy(200, 100, text);
        PixelSet left = lit_pixels();
        ASSERT_FALSE(left.empty());
        set_text_justify(CENTER_TEXT, TOP_TEXT);
        clear_device();
        out_text_xy(200, 100, text);
        EXPECT_EQ(lit_pixels(), shifted(left, -(w / 2), 0));
        set_text_justify(RIGHT_TEXT, TOP_TEXT);
        clear_device();
        out_text_xy(200, 100, text);
        EXPECT_EQ(lit_pixels(), shifted(left, -w, 0));
    }
}

TEST_F(Graphics, VerticalJustification) {
    for (TextFace face : {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT}) {
        SCOPED_TRACE(static_cast<int>(face));
        int size = face == SMALL_FONT ? 4 : 1;
        set_text_style(face, HORIZ_DIR, size);
        // The height of "H" sets the cell: bottom justification at y + h - 1 must reproduce the
        // top-justified pixels at y exactly.
        int h = text_height("H");
        set_text_justify(LEFT_TEXT, TOP_TEXT);
        clear_device();
        out_text_xy(100, 200, "HE");
        PixelSet top = lit_pixels();
        // Bottom: the cell's last row is y.
        set_text_justify(LEFT_TEXT, BOTTOM_TEXT);
        clear_device();
        out_text_xy(100, 200 + h - 1, "HE");
        EXPECT_EQ(lit_pixels(), top);
        // Centre: the capitals are centred on y.
        set_text_justify(LEFT_TEXT, VCENTER_TEXT);
        clear_device();
        out_text_xy(100, 200, "HE");
        Box b = bounds(lit_pixels());
        // The ink's top and bottom rows must be centred on y to within one pixel, checked on their
        // sum so that no rounding occurs.
        EXPECT_LE(std::abs((b.y1 + b.y2) - 2 * 200), 1) << b.y1 << ".." << b.y2;
    }
}

TEST_F(Graphics, SmallFaceAtSizeFourFitsItsLine) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    // At size 4 a line is 10 pixels high and the face's line offset is 0, so the rows below are
    // measured directly from the given y.
    EXPECT_EQ(text_height("Ag"), 10);
    ASSERT_EQ(line_offset(SMALL_FONT, 4), 0);
    // Capitals start two rows below the wanted top, clear of a frame or a
    // highlight edge drawn on that row, and are 7 pixels tall.
    out_text_xy(50, 100, "HEMT");
    Box caps = bounds(lit_pixels());
    EXPECT_EQ(caps.y1, 102);
    EXPECT_EQ(caps.y2, 108);
    // Lines 10 pixels apart: every character keeps within rows 2..10, so a
    // descender reaches at most the next line's top row, never its letters
    // (row 12); only the tall brackets, bars and the dollar sign reach up to
    // row 1, and nothing touches row 0.
    for (int ch = 33; ch <= 126; ++ch) {
        // Only these nine characters may rise to row 101; all the others start at row 102, and
        // none may go below row 110.
        const bool tall = std::string("()[]{}|/$").find(static_cast<char>(ch)) != std::string::npos;
        clear_device();
        out_text_xy(50, 100, std::string(1, static_cast<char>(ch)));
        Box b = bounds(lit_pixels());
        EXPECT_GE(b.y1, tall ? 101 : 102) << static_cast<char>(ch);
        EXPECT_LE(b.y2, 110) << static_cast<char>(ch);
    }
    // The list box's rows are only 8 pixels apart: an underscore in a file
    // name keeps off the next row's letters (row 10).
    clear_device();
    out_text_xy(50, 100, "_");
    // The underscore's lowest row is at most 109, which stays clear of row 110, where the next
    // list row's letters begin.
    EXPECT_LE(bounds(lit_pixels()).y2, 109);
}

// Widgets draw face 2 at wanted_top - line_offset; its letters then start two
// rows below the wanted top from size 4 on, one row at the tiny sizes 1-3.
// Centred text keeps its capitals centred on y at every size.
TEST_F(Graphics, SmallFaceLettersStartBelowTheWantedTop) {
    for (int size = 1; size <= 9; ++size) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        set_text_style(SMALL_FONT, HORIZ_DIR, size);
        set_text_justify(LEFT_TEXT, TOP_TEXT);
        clear_device();
        // Drawing at the wanted top minus the line offset is how widgets place text, so this
        // checks the offset itself at each size.
        out_text_xy(50, 100 - line_offset(SMALL_FONT, size), "HEMT");
        EXPECT_EQ(bounds(lit_pixels()).y1, size >= 4 ? 102 : 101);
        set_text_justify(LEFT_TEXT, VCENTER_TEXT);
        clear_device();
        out_text_xy(50, 100, "HEMT");
        Box b = bounds(lit_pixels());
        EXPECT_LE(std::abs((b.y1 + b.y2) - 2 * 100), 1) << b.y1 << ".." << b.y2;
    }
}

TEST_F(Graphics, NeighbouringCharactersNeverTouch) {
    // The last column of every advance stays clear.
    for (TextFace face : {TRIPLEX_FONT, SMALL_FONT})
        for (int size : {1, 4, 5, 6}) {
            set_text_style(face, HORIZ_DIR, size);
            // For each face, size and printable character, the ink must stay within x to x +
            // advance - 2, leaving the advance's last column empty. Characters that draw nothing
            // are skipped.
            for (int ch = 33; ch <= 126; ++ch) {
                clear_device();
                out_text_xy(100, 100, std::string(1, static_cast<char>(ch)));
                PixelSet lit = lit_pixels();
                if (lit.empty()) continue;
                Box b = bounds(lit);
                EXPECT_GE(b.x1, 100) << "face " << static_cast<int>(face) << " size " << size << " '" << static_cast<char>(ch) << "'";
                EXPECT_LT(b.x2, 100 + char_advance(face, size, static_cast<unsigned char>(ch)) - 1)
                    << "face " << static_cast<int>(face) << " size " << size << " '" << static_cast<char>(ch) << "'";
            }
        }
}

TEST_F(Graphics, SerifFaceLettersStartAtTheLineOffset) {
    set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    out_text_xy(50, 100, "HOT KEYS");
    Box b = bounds(lit_pixels());
    // The first ink row sits exactly line_offset rows below the given top; the bottom of the
    // capitals must fall 12 to 16 rows from the top.
    EXPECT_EQ(b.y1, 100 + line_offset(TRIPLEX_FONT, 1));
    // About 16 pixels from the cell's top to the bottom of the capitals.
    EXPECT_GE(b.y2 - 100 + 1, 12);
    EXPECT_LE(b.y2 - 100 + 1, 16);
}

TEST_F(Graphics, BitmapFaceScalesEachPixel) {
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 1);
    out_text_xy(10, 10, "A");
    PixelSet one = lit_pixels();
    ASSERT_FALSE(one.empty());
    Box b1 = bounds(one);
    // At size 1 the glyph lies within an 8 × 8 cell starting at (10, 10).
    EXPECT_GE(b1.x1, 10);
    EXPECT_LE(b1.x2, 17);
    EXPECT_GE(b1.y1, 10);
    EXPECT_LE(b1.y2, 17);
    clear_device();
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 3);
    out_text_xy(10, 10, "A");
    PixelSet expected;
    // Each pixel of the size-1 glyph becomes a 3 × 3 block, measured from the text origin. The
    // size-3 cell is therefore 24 pixels high, and two characters are 48 pixels wide.
    for (auto [x, y] : one)
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) expected.insert({10 + (x - 10) * 3 + dx, 10 + (y - 10) * 3 + dy});
    EXPECT_EQ(lit_pixels(), expected);
    EXPECT_EQ(text_height("A"), 24);
    EXPECT_EQ(text_width("AB"), 48);
}

TEST_F(Graphics, EveryPrintableBitmapCharacterButSpaceHasInk) {
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 1);
    std::set<PixelSet> shapes;
    for (int ch = 32; ch <= 126; ++ch) {
        clear_device();
        out_text_xy(0, 0, std::string(1, static_cast<char>(ch)));
        PixelSet lit = lit_pixels();
        EXPECT_EQ(lit.empty(), ch == ' ') << ch;
        shapes.insert(lit);
    }
    // The loop covers characters 32 to 126, 95 in all. Only the space may be blank, and a set of
    // 95 distinct shapes means no two glyphs look alike.
    EXPECT_EQ(shapes.size(), 95u);  // no two characters look alike
}

TEST_F(Graphics, VerticalTextIsTheHorizontalTextTurned) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    out_text_xy(300, 200, "Track");
    PixelSet flat = lit_pixels();
    clear_device();
    set_text_style(SMALL_FONT, VERT_DIR, 4);
    out_text_xy(300, 200, "Track");
    PixelSet turned;
    // Each pixel is turned a quarter turn about the start point, so text that ran rightward now
    // runs upward: a pixel 10 right of (300, 200) lands 10 above it.
    for (auto [x, y] : flat) turned.insert({300 + (y - 200), 200 - (x - 300)});
    EXPECT_EQ(lit_pixels(), turned);
}

TEST_F(Graphics, TextIsClippedByTheViewport) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    set_viewport(100, 100, 130, 130, true);
    // Local (0, 0) is screen (100, 100), and the text is cut at the viewport's right edge, x 130.
    out_text_xy(0, 0, "A long line that does not fit");
    Box b = bounds(lit_pixels());
    EXPECT_GE(b.x1, 100);
    EXPECT_LE(b.x2, 130);
}

TEST_F(Graphics, OpenAndCloseAreHarmlessToRepeat) {
    // SetUp has already opened the display, so opening again must still return 0. Closing twice
    // must leave it closed, and the message for code -2 is nonempty and differs from the one for
    // code 0.
    EXPECT_EQ(graphics_open(), 0);
    EXPECT_TRUE(graphics_is_open());
    graphics_close();
    graphics_close();
    EXPECT_FALSE(graphics_is_open());
    EXPECT_STRNE(graph_error_text(-2), "");
    EXPECT_STRNE(graph_error_text(-2), graph_error_text(0));
}

}  // namespace
