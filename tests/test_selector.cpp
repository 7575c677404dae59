// Option selector: entry lists, placement, the box, and the pop-up list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "notation/palette.h"
#include "ui/input_driver.h"
#include "ui/selector.h"
#include "ui/text_metrics.h"
#include "support/widget_test_support.h"

using namespace widget_test;

namespace {

constexpr TextFace FONT = SMALL_FONT;
constexpr int16_t SIZE = 4, COLOUR = CYAN;
constexpr int16_t ROW = 10;  // line height 8 + 2
const char* const MIXING_SPEEDS =
    "5000;6000;7000;8000;9000;10000;11000;12000;13000;14000;15000;16000;17000;18000;19000;20000;21000;22000;"
    "23000;24000;25000";

class OptionSelectorTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_toolkit(); }
    void TearDown() override { selector_free(sel); }
    OptionSelector sel{};

    // Presses on the box the way a dialog finds it: the press is taken
    // before selector_pick runs.
    void press_on_box() {
        int16_t x, y;
        take_left_press(x, y);
        ASSERT_TRUE(selector_hit(sel));
    }
    int16_t row_y(int16_t top, int entry) const { return top + entry * ROW + 5; }
};

struct EntriesCase {
    const char* choices;
    const char* more;
    std::vector<std::string> expected;
};

TEST_F(OptionSelectorTest, EntriesAreTheSemicolonSeparatedTextsOfBothLists) {
    std::vector<std::string> digits;
    std::string digit_list;
    for (const char* d = "0123456789ABCDEF"; *d; ++d) {
        digits.push_back(std::string(1, *d) + " ");
        digit_list += (digit_list.empty() ? "" : ";") + digits.back();
    }
    const EntriesCase cases[] = {
        {"Natural;Sharp;Flat", "", {"Natural", "Sharp", "Flat"}},
        {digit_list.c_str(), "", digits},
        {"a;;b", "", {"a", "", "b"}},
        {"x;y", "z", {"x", "y", "z"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ;short", "", {"ABCDEFGHIJKLMNOPQRST", "short"}},
    };
    for (const EntriesCase& c : cases) {
        SCOPED_TRACE(c.choices);
        selector_create(sel, 100, 100, COLOUR, FONT, SIZE, 1, c.choices, c.more);
        EXPECT_EQ(sel.entries, c.expected);
        EXPECT_EQ(sel.count, static_cast<int16_t>(c.expected.size()));
        selector_free(sel);
    }
}

TEST_F(OptionSelectorTest, BoxIsAsWideAsTheWidestEntryAndStaysOnScreen) {
    const std::string list = "Play Once;Continuous Loop";
    set_text_style(FONT, HORIZ_DIR, SIZE);
    const int widest = std::max(text_width("Play Once"), text_width("Continuous Loop"));
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 1);

    selector_create(sel, 100, 200, COLOUR, FONT, SIZE, 2, list, "");
    EXPECT_EQ(sel.width, widest + 2);
    EXPECT_EQ(sel.x, 100);
    EXPECT_EQ(sel.current, 1);
    TextSettings t;
    get_text_settings(t);  // the style stays set after creation
    EXPECT_EQ(t.font, FONT);
    EXPECT_EQ(t.size, SIZE);

    selector_create(sel, 630, 200, COLOUR, FONT, SIZE, 1, list, "");
    EXPECT_EQ(sel.x, get_max_x() - sel.width);
    selector_create(sel, -20, -5, COLOUR, FONT, SIZE, 1, list, "");
    EXPECT_EQ(sel.x, 0);
    EXPECT_EQ(sel.y, 0);
    selector_create(sel, 10, 475, COLOUR, FONT, SIZE, 1, list, "");
    EXPECT_EQ(sel.y, get_max_y() - 10);
}

TEST_F(OptionSelectorTest, BoxShowsTheCurrentEntryInARaisedFrame) {
    selector_create(sel, 200, 150, COLOUR, FONT, SIZE, 2, "Natural;Sharp;Flat", "");
    selector_draw(sel);
    const int16_t bottom = sel.y + line_height(FONT, SIZE) + 4;
    EXPECT_EQ(screen_pixel(sel.x + 3, sel.y), WHITE);
    EXPECT_EQ(screen_pixel(sel.x, sel.y + 5), WHITE);
    EXPECT_EQ(screen_pixel(sel.x + sel.width, sel.y + 5), BLACK);
    EXPECT_EQ(screen_pixel(sel.x + 3, bottom), BLACK);
    EXPECT_GT(count_colour(sel.x + 1, sel.y + 1, sel.x + sel.width - 1, bottom - 1, WHITE), 5);
    EXPECT_GT(count_colour(sel.x + 1, sel.y + 1, sel.x + sel.width - 1, bottom - 1, CYAN), 20);
    dump_png("selector_box");

    // The hit area runs from the corner to line height - offset below it.
    struct Probe {
        int16_t x, y;
        bool hit;
    } probes[] = {{sel.x, sel.y, true},
                  {int16_t(sel.x + sel.width), int16_t(sel.y + 8), true},
                  {int16_t(sel.x + sel.width + 1), sel.y, false},
                  {sel.x, int16_t(sel.y + 9), false}};
    script_on_dry(ScriptDry::Idle);  // only the pointer is read
    for (const Probe& p : probes) {
        script_move(p.x, p.y);
        int16_t x, y;
        mouse_position(x, y);
        EXPECT_EQ(selector_hit(sel), p.hit) << p.x << "," << p.y;
    }
}

TEST_F(OptionSelectorTest, PopUpPutsTheCurrentEntryOverTheBox) {
    selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 11, MIXING_SPEEDS, "");
    ASSERT_EQ(sel.count, 21);
    selector_draw(sel);
    script_press_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
    press_on_box();
    EXPECT_TRUE(runs_until_waiting([&] { selector_pick(sel); }));
    const int16_t top = 190 - 10 * ROW;
    EXPECT_EQ(top, 90);
    EXPECT_EQ(screen_pixel(sel.x + 5, top), WHITE);
    EXPECT_EQ(screen_pixel(sel.x + 5, top - 1), BLACK);
    EXPECT_EQ(screen_pixel(sel.x + 5, top + 21 * ROW + 2), BLACK);  // bottom of the frame
    // Row 10 is highlighted: cyan turns light red; its neighbours stay cyan.
    EXPECT_EQ(screen_pixel(sel.x + 1, top + 10 * ROW + 5), LIGHTRED);
    EXPECT_EQ(screen_pixel(sel.x + 1, top + 9 * ROW + 5), CYAN);
    EXPECT_EQ(screen_pixel(sel.x + 1, top + 11 * ROW + 5), CYAN);
    dump_png("selector_popup");
}

TEST_F(OptionSelectorTest, PopUpThatWouldLeaveTheScreenMovesUp) {
    selector_create(sel, 300, 460, COLOUR, FONT, SIZE, 1, "a;b;c;d;e", "");
    script_press_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
    press_on_box();
    EXPECT_TRUE(runs_until_waiting([&] { selector_pick(sel); }));
    const int16_t top = get_max_y() - 5 * ROW - 2;
    EXPECT_EQ(screen_pixel(sel.x + 5, top), WHITE);
    EXPECT_EQ(screen_pixel(sel.x + 5, top - 1), BLACK);
    EXPECT_EQ(screen_pixel(sel.x + 5, get_max_y()), BLACK);
    // Row 3 of the moved list is under the pointer, but the hilight stays
    // on the current entry until the hand moves or clicks again.
    EXPECT_EQ(screen_pixel(sel.x + 1, top + 5), LIGHTRED);
    EXPECT_EQ(screen_pixel(sel.x + 1, top + 3 * ROW + 5), CYAN);
    EXPECT_EQ(sel.current, 0);
}

// The palette's fault: a selector near the bottom pops its list up, another
// entry lands under the pointer, and the release of the opening press must
// not choose it.
struct MovedListCase {
    const char* what;
    bool hold;            // press and hold on the box, else a quick click
    int double_click;     // a second click on the box this many polls later (0: none)
    int later_click_row;  // then a click on this row after the double-click time (-1: none)
    int drag_to_row;      // with hold: drag to this row before letting go (-1: none)
    bool stays_open;
    int16_t expected;     // 1-based result when it closes
};

TEST_F(OptionSelectorTest, MovedListChoosesOnlyWhatTheHandChose) {
    const MovedListCase cases[] = {
        {"press and release in place chooses nothing", true, 0, -1, -1, true, 0},
        {"a quick click in place chooses nothing", false, 0, -1, -1, true, 0},
        {"a double-click on the box chooses nothing", false, 30, -1, -1, true, 0},
        {"a later click on the row under the box chooses it", true, 0, 3, -1, false, 4},
        {"a later click on another row chooses that", false, 0, 1, -1, false, 2},
        {"dragging to another row and letting go still chooses", true, 0, -1, 1, false, 2},
    };
    for (const MovedListCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        selector_create(sel, 300, 460, COLOUR, FONT, SIZE, 1, "a;b;c;d;e", "");
        selector_draw(sel);
        const Screen before = screen_copy();
        const int16_t top = get_max_y() - 5 * ROW - 2;
        const int box_x = sel.x + 5, box_y = sel.y + 3;
        if (c.hold) {
            script_press_at(box_x, box_y, BUTTON_LEFT);
            if (c.drag_to_row >= 0) script_move(box_x, row_y(top, c.drag_to_row));
            script_wait(SLACK_POLLS);
            script_release(BUTTON_LEFT);
            script_wait(SLACK_POLLS);
        } else {
            script_click_at(box_x, box_y, BUTTON_LEFT);
        }
        if (c.double_click > 0) {
            script_wait(c.double_click);
            script_click_at(box_x, box_y, BUTTON_LEFT);
        }
        if (c.later_click_row >= 0) {
            script_wait(int(DOUBLE_CLICK_MS));
            script_move(box_x, row_y(top, c.later_click_row));
            script_wait(SLACK_POLLS);
            script_click_at(box_x, row_y(top, c.later_click_row), BUTTON_LEFT);
        }
        press_on_box();
        int16_t got = 0;
        EXPECT_EQ(runs_until_waiting([&] { got = selector_pick(sel); }), c.stays_open);
        if (c.stays_open) {
            EXPECT_EQ(sel.current, 0);
            EXPECT_EQ(screen_pixel(sel.x + 1, top + 5), LIGHTRED) << "the current entry stays lit";
            continue;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(screen_copy(), before);
    }
}

// Text drawn at the box's top starts two rows down: the row under the
// frame's white top line stays cyan, so a "0" never merges into the frame.
// In the pop-up every letter of the highlighted row lies inside the
// highlight (black on light red), none above it.
TEST_F(OptionSelectorTest, TextKeepsClearOfTheFrameAndInsideTheHighlight) {
    selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 1, "0 ;8 ;Natural;Sharp;Flat", "");
    selector_draw(sel);
    const int16_t right = sel.x + sel.width - 1;
    EXPECT_EQ(count_colour(sel.x + 1, sel.y + 1, right, sel.y + 1, CYAN), sel.width - 1);
    EXPECT_GT(count_colour(sel.x + 1, sel.y + 2, right, sel.y + 2, WHITE), 0);

    script_press_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
    press_on_box();
    EXPECT_TRUE(runs_until_waiting([&] { selector_pick(sel); }));
    ASSERT_EQ(sel.current, 0);
    const int16_t top = 190;  // the current entry lies where the box is
    for (int entry = 0; entry < sel.count; ++entry) {
        SCOPED_TRACE(sel.entries[entry]);
        const int16_t row = top + entry * ROW;
        // Rows 0 and 1 of each entry hold no text; its letters sit in rows 2..10.
        EXPECT_EQ(count_colour(sel.x + 2, row + 1, right, row + 1, WHITE), 0);
        EXPECT_EQ(count_colour(sel.x + 2, row + 1, right, row + 1, BLACK), 0);
        if (entry == 0) {
            EXPECT_EQ(count_colour(sel.x + 1, row + 2, right, row + ROW, WHITE), 0);
            EXPECT_GT(count_colour(sel.x + 1, row + 2, right, row + ROW, BLACK), 5);
        } else {
            EXPECT_GT(count_colour(sel.x + 1, row + 2, right, row + ROW, WHITE), 5);
        }
    }
}

// The effect selector keeps its place at x 520, right of the 32nd-rest
// button, with its widest name inside the screen.
TEST_F(OptionSelectorTest, EffectSelectorKeepsItsPlaceInThePalette) {
    selector_create(sel, EFFECT_SELECTOR_X, EFFECT_SELECTOR_Y, SELECTOR_COLOUR, SELECTOR_FONT, SELECTOR_SIZE,
                    EFFECT_NONE_CHOICE, EFFECT_CHOICES, "");
    ASSERT_EQ(sel.count, EFFECT_NONE_CHOICE);
    EXPECT_EQ(sel.x, EFFECT_SELECTOR_X);
    EXPECT_LE(sel.x + sel.width, get_max_x() - 2);
}

struct PickCase {
    const char* what;
    int move_to_entry;   // -1: no move
    bool leave_list;     // then move off the list before releasing
    int16_t expected;
};

TEST_F(OptionSelectorTest, ReleaseChoosesTheLastHighlightedEntryAndRestoresTheScreen) {
    const PickCase cases[] = {
        {"release on another row picks it", 13, false, 14},
        {"release on the first row", 0, false, 1},
        {"release off the list keeps the last row", 17, true, 18},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 11, MIXING_SPEEDS, "");
        selector_draw(sel);
        Screen before = screen_copy();
        script_press_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
        // The list reads the keys too (Esc closes it): the pointer rests a
        // few polls at each place.
        if (c.move_to_entry >= 0) {
            script_move(sel.x + 5, row_y(90, c.move_to_entry));
            script_wait(5);
        }
        if (c.leave_list) script_move(sel.x + sel.width + 40, 300);
        script_release(BUTTON_LEFT);
        script_wait(SLACK_POLLS);
        press_on_box();
        EXPECT_EQ(selector_pick(sel), c.expected);
        EXPECT_EQ(sel.current, c.expected - 1);
        EXPECT_EQ(screen_copy(), before);
        EXPECT_EQ(get_write_mode(), COPY_PUT);
        selector_free(sel);
    }
}

// The list as a drop-down: a click opens it and it stays open; then a
// click on an entry, the arrows and Enter choose, Esc or a click off the
// list close it unchanged. A press slid to another entry still chooses at
// the release. The list pops up with entry 11 (row 10) over the box, top 90.
struct DropDownCase {
    const char* what;
    std::function<void()> steps;  // after the opening press on the box
    bool stays_open;
    int16_t expected;  // 1-based result when it closes, else the lit entry
};

TEST_F(OptionSelectorTest, ClickedListStaysOpenUntilAnEntryAKeyOrAClickOffItEndsIt) {
    const int bx = 305, by = 193;  // on the box
    auto row = [&](int entry) { return row_y(90, entry); };
    auto let_go = [] {
        script_wait(SLACK_POLLS);
        script_release(BUTTON_LEFT);
        script_wait(SLACK_POLLS);
    };
    auto ext = [](uint8_t scan) {
        script_extended(scan);
        script_wait(3);
    };
    auto key = [](uint8_t code) {
        script_key(code);
        script_wait(3);
    };
    const DropDownCase cases[] = {
        {"a click opens the list and leaves it open", [&] { let_go(); }, true, 11},
        {"a click opens, a click on an entry chooses it",
         [&] {
             let_go();
             script_move(bx, row(2));
             script_wait(3);
             script_click_at(bx, row(2), BUTTON_LEFT);
         },
         false, 3},
        {"a click on the lit entry chooses it again",
         [&] {
             let_go();
             script_click_at(bx, by, BUTTON_LEFT);
         },
         false, 11},
        {"Down twice and Enter", [&] { let_go(); ext(SCAN_DOWN); ext(SCAN_DOWN); key(KEY_ENTER); }, false, 13},
        {"Up and Enter", [&] { let_go(); ext(SCAN_UP); key(KEY_ENTER); }, false, 10},
        {"End and Enter", [&] { let_go(); ext(SCAN_END); key(KEY_ENTER); }, false, 21},
        {"Up stops at the first entry", [&] { let_go(); ext(SCAN_HOME); ext(SCAN_UP); key(KEY_ENTER); }, false, 1},
        {"Down stops at the last entry", [&] { let_go(); ext(SCAN_PGDN); ext(SCAN_DOWN); key(KEY_ENTER); }, false,
         21},
        {"arrows then Esc keep the choice", [&] { let_go(); ext(SCAN_DOWN); ext(SCAN_DOWN); key(KEY_ESCAPE); },
         false, 11},
        {"the pointer over an entry then Esc keeps the choice",
         [&] {
             let_go();
             script_move(bx, row(4));
             script_wait(3);
             key(KEY_ESCAPE);
         },
         false, 11},
        {"a click off the list closes it unchanged",
         [&] {
             let_go();
             script_move(bx, row(4));
             script_wait(3);
             script_click_at(bx + 200, 300, BUTTON_LEFT);
         },
         false, 11},
        {"Esc while the opening press is held", [&] { key(KEY_ESCAPE); }, false, 11},
        {"a press slid to another entry chooses at the release",
         [&] {
             script_move(bx, row(15));
             let_go();
         },
         false, 16},
        {"a press slid away and back to its entry chooses it",
         [&] {
             script_move(bx, row(15));
             script_wait(3);
             script_move(bx, by);
             let_go();
         },
         false, 11},
    };
    for (const DropDownCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 11, MIXING_SPEEDS, "");
        ASSERT_EQ(sel.x, 300);
        selector_draw(sel);
        const Screen before = screen_copy();
        script_move(bx, by);
        script_press(BUTTON_LEFT);
        script_wait(SLACK_POLLS);
        c.steps();
        press_on_box();
        int16_t got = 0;
        EXPECT_EQ(runs_until_waiting([&] { got = selector_pick(sel); }), c.stays_open);
        if (c.stays_open) {
            EXPECT_EQ(sel.current, c.expected - 1);
            EXPECT_EQ(screen_pixel(sel.x + 1, row(c.expected - 1)), LIGHTRED) << "the lit entry";
            continue;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(sel.current, c.expected - 1);
        EXPECT_EQ(screen_copy(), before) << "the list is gone";
        EXPECT_EQ(get_write_mode(), COPY_PUT);
        selector_free(sel);
    }
}

// The box shows a down-pointing mark inside its right end: the box is no
// wider than its widest entry needs, and the text stops short of the mark.
TEST_F(OptionSelectorTest, BoxShowsADownArrowInsideItsWidth) {
    const char* const lists[] = {"Natural;Sharp;Flat", "0 ;1 ;2 ", "Play Once;Continuous Loop"};
    for (const char* list : lists) {
        for (int16_t initial = 1; initial <= 2; ++initial) {
            SCOPED_TRACE(std::string(list) + " entry " + std::to_string(initial));
            fresh_toolkit();
            selector_create(sel, 200, 150, COLOUR, FONT, SIZE, initial, list, "");
            set_text_style(FONT, HORIZ_DIR, SIZE);
            int widest = 0;
            for (const std::string& e : sel.entries) widest = std::max(widest, text_width(e));
            EXPECT_EQ(sel.width, widest + 2);
            selector_draw(sel);
            const int right = sel.x + sel.width;  // the frame's right line
            const int mid = sel.y + (line_height(FONT, SIZE) + 4) / 2;
            // A triangle: 5, 3 and 1 white pixels, centred on one column,
            // with the box's colour round it.
            const int tip_x = right - 5;
            const int widths[] = {5, 3, 1};
            for (int k = 0; k < 3; ++k) {
                const int y = mid - 1 + k;
                EXPECT_EQ(count_colour(tip_x - 2, y, tip_x + 2, y, WHITE), widths[k]) << "row " << k;
                EXPECT_EQ(screen_pixel(tip_x - (2 - k), y), WHITE) << "row " << k << " starts there";
                EXPECT_EQ(screen_pixel(tip_x - 3, y), CYAN);
                EXPECT_EQ(screen_pixel(tip_x + 3, y), CYAN);
            }
            EXPECT_EQ(count_colour(tip_x - 3, mid - 2, right - 1, mid - 2, CYAN), right - tip_x + 3)
                << "nothing above the mark";
            EXPECT_EQ(count_colour(tip_x - 3, mid + 2, right - 1, mid + 2, CYAN), right - tip_x + 3)
                << "nothing below the mark";
            // The text is there, left of the mark.
            EXPECT_GT(count_colour(sel.x + 1, sel.y + 1, tip_x - 4, sel.y + 11, WHITE), 5);
            dump_png("selector_arrow");
        }
    }
}

TEST_F(OptionSelectorTest, QuickClickLeavesTheListOpenUntilTheNextRelease) {
    selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 11, MIXING_SPEEDS, "");
    script_click_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
    press_on_box();
    EXPECT_TRUE(runs_until_waiting([&] { selector_pick(sel); }));
    EXPECT_EQ(screen_pixel(sel.x + 1, 90 + 10 * ROW + 5), LIGHTRED);

    fresh_toolkit();
    selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 11, MIXING_SPEEDS, "");
    script_click_at(sel.x + 5, sel.y + 3, BUTTON_LEFT);
    script_move(sel.x + 5, row_y(90, 2));
    script_click_at(sel.x + 5, row_y(90, 2), BUTTON_LEFT);
    press_on_box();
    EXPECT_EQ(selector_pick(sel), 3);
}

TEST_F(OptionSelectorTest, FreeEmptiesTheRecord) {
    selector_create(sel, 300, 190, COLOUR, FONT, SIZE, 2, "a;b", "");
    selector_free(sel);
    EXPECT_EQ(sel.count, 0);
    EXPECT_TRUE(sel.entries.empty());
    EXPECT_EQ(sel.x, 0);
    EXPECT_EQ(sel.width, 0);
}

}  // namespace
