// List box: geometry, drawing, choosing a row, scrolling, sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ui/listbox.h"
#include "support/widget_test_support.h"
#include "ui/ui_context.h"

using namespace widget_test;

namespace {

// Every list here uses this face and size, so every row is R pixels high.
constexpr TextFace FONT = SMALL_FONT;
constexpr int16_t SIZE = 4;
constexpr int16_t R = 8;  // line height of the small face at size 4
// The sample list and the file list of the two dialogs.
constexpr int16_t S_X1 = 225, S_Y1 = 145, S_X2 = 425, S_Y2 = 335;
// The file list is 312 - 179 = 133 pixels high, the same height as the five-entry case of the
// geometry test.
constexpr int16_t F_X1 = 196, F_Y1 = 179, F_X2 = 318, F_Y2 = 312;

// Each test starts a fresh toolkit and works on list 1; TearDown frees it even when a test stops
// early, and freeing a missing list does nothing, as the last test shows.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_toolkit(); }
    void TearDown() override { list_free(1); }

    // Entries are set from 1 and named "1 Sample", "2 Sample" and so on.
    static void make_list(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int count) {
        list_create(1, x1, y1, x2, y2, int16_t(count), FONT, SIZE, WHITE, 21);
        for (int i = 1; i <= count; ++i) list_set_entry(1, int16_t(i), std::to_string(i) + " Sample");
    }
    static void make_sample_list() {
        make_list(S_X1, S_Y1, S_X2, S_Y2, 30);
        list_draw(1);
    }
    // Middle of a screen row: one pixel past the top frame, R pixels per row, then half a row;
    // with y1 at 145, row 3 is at 145 + 1 + 24 + 4 = 174.
    static int16_t row_y(int row) { return g_ui.listbox.y1 + 1 + row * R + 4; }
    // A column of the text area that no short entry reaches.
    static int16_t blank_x() { return g_ui.listbox.x2 - 17; }
    // A highlighted row fills this blank column white; an unhighlighted one leaves it black.
    static bool row_highlighted(int row) { return screen_pixel(blank_x(), row_y(row)) == WHITE; }
    // Inside the 13-pixel bar, whose left edge is at x2 - 14.
    static int16_t down_arrow_x() { return g_ui.listbox.x2 - 7; }
};

struct GeometryCase {
    const char* what;
    int16_t y2;
    int count;
    int16_t rows, selectable, scroll_max;
};

TEST_F(ListBoxTest, RowsSelectableRowsAndScrollRangeFollowTheHeight) {
    // The sample list's 190 pixels hold 23 rows, all selectable, and its 30 entries scroll by 30 -
    // 23 = 7; with 5 entries and 16 rows the range is negative, -11.
    const GeometryCase cases[] = {
        {"sample list", S_Y2, 30, 23, 23, 7},
        {"file list, 5 entries", int16_t(S_Y1 + 133), 5, 16, 16, -11},
        {"last row one pixel short", int16_t(S_Y1 + 129), 20, 16, 15, 4},
        {"rows fill the height", int16_t(S_Y1 + 128), 20, 16, 15, 5},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        make_list(S_X1, S_Y1, S_X2, c.y2, c.count);
        EXPECT_EQ(list_rows(g_ui.listbox), c.rows);
        EXPECT_EQ(list_selectable(g_ui.listbox), c.selectable);
        // The selectable area ends at y1 plus its rows: 145 + 23 * 8 = 329 for the sample list.
        EXPECT_EQ(list_bottom(g_ui.listbox), S_Y1 + c.selectable * R);
        EXPECT_EQ(list_scroll_max(g_ui.listbox), c.scroll_max);
        // Slot 1 is reused by the next case.
        list_free(1);
    }
}

TEST_F(ListBoxTest, DrawingHighlightsAndSelectsTheFirstEntry) {
    make_sample_list();
    EXPECT_EQ(g_ui.listbox.highlighted, 0);
    EXPECT_EQ(list_selected(1), 0);
    // Drawing alone, with no click, chooses entry 0 and paints its row.
    EXPECT_TRUE(row_highlighted(0));
    EXPECT_FALSE(row_highlighted(1));
    // The bar: a vertical bar 13 thick at the right edge, scrolling 0..7.
    const ScrollBar& bar = scrollbar_record(g_ui.listbox.bar);
    EXPECT_EQ(g_ui.listbox.bar, 1);
    EXPECT_FALSE(bar.horizontal);
    // The bar's left edge is 425 - 14 = 411, and its maximum matches the scroll range of 7.
    EXPECT_EQ(bar.x1, S_X2 - 14);
    EXPECT_EQ(bar.thickness, 13);
    EXPECT_EQ(bar.maximum, 7);
    // White frame, black text area with white text.
    EXPECT_EQ(screen_pixel(S_X1, S_Y1 + 50), WHITE);
    EXPECT_EQ(screen_pixel(S_X2 - 15, S_Y1 + 50), WHITE);
    EXPECT_EQ(screen_pixel(blank_x(), row_y(5)), BLACK);
    // Row 3 shows "4 Sample", whose text puts more than five white pixels near the left of the
    // text area.
    EXPECT_GT(count_colour(S_X1 + 1, row_y(3) - 4, S_X1 + 60, row_y(3) + 4, WHITE), 5);
    dump_png("listbox_samples");
}

TEST_F(ListBoxTest, LongEntryIsStoredWholeAndClippedOnScreen) {
    const std::string long_name = "a_very_long_file_name_that_does_not_fit_the_box.module";
    // First a reference drawing with short names, whose columns x2 - 15 to x2 are kept.
    make_list(F_X1, F_Y1, F_X2, F_Y2, 3);
    list_draw(1);
    std::vector<int> bar_column;
    for (int y = F_Y1; y <= F_Y2; ++y)
        for (int x = F_X2 - 15; x <= F_X2; ++x) bar_column.push_back(screen_pixel(x, y));

    // A fresh toolkit so the second drawing starts as the first did.
    fresh_toolkit();
    make_list(F_X1, F_Y1, F_X2, F_Y2, 3);
    list_set_entry(1, 2, long_name);
    list_draw(1);
    // Entry 2 is entries[1]: list_set_entry counts from 1, the vector from 0; the name is kept at
    // full length.
    EXPECT_EQ(g_ui.listbox.entries[1], long_name);
    std::vector<int> after;
    for (int y = F_Y1; y <= F_Y2; ++y)
        for (int x = F_X2 - 15; x <= F_X2; ++x) after.push_back(screen_pixel(x, y));
    // The long name leaves the bar's columns exactly as the short names did.
    EXPECT_EQ(after, bar_column);
    // The text runs up to the clip edge.
    EXPECT_GT(count_colour(F_X2 - 40, row_y(1) - 4, F_X2 - 16, row_y(1) + 4, WHITE), 0);
    dump_png("listbox_long_name");
}

TEST_F(ListBoxTest, SlidingFromRowThreeToFiveSelectsTopPlusFive) {
    make_sample_list();
    // One click on the down arrow scrolls a single row: top becomes 1, and so does the bar's
    // value.
    script_click_at(down_arrow_x(), S_Y2 - 5, BUTTON_LEFT);
    list_click(1);
    ASSERT_EQ(g_ui.listbox.top, 1);
    EXPECT_EQ(scrollbar_record(g_ui.listbox.bar).value, 1);

    // A press on row 3 dragged to row 5: the row under the release wins, and the chosen entry is
    // top plus row, 1 + 5 = 6.
    script_hold_drag(BUTTON_LEFT, S_X1 + 30, row_y(3), S_X1 + 30, row_y(5), 2);
    list_click(1);
    EXPECT_EQ(g_ui.listbox.highlighted, 5);
    EXPECT_EQ(list_selected(1), 1 + 5);
    EXPECT_TRUE(row_highlighted(5));
    EXPECT_FALSE(row_highlighted(3));
    EXPECT_FALSE(row_highlighted(4));
    dump_png("listbox_row5");
}

TEST_F(ListBoxTest, HoldingAboveScrollsUpToTheTopAndDropsTheHighlight) {
    make_sample_list();
    // Three arrow clicks give top 3; a click on row 2 then chooses entry 3 + 2 = 5.
    for (int i = 0; i < 3; ++i) {
        script_click_at(down_arrow_x(), S_Y2 - 5, BUTTON_LEFT);
        list_click(1);
    }
    ASSERT_EQ(g_ui.listbox.top, 3);
    script_click_at(S_X1 + 30, row_y(2), BUTTON_LEFT);
    list_click(1);
    ASSERT_EQ(list_selected(1), 5);

    // Pressed on a row, then held 20 pixels above the box: the list scrolls up while held and
    // stops at 0.
    script_press_at(S_X1 + 30, row_y(0), BUTTON_LEFT);
    script_move(S_X1 + 30, S_Y1 - 20);
    script_wait(40);
    script_release(BUTTON_LEFT);
    script_wait(SLACK_POLLS);
    list_click(1);
    EXPECT_EQ(g_ui.listbox.top, 0);
    EXPECT_EQ(scrollbar_record(g_ui.listbox.bar).value, 0);
    // -1 means no row is highlighted after scrolling away.
    EXPECT_EQ(g_ui.listbox.highlighted, -1);
    for (int row = 0; row < 23; ++row) EXPECT_FALSE(row_highlighted(row)) << row;
    // No row is chosen by this click: the earlier choice stands.
    EXPECT_EQ(list_selected(1), 5);
}

TEST_F(ListBoxTest, HoldingBelowScrollsDownUntilTheLastEntryShows) {
    make_sample_list();
    script_press_at(S_X1 + 30, row_y(0), BUTTON_LEFT);
    // Held below the box: scrolling stops at 30 - 23 = 7, the last entry on the bottom row.
    script_move(S_X1 + 30, S_Y2 + 20);
    script_wait(80);
    script_release(BUTTON_LEFT);
    script_wait(SLACK_POLLS);
    list_click(1);
    EXPECT_EQ(g_ui.listbox.top, 30 - 23);
    EXPECT_EQ(scrollbar_record(g_ui.listbox.bar).value, 7);
    EXPECT_EQ(g_ui.listbox.highlighted, -1);
    dump_png("listbox_scrolled_down");
}

TEST_F(ListBoxTest, ShortListNeitherScrollsNorSelectsEmptyRows) {
    // Five entries in 16 rows give a negative scroll range, so neither the arrow nor a drag below
    // the box moves top.
    make_list(F_X1, F_Y1, F_X2, F_Y2, 5);
    list_draw(1);
    script_click_at(F_X2 - 7, F_Y2 - 5, BUTTON_LEFT);  // the bar's down arrow
    list_click(1);
    EXPECT_EQ(g_ui.listbox.top, 0);

    script_hold_drag(BUTTON_LEFT, F_X1 + 20, row_y(1), F_X1 + 20, F_Y2 + 30, 3);
    list_click(1);
    EXPECT_EQ(g_ui.listbox.top, 0);

    script_click_at(F_X1 + 20, row_y(3), BUTTON_LEFT);
    list_click(1);
    ASSERT_EQ(list_selected(1), 3);
    script_click_at(F_X1 + 20, row_y(10), BUTTON_LEFT);  // below the five entries
    list_click(1);
    // The click on an empty row is ignored: entry 3 stays chosen and highlighted.
    EXPECT_EQ(list_selected(1), 3);
    EXPECT_TRUE(row_highlighted(3));
    EXPECT_FALSE(row_highlighted(10));
}

// take_left_press consumes the click first, so list_click must wait for a new press and leave the
// highlight on entry 0.
TEST_F(ListBoxTest, ClickWaitsForAPressMadeAfterItIsCalled) {
    make_sample_list();
    script_click_at(S_X1 + 30, row_y(4), BUTTON_LEFT);
    int16_t x, y;
    take_left_press(x, y);  // the dialog's own look at the press
    EXPECT_TRUE(runs_until_waiting([] { list_click(1); }));
    EXPECT_EQ(g_ui.listbox.highlighted, 0);
}

struct SortCase {
    std::vector<std::string> in, out;
};

// Order is by unsigned byte codes with shorter prefixes first: uppercase before lowercase, and
// bytes above 127 after all of ASCII.
TEST_F(ListBoxTest, SortOrdersByCharacterCodesWithPrefixesFirst) {
    const SortCase cases[] = {
        {{"B.MOD", "A.MOD", "AB.MOD"}, {"A.MOD", "AB.MOD", "B.MOD"}},
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {{"AB", "A", "ABC", "A"}, {"A", "A", "AB", "ABC"}},
        {{"\xe9t\xe9", "zed"}, {"zed", "\xe9t\xe9"}},  // codes above 127 sort last
    };
    for (const SortCase& c : cases) {
        make_list(S_X1, S_Y1, S_X2, S_Y2, int(c.in.size()));
        for (size_t i = 0; i < c.in.size(); ++i) list_set_entry(1, int16_t(i + 1), c.in[i]);
        list_sort(1);
        EXPECT_EQ(g_ui.listbox.entries, c.out);
        list_free(1);
    }

    // A full list of random names, duplicates included.
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string n;
        // k runs from rng() % 5 down to 0, so each name has 1 to 5 characters from a six-character
        // set, making duplicates and shared prefixes common.
        for (int k = int(rng() % 5); k >= 0; --k) n += "aAbB.1"[rng() % 6];
        names.push_back(n);
    }
    // 300 entries, far more than the 23 rows shown, so the sort reaches entries off screen too.
    make_list(S_X1, S_Y1, S_X2, S_Y2, 300);
    for (int i = 0; i < 300; ++i) list_set_entry(1, int16_t(i + 1), names[i]);
    list_sort(1);
    std::vector<std::string> expected = names;
    // The expected order compares characters as unsigned bytes, like the cases above; duplicates
    // are equal strings, so sort stability cannot change the result.
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) {
                  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                      [](char x, char y) { return uint8_t(x) < uint8_t(y); });
              });
    EXPECT_EQ(g_ui.listbox.entries, expected);
}

TEST_F(ListBoxTest, FreeReleasesTheBarAndTheBox) {
    make_sample_list();
    int16_t bar = g_ui.listbox.bar;
    // list_at hits both corners of the box and nothing one pixel to the right; 0 means no list.
    EXPECT_EQ(list_at(S_X1, S_Y1), 1);
    EXPECT_EQ(list_at(S_X2, S_Y2), 1);
    EXPECT_EQ(list_at(S_X2 + 1, S_Y2), 0);
    list_free(1);
    // Freeing hands the bar's slot back as the next free one and leaves no scroll bar.
    EXPECT_EQ(scrollbar_free_slot(), bar);
    EXPECT_EQ(scrollbar_count(), 0);
    EXPECT_EQ(list_at(S_X1, S_Y1), 0);
    list_free(1);  // no list: nothing happens
    EXPECT_EQ(scrollbar_count(), 0);
}

}  // namespace
