// Scroll bars: thumb geometry, clicks on track, arrows and thumb, dragging,
// and the fatal line for a bar that is too thin.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/widget_test_support.h"

using namespace widget_test;

namespace {

// The Playback Settings sliders: (230, 260 + 15k)-(410, 270 + 15k), 0..255.
constexpr int16_t SLIDER_X1 = 230, SLIDER_X2 = 410, SLIDER_Y1 = 260, SLIDER_Y2 = 270;
constexpr int16_t SLIDER_MAX = 255;
constexpr int16_t SLIDER_MID_Y = 265;
// A vertical bar as the list box makes it.
constexpr int16_t V_X1 = 304, V_Y1 = 180, V_X2 = 317, V_Y2 = 310;

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_toolkit(); }

    static int16_t make_slider(int16_t value = 0) {
        int16_t slot = scrollbar_free_slot();
        scrollbar_create(slot, SLIDER_X1, SLIDER_Y1, SLIDER_X2, SLIDER_Y2, SLIDER_MAX);
        scrollbar_record(slot).value = value;
        scrollbar_draw(slot);
        return slot;
    }

    // The raised thumb of a horizontal bar: white top and left, black right
    // and bottom, one pixel inside the bar.
    static void expect_raised_thumb(int16_t p) {
        EXPECT_EQ(screen_pixel(p + 5, SLIDER_Y1 + 1), WHITE) << "top at " << p;
        EXPECT_EQ(screen_pixel(p, SLIDER_MID_Y), WHITE) << "left at " << p;
        EXPECT_EQ(screen_pixel(p + 10, SLIDER_MID_Y), BLACK) << "right at " << p;
        EXPECT_EQ(screen_pixel(p + 5, SLIDER_Y2 - 1), BLACK) << "bottom at " << p;
        EXPECT_EQ(screen_pixel(p + 5, SLIDER_MID_Y), CYAN) << "inside at " << p;
    }
};

TEST_F(ScrollBarTest, SliderThumbSitsAfterFirstArrowAtZeroAndBeforeSecondAtMaximum) {
    int16_t slot = make_slider();
    EXPECT_EQ(scrollbar_thumb_pos(scrollbar_record(slot), 0), 253);
    EXPECT_EQ(scrollbar_thumb_pos(scrollbar_record(slot), SLIDER_MAX), 377);
    expect_raised_thumb(253);
    dump_png("scrollbar_slider_0");

    scrollbar_set_value(slot, SLIDER_MAX);
    EXPECT_EQ(scrollbar_value(slot), SLIDER_MAX);
    expect_raised_thumb(377);
    // The old thumb is gone: its top edge is track again.
    EXPECT_EQ(screen_pixel(258, SLIDER_Y1 + 1), CYAN);
    dump_png("scrollbar_slider_255");
}

TEST_F(ScrollBarTest, ArrowsAreEightPointPolygonsOfHeadAndShaft) {
    make_slider();
    // Left arrow, tip (231, 265), w = 10: head to x 241 reaching 5 up and
    // down, shaft to x 251 reaching 2.
    EXPECT_EQ(screen_pixel(232, SLIDER_MID_Y), WHITE);
    EXPECT_EQ(screen_pixel(240, SLIDER_MID_Y - 4), WHITE);
    EXPECT_EQ(screen_pixel(250, SLIDER_MID_Y - 2), WHITE);
    EXPECT_EQ(screen_pixel(250, SLIDER_MID_Y - 3), CYAN);
    EXPECT_EQ(screen_pixel(246, SLIDER_MID_Y + 3), CYAN);
    // Right arrow, mirrored about the bar's middle.
    EXPECT_EQ(screen_pixel(408, SLIDER_MID_Y), WHITE);
    EXPECT_EQ(screen_pixel(400, SLIDER_MID_Y + 4), WHITE);
    EXPECT_EQ(screen_pixel(390, SLIDER_MID_Y + 2), WHITE);
    EXPECT_EQ(screen_pixel(390, SLIDER_MID_Y + 3), CYAN);
    // Arrow button frames: white left edge, black right edge.
    EXPECT_EQ(screen_pixel(SLIDER_X1, SLIDER_MID_Y), WHITE);
    EXPECT_EQ(screen_pixel(SLIDER_X1 + 22, SLIDER_MID_Y), BLACK);
    EXPECT_EQ(screen_pixel(SLIDER_X2 - 22, SLIDER_MID_Y), WHITE);
    EXPECT_EQ(screen_pixel(SLIDER_X2, SLIDER_MID_Y), BLACK);

    // Up arrow of a vertical bar, tip (310, 180), w = 13: head 6 each side,
    // shaft 3 each side, 10 pixels each.
    int16_t v = scrollbar_free_slot();
    scrollbar_create(v, V_X1, V_Y1, V_X2, V_Y2, 20);
    scrollbar_draw(v);
    EXPECT_EQ(screen_pixel(310, V_Y1 + 2), WHITE);
    EXPECT_EQ(screen_pixel(305, V_Y1 + 9), WHITE);
    EXPECT_EQ(screen_pixel(312, V_Y1 + 18), WHITE);
    EXPECT_EQ(screen_pixel(315, V_Y1 + 18), CYAN);
    EXPECT_EQ(screen_pixel(308, V_Y2 - 18), WHITE);
    EXPECT_EQ(screen_pixel(305, V_Y2 - 18), CYAN);
    dump_png("scrollbar_arrows");
}

// A bar 156 long leaves 100 pixels for 200 values: half a pixel each, so
// odd values land on halves, which round away from zero.
TEST_F(ScrollBarTest, ThumbPositionRoundsHalvesAwayFromZero) {
    scrollbar_create(1, 100, 50, 256, 60, 200);
    const struct {
        int16_t value, thumb;
    } cases[] = {{0, 123}, {1, 124}, {2, 124}, {3, 125}, {5, 126}, {199, 223}, {200, 223}};
    for (const auto& c : cases) EXPECT_EQ(scrollbar_thumb_pos(scrollbar_record(1), c.value), c.thumb) << c.value;
}

struct ClickCase {
    const char* what;
    int16_t start;
    int16_t x;
    int16_t expected;
};

TEST_F(ScrollBarTest, ClickOnTrackOrArrowMovesTheValueOnce) {
    const ClickCase cases[] = {
        {"track right of the thumb adds 2", 0, 300, 2},
        {"right arrow adds 1", 0, 400, 1},
        {"track at 254 adds only 1", 254, 388, 255},
        {"track at the maximum does nothing", 255, 388, 255},
        {"right arrow at the maximum does nothing", 255, 405, 255},
        {"track left of the thumb takes 2", 100, 280, 98},
        {"track at 1 takes only 1", 1, 252, 0},
        {"left arrow takes 1", 5, 235, 4},
        {"left arrow at 0 does nothing", 0, 235, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        int16_t slot = make_slider(c.start);
        // As a dialog does it: the press, the bar under the pointer, the click.
        script_click_at(c.x, SLIDER_MID_Y, BUTTON_LEFT);
        int16_t px, py;
        take_left_press(px, py);
        ASSERT_EQ(scrollbar_at_pointer(), slot);
        scrollbar_click(scrollbar_at_pointer(), px, py);
        EXPECT_EQ(scrollbar_value(slot), c.expected);
        expect_raised_thumb(scrollbar_thumb_pos(scrollbar_record(slot), c.expected));
    }
}

TEST_F(ScrollBarTest, SetValueOutsideTheRangeIsIgnored) {
    int16_t slot = make_slider(40);
    Screen before = screen_copy();
    scrollbar_set_value(slot, 256);
    scrollbar_set_value(slot, -1);
    EXPECT_EQ(scrollbar_value(slot), 40);
    EXPECT_EQ(screen_copy(), before);
    scrollbar_set_value(slot, 0);
    EXPECT_EQ(scrollbar_value(slot), 0);
    expect_raised_thumb(253);
}

struct DragCase {
    const char* what;
    int16_t to_x;
    int16_t expected_value;
    int16_t expected_thumb;
};

TEST_F(ScrollBarTest, DraggingTheThumbFollowsThePointerAndStopsAtBothEnds) {
    const DragCase cases[] = {
        {"beyond the left end", 100, 0, 253},
        {"beyond the right end", 600, SLIDER_MAX, 377},
        {"into the middle", 300, 97, 300},  // (300 - 253) / (124 / 255) = 96.65
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        int16_t slot = make_slider(128);
        int16_t p = scrollbar_thumb_pos(scrollbar_record(slot), 128);
        script_hold_drag(BUTTON_LEFT, p + 3, SLIDER_MID_Y, c.to_x, SLIDER_MID_Y, 4);
        int16_t px, py;
        take_left_press(px, py);
        scrollbar_click(slot, px, py);
        EXPECT_EQ(scrollbar_value(slot), c.expected_value);
        EXPECT_EQ(scrollbar_thumb_pos(scrollbar_record(slot), c.expected_value), c.expected_thumb);
        expect_raised_thumb(c.expected_thumb);
        // The thumb is drawn once: no outline left behind at the start.
        if (c.expected_thumb != p) {
            EXPECT_EQ(screen_pixel(p + 5, SLIDER_Y1 + 1), CYAN);
        }
    }
}

TEST_F(ScrollBarTest, BarWithNothingToScrollIgnoresClicks) {
    for (int16_t maximum : {0, -3}) {
        SCOPED_TRACE(maximum);
        fresh_toolkit();
        int16_t slot = scrollbar_free_slot();
        scrollbar_create(slot, SLIDER_X1, SLIDER_Y1, SLIDER_X2, SLIDER_Y2, maximum);
        scrollbar_draw(slot);
        expect_raised_thumb(253);
        Screen before = screen_copy();
        for (int16_t x : {235, 300, 400}) scrollbar_click(slot, x, SLIDER_MID_Y);
        EXPECT_EQ(scrollbar_value(slot), 0);
        EXPECT_EQ(screen_copy(), before);
    }
}

TEST_F(ScrollBarTest, VerticalBarScrollsAlongItsHeight) {
    int16_t slot = scrollbar_free_slot();
    scrollbar_create(slot, V_X1, V_Y1, V_X2, V_Y2, 20);
    scrollbar_draw(slot);
    const ScrollBar& b = scrollbar_record(slot);
    // A white rectangle, not a raised frame.
    int16_t p = scrollbar_thumb_pos(b, 0);
    EXPECT_EQ(p, V_Y1 + 23);
    EXPECT_EQ(screen_pixel(V_X1 + 1, p), WHITE);
    EXPECT_EQ(screen_pixel(V_X2 - 1, p + 10), WHITE);

    scrollbar_click(slot, 310, V_Y2 - 5);  // down arrow
    EXPECT_EQ(scrollbar_value(slot), 1);
    scrollbar_click(slot, 310, 250);  // track below the thumb
    EXPECT_EQ(scrollbar_value(slot), 3);
    scrollbar_click(slot, 310, V_Y1 + 5);  // up arrow
    EXPECT_EQ(scrollbar_value(slot), 2);

    script_hold_drag(BUTTON_LEFT, 310, scrollbar_thumb_pos(b, 2) + 2, 310, 470, 3);
    int16_t px, py;
    take_left_press(px, py);
    scrollbar_click(slot, px, py);
    EXPECT_EQ(scrollbar_value(slot), 20);
    EXPECT_EQ(scrollbar_thumb_pos(b, 20), V_Y2 - 33);
    EXPECT_EQ(screen_pixel(V_X1 + 1, V_Y2 - 33), WHITE);
    dump_png("scrollbar_vertical");
}

struct ShapeCase {
    int16_t x1, y1, x2, y2;
    bool horizontal;
    int16_t thickness;
};

TEST_F(ScrollBarTest, ShapeDecidesOrientationAndCornersAreOrdered) {
    const ShapeCase cases[] = {
        {230, 260, 410, 270, true, 10},
        {410, 270, 230, 260, true, 10},
        {304, 180, 317, 310, false, 13},
        {317, 310, 304, 180, false, 13},
    };
    for (const ShapeCase& c : cases) {
        scrollbars_init();
        scrollbar_create(1, c.x1, c.y1, c.x2, c.y2, 10);
        const ScrollBar& b = scrollbar_record(1);
        EXPECT_EQ(b.horizontal, c.horizontal);
        EXPECT_EQ(b.thickness, c.thickness);
        EXPECT_LE(b.x1, b.x2);
        EXPECT_LE(b.y1, b.y2);
        EXPECT_EQ(b.value, 0);
    }
}

TEST_F(ScrollBarTest, BarThinnerThanFivePixelsEndsTheProgram) {
    scrollbar_create(1, 10, 10, 200, 15, 10);  // 5 is enough
    testing::internal::CaptureStdout();
    int code = -1;
    try {
        scrollbar_create(2, 10, 30, 200, 34, 10);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "SCROLL BAR ERROR:  THE SCROLL BAR MUST BE AT LEAST 5 UNITS WIDE\n");
}

TEST_F(ScrollBarTest, SlotsAreTakenLowestFirstAndHitTestsCoverWholeBars) {
    EXPECT_EQ(scrollbar_free_slot(), 1);
    scrollbar_create(1, 230, 260, 410, 270, 255);
    scrollbar_create(2, 230, 275, 410, 285, 255);
    EXPECT_EQ(scrollbar_free_slot(), 3);
    EXPECT_EQ(scrollbar_count(), 2);

    script_on_dry(ScriptDry::Idle);  // only the pointer is read
    script_move(SLIDER_X2, 285);  // corner of bar 2
    int16_t x, y;
    mouse_position(x, y);
    EXPECT_EQ(scrollbar_at_pointer(), 2);
    EXPECT_TRUE(scrollbar_any_at_pointer());
    script_move(SLIDER_X2 + 1, 285);
    mouse_position(x, y);
    EXPECT_EQ(scrollbar_at_pointer(), 0);
    EXPECT_FALSE(scrollbar_any_at_pointer());

    scrollbar_free(1);
    EXPECT_EQ(scrollbar_count(), 1);
    EXPECT_EQ(scrollbar_free_slot(), 1);
    script_move(SLIDER_X1, SLIDER_Y1);
    mouse_position(x, y);
    EXPECT_EQ(scrollbar_at_pointer(), 0);  // a freed bar is no longer hit
}

}  // namespace
