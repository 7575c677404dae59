// Toolkit widgets given shapes or values at the edges of what they can
// show: a scroll bar with no room for its thumb, a selector started outside
// its list, a list box whose face has no line height, a text field past the
// screen's right edge and a window opened with its corners reversed.
#include <gtest/gtest.h>

#include <string>

#include "ui/input_driver.h"
#include "ui/selector.h"
#include "ui/text_metrics.h"
#include "ui/textfield.h"
#include "support/widget_test_support.h"

using namespace widget_test;

namespace {

class ToolkitGuards : public ::testing::Test {
protected:
    void SetUp() override { fresh_toolkit(); }
};

// Two arrows of 23 and a thumb of 10 use a bar's whole 56 pixels.
constexpr int16_t NO_TRAVEL_LENGTH = 56;

TEST_F(ToolkitGuards, ThumbDraggedOnABarWithNoRoomToTravelKeepsTheValue) {
    constexpr int16_t X1 = 100, Y1 = 200, Y2 = 210, MID_Y = 205;
    for (int16_t length : {NO_TRAVEL_LENGTH, int16_t(NO_TRAVEL_LENGTH - 6)}) {
        SCOPED_TRACE(length);
        fresh_toolkit();
        const int16_t slot = scrollbar_free_slot();
        scrollbar_create(slot, X1, Y1, X1 + length, Y2, 10);
        scrollbar_record(slot).value = 5;
        scrollbar_draw(slot);
        const int16_t p = scrollbar_thumb_pos(scrollbar_record(slot), 5);
        script_hold_drag(BUTTON_LEFT, p + 3, MID_Y, 400, MID_Y, 3);
        int16_t px, py;
        take_left_press(px, py);
        scrollbar_click(slot, px, py);
        EXPECT_EQ(scrollbar_value(slot), 5);
    }
}

TEST_F(ToolkitGuards, SelectorStartedOutsideItsListShowsTheNearestEntry) {
    constexpr int16_t X = 300, Y = 200;
    const struct {
        int16_t initial, chosen;
    } cases[] = {{9, 6}, {7, 6}, {0, 1}, {-4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        fresh_toolkit();
        OptionSelector sel{};
        selector_create(sel, X, Y, CYAN, SMALL_FONT, 4, c.initial, "0;1;2;3;4;5", "");
        selector_draw(sel);
        // The box shows an entry, drawn inside it.
        EXPECT_GT(count_colour(sel.x + 1, sel.y + 1, sel.x + sel.width - 1, sel.y + 10, WHITE), 0);
        const Screen before = screen_copy();
        // Press on the box and let go without moving, then Enter: the entry
        // shown is chosen.
        script_press_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
        script_release(BUTTON_LEFT);
        script_wait(SLACK_POLLS);
        script_key(KEY_ENTER);
        script_wait(SLACK_POLLS);
        int16_t px, py;
        take_left_press(px, py);
        ASSERT_TRUE(selector_hit(sel));
        EXPECT_EQ(selector_pick(sel), c.chosen);
        EXPECT_EQ(screen_copy(), before);
        selector_free(sel);
    }
}

TEST_F(ToolkitGuards, ListBoxInAFaceWithoutLineHeightTakesClicksWithoutRows) {
    constexpr TextFace SERIF_FONT = TRIPLEX_FONT;
    constexpr int16_t SIZE_WITHOUT_METRICS = 9;
    ASSERT_EQ(line_height(SERIF_FONT, SIZE_WITHOUT_METRICS), 0);
    list_create(1, 100, 100, 300, 300, 3, SERIF_FONT, SIZE_WITHOUT_METRICS, WHITE, 12);
    for (int16_t i = 1; i <= 3; ++i) list_set_entry(1, i, "entry");
    list_draw(1);
    // Inside the text area, on its first line and further down.
    for (int16_t y : {100, 101, 150}) {
        script_click_at(150, y, BUTTON_LEFT);
        list_click(1);
        EXPECT_EQ(list_selected(1), 0);
    }
    list_free(1);
}

TEST_F(ToolkitGuards, TextFieldPastTheRightEdgeIsClippedThere) {
    constexpr int16_t X = 560, Y = 100, WIDTH = 200;  // 100 pixels past the edge
    TextField field{};
    create_text_field(field, X, Y, SMALL_FONT, 4, WHITE, WIDTH, "Hello World, and more");
    ASSERT_GT(field.right, get_max_x());
    draw_text_field(field);
    // Nothing at the screen's top-left, where an unclipped text lands.
    EXPECT_EQ(count_colour(0, 0, 200, Y - 2, WHITE), 0);
    // The text itself is drawn in the field.
    EXPECT_GT(count_colour(field.left, field.top + 1, get_max_x(), field.bottom - 1, WHITE), 0);
}

TEST_F(ToolkitGuards, WindowOpenedWithReversedCornersPutsTheScreenBack) {
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) g_framebuffer[y][x] = uint8_t((x / 7 + y / 5) & 15);
    const Screen before = screen_copy();
    const struct {
        int16_t x1, y1, x2, y2;
    } cases[] = {{300, 220, 100, 100}, {100, 220, 300, 100}, {300, 100, 100, 220}};
    for (const auto& c : cases) {
        open_window(c.x1, c.y1, c.x2, c.y2, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
        EXPECT_EQ(screen_pixel(200, 160), CYAN);
        close_window();
        EXPECT_EQ(screen_copy(), before) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

}  // namespace
