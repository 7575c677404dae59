// Menu bar and pull-downs, driven through scripted mouse input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/screen_test_support.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "backends/script.h"
#include "platform/platform.h"

namespace {

using namespace screen_test;

// Drives the menu bar and pull-downs with scripted mouse moves, presses, releases and keys, then
// reads the choice and the screen. prepare() resets script and graphics, paints a background,
// defines five menus from TITLES and ITEMS, draws the bar and changes the text style; its snapshot
// is what a closed menu must restore. A test queues input, then main_loop_choose spins until a
// left press and calls menu_choose through choose(). run_until_dry instead lets the script end
// inside the menu, leaving the open pull-down on screen. Two further fixtures cover a lone title
// at x=560 and a menu without items.
const char* const TITLES = "File;Edit;Sound;Sample;Song";
// One ;-separated list per title, in title order; File has ten items and Song has one.
const char* const ITEMS[] = {
    "Load;New;Save;File Settings;Environment;Hot Keys;About;Quit;Display Memory;Export...",
    "Cut;Copy;Paste;Clear;Transpose;Key Signature;Goto Page",
    "Play Current Module;Play Disk Module;Play Pattern;Play Track;Play HiLighted;Playback Settings;Stop Module",
    "Set Current;Load Sample;Save Sample;Edit Sample;Remove Sample;Play Sample",
    "Song Name",
};

// The pair menu_choose writes back; the cases below expect 0 in a field where nothing was chosen.
struct MenuChoice {
    int16_t menu;
    int16_t item;
};

MenuChoice choose() {
    // Starts at -1 so that a field menu_choose leaves unwritten shows as -1 and not as a valid 0.
    MenuChoice c{-1, -1};
    menu_choose(c.menu, c.item);
    return c;
}

// Where the pointer goes on the way.
enum class Spot { Title, Row, RowBorder, BoxMargin, Editor, BarFarRight };
// menu names the title for Title, Row, RowBorder and BoxMargin; item is used only by Row and
// RowBorder.
struct Waypoint {
    Spot spot;
    int16_t menu = 0;
    int16_t item = 0;
};

class Menus : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // The program's menus over a busy background; the item widths are
    // measured in the start-up text style.
    void prepare() {
        script_reset();
        graphics_reset_state();
        paint_background();
        mouse_init();
        menu_setup(WHITE, CYAN, 0, 0, 5);
        menu_titles(TITLES);
        for (int16_t m = 1; m <= 5; ++m) menu_items(ITEMS[m - 1], m);
        menu_draw();
        // The style is changed after menu_items has measured the widths and is then recorded in
        // text_before, so expect_restored_after can tell whether the menu put back this exact
        // style.
        set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
        set_text_justify(RIGHT_TEXT, BOTTOM_TEXT);
        get_text_settings(text_before);
        // The reference screen: background plus bar, with no pull-down open.
        background = snapshot();
    }

    // Coordinates come from the live menu geometry. A title is hit at y=10 inside the bar, a row 7
    // pixels below its top, a row border exactly MENU_ROW_HEIGHT below its top, and the box margin
    // one pixel inside the box's top edge.
    static void point_at(const Waypoint& w, int16_t& x, int16_t& y) {
        const MenuBox b = menu_box(w.menu);
        switch (w.spot) {
            case Spot::Title: x = menu_title_left(w.menu) + 12; y = 10; break;
            case Spot::Row: x = b.left + 30; y = menu_row_top(w.item) + 7; break;
            case Spot::RowBorder: x = b.left + 30; y = menu_row_top(w.item) + MENU_ROW_HEIGHT; break;
            case Spot::BoxMargin: x = b.left + 30; y = b.top + 1; break;
            // Spot::Editor, at 320,300, lies below every box these tests open.
            case Spot::Editor: x = 320; y = 300; break;
            // x=630 is right of the last title's text but inside its range, which reaches 639.
            case Spot::BarFarRight: x = 630; y = 10; break;
        }
    }

    // Press on the title of `menu`, visit the waypoints, release (unless
    // told not to). Waits between steps leave the menu time to follow.
    static void script_path(int16_t menu, const std::vector<Waypoint>& path, bool release = true) {
        int16_t x, y;
        point_at({Spot::Title, menu}, x, y);
        script_move(x, y);
        script_press(BUTTON_LEFT);
        script_wait(10);  // the menu reads the title only after its flush
        for (const Waypoint& w : path) {
            point_at(w, x, y);
            script_move(x, y);
            // Six ticks per waypoint let the menu follow each move before the next one.
            script_wait(6);
        }
        if (release) {
            script_release(BUTTON_LEFT);
            // The wait after the release lets the menu close and restore the screen before the
            // script ends.
            script_wait(12);
        }
    }

    // What the main loop does: wait for a left press; on the bar, choose.
    static MenuChoice main_loop_choose() {
        // If the script runs out while this spins, ScriptEnded reaches the caller.
        while (!mouse_pressed(BUTTON_LEFT)) {
        }
        // The press has to be on the bar, because only then does the main loop call choose.
        EXPECT_TRUE(menu_bar_hit());
        return choose();
    }

    // Runs the script until it runs dry inside the menu; what is on the
    // screen then is the open pull-down.
    static void run_until_dry() {
        bool ended = false;
        try {
            main_loop_choose();
        } catch (const ScriptEnded&) {
            ended = true;
        }
        // ended stays false if the menu returned before the script ran dry.
        ASSERT_TRUE(ended) << "the menu returned instead of waiting for the release";
    }

    // Checks the choice, then that the screen matches background pixel for pixel, that the text
    // settings equal those captured in prepare, and that the write mode is COPY_PUT.
    void expect_restored_after(const MenuChoice& got, int16_t menu, int16_t item) {
        EXPECT_EQ(got.menu, menu);
        EXPECT_EQ(got.item, item);
        const Screen now = snapshot();
        EXPECT_TRUE(now == background) << "the screen under the pull-downs must come back exactly";
        if (now != background) save_png_if_asked("menu_not_restored.png");
        // At most five differing pixels are listed so that a wholly wrong screen does not flood
        // the log.
        int shown = 0;
        for (size_t i = 0; i < now.size() && shown < 5; ++i)
            if (now[i] != background[i]) {
                // i is a row-major index into the snapshot, so x is i % SCREEN_W and y is i /
                // SCREEN_W.
                ADD_FAILURE() << "differs at " << i % SCREEN_W << "," << i / SCREEN_W << ": " << int(now[i]) << " vs "
                              << int(background[i]);
                ++shown;
            }
        TextSettings text_now;
        get_text_settings(text_now);
        EXPECT_TRUE(same_text_settings(text_now, text_before));
        EXPECT_EQ(get_write_mode(), COPY_PUT);
    }

    Screen background;
    TextSettings text_before{};
};

// Every item of the program is shown whole ("Play Current Module", not
// "Play Current Mod"); the boxes follow the longest item in the 8-pixel face.
TEST_F(Menus, ItemsAreWholeAndPullDownsSizedFromTheStartUpFace) {
    EXPECT_EQ(menu_item_text(3, 1), "Play Current Module");
    EXPECT_EQ(menu_item_text(3, 6), "Playback Settings");
    EXPECT_EQ(menu_item_count(1), 10);
    EXPECT_EQ(menu_item_count(5), 1);
    // Each width is 8 per character of the longest item plus 10: Sound's "Play Current Module" has
    // 19 characters, giving 152 + 10 = 162, and Song's "Song Name" gives 72 + 10 = 82.
    const int widths[] = {122, 114, 162, 114, 82};
    for (int16_t m = 1; m <= 5; ++m) {
        const MenuBox b = menu_box(m);
        EXPECT_EQ(b.right - b.left, widths[m - 1]) << "menu " << m;
        EXPECT_EQ(b.left, menu_title_left(m));
        // Every box starts at y=21, the first row below the bar.
        EXPECT_EQ(b.top, 21);
        // 15 pixels per item below a 26-pixel start, so File's ten items end the box at 176.
        EXPECT_EQ(b.bottom, 26 + 15 * menu_item_count(m));
    }
}

// Items measured in a face narrower than the one they are drawn in still
// get a box as wide as they are drawn, so they never reach their keys.
TEST_F(Menus, ABoxIsNeverNarrowerThanItsItemsAsDrawn) {
    const std::string items = "Play Current Module;Stop";
    set_text_style(SMALL_FONT, HORIZ_DIR, 1);
    const int measured = text_width("Play Current Module");
    menu_items(items, 6);
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    const int drawn = text_width("Play Current Module");
    // Guards the premise: if both sizes measured the same, the check below would prove nothing.
    ASSERT_LT(measured, drawn);
    EXPECT_EQ(menu_item_width(6), drawn);
}

// The boxes are sized for the 8-pixel face; the items are drawn in face 2,
// which must be narrow enough for them to fit.
TEST_F(Menus, EveryItemFitsItsPullDown) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    for (int16_t m = 1; m <= 5; ++m) {
        const MenuBox b = menu_box(m);
        // The item's offset plus its drawn width must stay left of the right frame line, which
        // lies at b.right - b.left from the left edge.
        for (int16_t j = 1; j <= menu_item_count(m); ++j)
            EXPECT_LE(MENU_ITEM_DX + text_width(menu_item_text(m, j)), b.right - b.left - 1)
                << "\"" << menu_item_text(m, j) << "\" in menu " << m;
    }
}

TEST_F(Menus, SplittingTakesAtMostEightTitlesAndTwelveItems) {
    struct Case {
        const char* text;
        int count;
        int slot;
        const char* expected;
    };
    // A trailing ';' adds no item ("A;B;" counts 2) but an inner empty item counts ("A;;C" counts
    // 3 with slot 2 empty). Fourteen items keep the first twelve, items are cut to 32 characters,
    // and empty text gives no items.
    const Case item_cases[] = {
        {"One", 1, 1, "One"},
        {"A;B;C", 3, 3, "C"},
        {"A;B;", 2, 3, ""},
        {"A;;C", 3, 2, ""},
        {"1;2;3;4;5;6;7;8;9;10;11;12;13;14", 12, 12, "12"},
        {"Play Current Module;Playback Settings", 2, 1, "Play Current Module"},
        {"Thirty-two characters, no more!!;Thirty-three characters, one more", 2, 2,
         "Thirty-three characters, one mor"},
        {"", 0, 1, ""},
    };
    // In this face the expected width is 8 per character of the longest item.
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 1);
    for (const Case& c : item_cases) {
        SCOPED_TRACE(c.text);
        menu_items(c.text, 6);
        EXPECT_EQ(menu_item_count(6), c.count);
        EXPECT_EQ(menu_item_text(6, c.slot), c.expected);
        size_t longest = 0;
        // All MENU_ITEM_COUNT slots are scanned, so text left in a slot past the count would raise
        // the expected width. For the 32-character case, longest is 32 and the width must be 256.
        for (int j = 1; j <= MENU_ITEM_COUNT; ++j) longest = std::max(longest, menu_item_text(6, j).size());
        EXPECT_EQ(menu_item_width(6), static_cast<int16_t>(8 * longest));
    }
    // Defining a menu again forgets its old items.
    menu_items("A;B;C;D", 6);
    // Slot 2 held "B" before; redefining with one item must empty it.
    menu_items("X", 6);
    EXPECT_EQ(menu_item_text(6, 2), "");

    // Ten titles are given; slot 8 still reads T8, since at most eight are kept.
    menu_titles("T1;T2;T3;T4;T5;T6;T7;T8;T9;T10");
    EXPECT_EQ(menu_title_text(8), "T8");
    menu_titles("A very long title;B");
    // Titles are cut to 12 characters, which here keeps the trailing space.
    EXPECT_EQ(menu_title_text(1), "A very long ");
    EXPECT_EQ(menu_title_text(3), "") << "titles are cleared before splitting";
}

TEST_F(Menus, TitleRangesTileTheBar) {
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    // Title 1's text starts at x=10, while its range starts at 0.
    int16_t x = 10;
    const char* names[] = {"File", "Edit", "Sound", "Sample", "Song"};
    EXPECT_EQ(menu_title_left(1), 0);
    for (int i = 1; i <= 5; ++i) {
        if (i > 1) {
            EXPECT_EQ(menu_title_left(i), x) << "title " << i;
        }
        const int16_t w = static_cast<int16_t>(text_width(names[i - 1]));
        if (i < 5) {
            // A title's range ends 24 pixels past its text; the last range is not checked here
            // because it stretches to 639.
            EXPECT_EQ(menu_title_right(i), x + w + 24) << "title " << i;
        }
        // The next title starts one pixel past this range, at x + w + 25.
        x = x + w + 25;
    }
    EXPECT_EQ(menu_title_right(5), 639);
    // Every column of the bar belongs to some title.
    for (int16_t x = 0; x <= 639; ++x) ASSERT_NE(menu_title_at(x), 0) << "gap at x=" << x;
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(menu_title_left(i), menu_title_right(i - 1) + 1);

    // The bar itself: cyan, outlined in white, 21 pixels high.
    EXPECT_EQ(screen_pixel(0, 0), WHITE);
    EXPECT_EQ(screen_pixel(639, 20), WHITE);
    EXPECT_EQ(screen_pixel(5, 10), CYAN);
    EXPECT_EQ(screen_pixel(5, 21), at(background, 5, 21)) << "nothing below the bar";
    // Each title must put more than ten white pixels between y=4 and y=17, left of its range's end
    // minus 20; title 1 is searched from its text's start at 10.
    for (int i = 1; i <= 5; ++i) {
        int white = 0;
        for (int y = 4; y < 18; ++y)
            for (int px = menu_title_left(i) + (i == 1 ? 10 : 0); px < menu_title_right(i) - 20; ++px)
                white += screen_pixel(px, y) == WHITE;
        EXPECT_GT(white, 10) << "title " << i << " is drawn";
    }
}

TEST_F(Menus, DrawingTheBarKeepsTheCallersHides) {
    // menu_draw must leave the pointer-hide depth the caller had, whether 0, 1 or 2.
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        mouse_init();
        for (int i = 0; i < depth; ++i) mouse_hide();
        menu_draw();
        EXPECT_EQ(drv_mouse_hide_depth(), depth);
    }
}

TEST_F(Menus, BarHitIncludesTheBarsEdges) {
    const struct {
        int16_t x, y;
        bool hit;
    } cases[] = {{0, 0, true}, {639, 20, true}, {320, 21, false}, {0, 21, false}, {639, 0, true}};
    // Nothing is scripted here; Idle lets polling the mouse with an empty script go on instead of
    // ending the run.
    script_on_dry(ScriptDry::Idle);
    for (const auto& c : cases) {
        mouse_set_position(c.x, c.y);
        EXPECT_EQ(menu_bar_hit(), c.hit) << c.x << "," << c.y;
    }
}

struct PathCase {
    const char* name;
    int16_t start_menu;
    std::vector<Waypoint> path;
    int16_t menu, item;
};

TEST_F(Menus, ReleasingGivesTheChosenPair) {
    // These cases fix the rules. A release chooses the item lit at that moment. Returning to the
    // own title keeps the lit item. Leaving the box drops the item, to 0,0; the margin does not
    // bring it back, but a row does. A row border is no row. Reaching another title switches menus
    // and drops the item. The bar right of the last title belongs to Song.
    const PathCase cases[] = {
        {"File to Quit", 1, {{Spot::Row, 1, 3}, {Spot::Row, 1, 8}}, 1, 8},
        {"release on another row after a first", 2, {{Spot::Row, 2, 1}, {Spot::Row, 2, 7}}, 2, 7},
        {"back onto the own title keeps the item", 1, {{Spot::Row, 1, 3}, {Spot::Title, 1}}, 1, 3},
        {"off the box drops the item", 1, {{Spot::Row, 1, 3}, {Spot::Editor}}, 0, 0},
        {"dropped stays dropped in the margin", 1, {{Spot::Row, 1, 3}, {Spot::Editor}, {Spot::BoxMargin, 1}}, 0, 0},
        {"back on an item after dropping", 1, {{Spot::Row, 1, 3}, {Spot::Editor}, {Spot::Row, 1, 5}}, 1, 5},
        {"off the box without an item", 1, {{Spot::Editor}}, 1, 0},
        {"a row border changes nothing", 1, {{Spot::Row, 1, 2}, {Spot::RowBorder, 1, 2}}, 1, 2},
        {"only a row border", 1, {{Spot::RowBorder, 1, 1}}, 1, 0},
        {"switch to Sound", 1, {{Spot::Title, 3}, {Spot::Row, 3, 2}}, 3, 2},
        {"switch away and back", 1, {{Spot::Title, 4}, {Spot::Row, 4, 6}, {Spot::Title, 1}, {Spot::Row, 1, 1}}, 1, 1},
        {"switch drops an earlier item", 1, {{Spot::Row, 1, 4}, {Spot::Title, 2}, {Spot::Editor}}, 2, 0},
        {"bar right of the last title is Song", 1, {{Spot::BarFarRight}, {Spot::Row, 5, 1}}, 5, 1},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh script and a freshly drawn bar.
        prepare();
        script_path(c.start_menu, c.path);
        const MenuChoice got = main_loop_choose();
        expect_restored_after(got, c.menu, c.item);
    }
}

// A release on a title with no item lit leaves that pull-down open; the
// next press chooses the item under it, anywhere else it closes the
// pull-down with no item, and Esc closes it with nothing at all.
struct StickyCase {
    const char* name;
    bool quick_click;                 // press and release on File's title in one step
    std::vector<Waypoint> held_path;  // else: press on File, visit these, release
    std::vector<Waypoint> hover;      // pointer moves after the release
    Waypoint click;                   // the next click (ignored with escape)
    bool escape;
    int16_t menu, item;
};

TEST_F(Menus, ReleaseOnATitleLeavesThePullDownOpenUntilTheNextClick) {
    // A click on a row then chooses it. A click on the own title, outside the box, or on a row
    // border closes with that menu and item 0. Hovering over another title moves the open
    // pull-down there, and Esc gives 0,0.
    const StickyCase cases[] = {
        {"quick click, then an item", true, {}, {}, {Spot::Row, 1, 5}, false, 1, 5},
        {"slow click on the title, then an item", false, {}, {}, {Spot::Row, 1, 8}, false, 1, 8},
        {"release back on the title after wandering", false, {{Spot::Row, 1, 2}, {Spot::Editor}, {Spot::Title, 1}}, {},
         {Spot::Row, 1, 3}, false, 1, 3},
        {"drag to another title and let go there", false, {{Spot::Row, 1, 2}, {Spot::Title, 3}}, {},
         {Spot::Row, 3, 2}, false, 3, 2},
        {"hover onto another title, then its item", true, {}, {{Spot::Title, 2}}, {Spot::Row, 2, 4}, false, 2, 4},
        {"a click on the own title closes it", true, {}, {{Spot::Row, 1, 3}}, {Spot::Title, 1}, false, 1, 0},
        {"a click outside closes it", true, {}, {{Spot::Row, 1, 3}}, {Spot::Editor}, false, 1, 0},
        {"a click on a row border chooses nothing", true, {}, {}, {Spot::RowBorder, 1, 1}, false, 1, 0},
        {"Esc closes it", true, {}, {{Spot::Row, 1, 3}}, {}, true, 0, 0},
    };
    for (const StickyCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        int16_t x, y;
        if (c.quick_click) {
            point_at({Spot::Title, 1}, x, y);
            // Press and release at one spot; the pull-down must stay open afterwards.
            script_click(x, y, BUTTON_LEFT);
            script_wait(10);
        } else {
            script_path(1, c.held_path);
        }
        for (const Waypoint& w : c.hover) {
            point_at(w, x, y);
            script_move(x, y);
            script_wait(6);
        }
        if (c.escape) {
            // Esc takes the place of the next click, so click is not used.
            script_key(KEY_ESCAPE);
        } else {
            point_at(c.click, x, y);
            script_move(x, y);
            script_wait(6);
            script_click(x, y, BUTTON_LEFT);
        }
        // Lets the menu close before the script ends.
        script_wait(12);
        expect_restored_after(main_loop_choose(), c.menu, c.item);
        // The click that closed the pull-down is used up inside the menu.
        EXPECT_FALSE(mouse_pressed(BUTTON_LEFT)) << "the closing click is not left for the sheet";
    }
}

TEST_F(Menus, EscWhileHoldingTheButtonClosesThePullDownWithNothing) {
    // release=false: the button is still down when Esc arrives.
    script_path(2, {{Spot::Row, 2, 3}}, false);
    script_key(KEY_ESCAPE);
    script_wait(6);
    // The release after Esc must not choose the item that was lit before.
    script_release(BUTTON_LEFT);
    script_wait(12);
    expect_restored_after(main_loop_choose(), 0, 0);
}

TEST_F(Menus, AfterAChoiceASecondClickAtTheSamePlaceIsDropped) {
    int16_t x, y;
    point_at({Spot::Title, 2}, x, y);
    script_click(x, y, BUTTON_LEFT);
    script_wait(10);
    point_at({Spot::Row, 2, 4}, x, y);
    script_move(x, y);
    script_wait(6);
    script_click(x, y, BUTTON_LEFT);
    script_wait(12);
    script_click(x, y, BUTTON_LEFT);  // the second half of a double-click
    script_wait(DOUBLE_CLICK_MS + 50);
    script_click(x, y, BUTTON_LEFT);  // a click of its own, later
    script_wait(12);
    expect_restored_after(main_loop_choose(), 2, 4);
    // For DOUBLE_CLICK_MS after the menu closed no press may show, so the dropped second click
    // cannot appear; the later click must arrive only after that window.
    const uint32_t closed_at = platform_ticks();
    bool early_press = false;
    while (platform_ticks() - closed_at < DOUBLE_CLICK_MS) early_press = mouse_pressed(BUTTON_LEFT) || early_press;
    EXPECT_FALSE(early_press) << "the second half of the double-click reached the sheet";
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    EXPECT_GT(platform_ticks() - closed_at, DOUBLE_CLICK_MS);
}

// A pull-down closed by Esc was not closed by the click that opened it: a
// click at the same place right after is a click of its own.
TEST_F(Menus, AfterEscAQuickClickAtTheSamePlaceOpensThePullDownAgain) {
    int16_t x, y;
    point_at({Spot::Title, 2}, x, y);
    script_click(x, y, BUTTON_LEFT);
    script_wait(10);
    script_key(KEY_ESCAPE);
    script_wait(30);  // the pull-down is closed
    script_click(x, y, BUTTON_LEFT);
    script_wait(10);
    int16_t row_x, row_y;
    point_at({Spot::Row, 2, 4}, row_x, row_y);
    script_move(row_x, row_y);
    script_wait(6);
    script_click(row_x, row_y, BUTTON_LEFT);
    script_wait(12);
    const uint32_t first_click = platform_ticks();
    // The first choose ends with Esc and gives nothing; the second is the reopened pull-down
    // choosing Edit's item 4.
    expect_restored_after(main_loop_choose(), 0, 0);
    expect_restored_after(main_loop_choose(), 2, 4);
    // Both clicks on the title came within DOUBLE_CLICK_MS, so this is the case where a second
    // click is not dropped.
    EXPECT_LT(platform_ticks() - first_click, DOUBLE_CLICK_MS) << "the clicks came within a double-click's time";
}

TEST_F(Menus, OpenPullDownIsDrawnInItsBoxWithTheHighlightInExclusiveOr) {
    // Every pull-down with nothing highlighted: a white frame, cyan inside,
    // its items in their rows, nothing drawn outside the box.
    Screen plain;
    // Runs from Song down to File, so that plain ends up holding File's open box, which the
    // highlight check below compares against.
    for (int16_t m = 5; m >= 1; --m) {
        SCOPED_TRACE("menu " + std::to_string(m));
        prepare();
        // No waypoints and no release: the press opens the pull-down and the script ends with it
        // open.
        script_path(m, {}, false);
        run_until_dry();
        plain = snapshot();
        const MenuBox b = menu_box(m);
        EXPECT_EQ(at(plain, b.left, b.top), WHITE);
        EXPECT_EQ(at(plain, b.right, b.bottom), WHITE);
        EXPECT_EQ(at(plain, b.left + 1, b.top + 1), CYAN);
        // Both frame columns must be white on every row, so no item text draws over them.
        for (int y = b.top; y <= b.bottom; ++y) {
            ASSERT_EQ(at(plain, b.left, y), WHITE);
            ASSERT_EQ(at(plain, b.right, y), WHITE) << "an item runs over the frame at y=" << y;
        }
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                const bool inside = b.left <= x && x <= b.right && b.top <= y && y <= b.bottom;
                if (!inside) {
                    ASSERT_EQ(at(plain, x, y), at(background, x, y)) << "outside the box " << x << "," << y;
                } else {
                    // Inside the box, only the two menu colours may appear.
                    ASSERT_TRUE(at(plain, x, y) == CYAN || at(plain, x, y) == WHITE) << x << "," << y;
                }
            }
        // Each item's text lies in its row, starting 5 pixels in.
        for (int16_t j = 1; j <= menu_item_count(m); ++j) {
            int white = 0, leftmost = SCREEN_W;
            for (int y = menu_row_top(j); y < menu_row_top(j) + MENU_ROW_HEIGHT; ++y)
                for (int x = b.left + 1; x < b.right; ++x)
                    if (at(plain, x, y) == WHITE) {
                        ++white;
                        leftmost = std::min(leftmost, x);
                    }
            EXPECT_GT(white, 10) << "item " << j;
            // An item's leftmost white pixel lies 5 to 7 pixels inside the box's left edge.
            EXPECT_GE(leftmost, b.left + 5) << "item " << j;
            EXPECT_LE(leftmost, b.left + 7) << "item " << j;
        }
        save_png_if_asked("menu_" + std::to_string(m) + "_open.png");
    }
    const MenuBox b = menu_box(1);

    // ...then the same with row 8 highlighted: that row, and only it, inverted.
    prepare();
    // Row 2 is lit first, then row 8, so row 2 must have been inverted back.
    script_path(1, {{Spot::Row, 1, 2}, {Spot::Row, 1, 8}}, false);
    run_until_dry();
    const Screen lit = snapshot();
    save_png_if_asked("menu_file_quit.png");
    const int16_t y8 = menu_row_top(8);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            // The inverted area runs from y8 to y8 + MENU_ROW_HEIGHT inclusive and leaves out both
            // frame columns.
            const bool in_row = b.left + 1 <= x && x <= b.right - 1 && y8 <= y && y <= y8 + MENU_ROW_HEIGHT;
            const int expected = in_row ? (at(plain, x, y) ^ WHITE) : at(plain, x, y);
            ASSERT_EQ(at(lit, x, y), expected) << x << "," << y;
        }
    // A cyan pixel of the row must read LIGHTRED after the XOR with WHITE.
    EXPECT_EQ(at(lit, b.left + 2, y8 + 1), LIGHTRED);
}

TEST_F(Menus, MovingAlongTheBarSwapsThePullDowns) {
    // File is opened, its row 2 lit, then the pointer moves to Sound's title; nothing of File's
    // box or highlight may remain.
    script_path(1, {{Spot::Row, 1, 2}, {Spot::Title, 3}}, false);
    run_until_dry();
    const MenuBox file = menu_box(1);
    const MenuBox sound = menu_box(3);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            const bool in_sound = sound.left <= x && x <= sound.right && sound.top <= y && y <= sound.bottom;
            if (!in_sound) {
                ASSERT_EQ(screen_pixel(x, y), at(background, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(screen_pixel(sound.left, sound.top), WHITE);
    EXPECT_EQ(screen_pixel(sound.right, sound.bottom), WHITE);
    // A pixel inside Sound's box, near its lower right, must be cyan.
    EXPECT_EQ(screen_pixel(sound.right - 2, sound.bottom - 2), CYAN);
    EXPECT_LT(file.left, sound.left);
    save_png_if_asked("menu_sound_open.png");
}

// A lone title at x=560 whose longest item is too wide for the 80 columns left to the screen edge.
class MenusAtTheRightEdge : public ::testing::Test {
protected:
    void SetUp() override {
        script_reset();
        graphics_reset_state();
        paint_background();
        mouse_init();
        menu_setup(WHITE, CYAN, 560, 0, 5);
        menu_titles("Right");
        menu_items("A long menu item;Short", 1);
        menu_draw();
        background = snapshot();
    }
    // Same as run_until_dry but without the bar check, since this fixture's title sits at the far
    // right.
    static void run_until_dry_here() {
        bool ended = false;
        try {
            while (!mouse_pressed(BUTTON_LEFT)) {
            }
            choose();
        } catch (const ScriptEnded&) {
            ended = true;
        }
        ASSERT_TRUE(ended) << "the menu returned instead of waiting for the release";
    }
    Screen background;
};

TEST_F(MenusAtTheRightEdge, PullDownMovesLeftWhole) {
    const MenuBox b = menu_box(1);
    // The box keeps its full width by moving left: its right edge is pinned to 639 and it is 8 ×
    // 16 + 10 = 138 wide, so its left edge is 501.
    EXPECT_EQ(b.right, 639);
    EXPECT_EQ(b.right - b.left, 8 * 16 + 10);
    script_move(600, 10);
    script_press(BUTTON_LEFT);
    script_wait(8);
    script_move(b.left + 20, menu_row_top(2) + 7);
    script_wait(8);
    run_until_dry_here();
    EXPECT_EQ(screen_pixel(b.left, b.top), WHITE);
    // One column left of the box, the background is untouched.
    EXPECT_EQ(screen_pixel(b.left - 1, b.top + 2), background[(b.top + 2) * SCREEN_W + b.left - 1]);
    // The item text starts 5 pixels in from the moved left edge.
    int leftmost = SCREEN_W;
    for (int y = menu_row_top(1); y < menu_row_top(1) + MENU_ROW_HEIGHT; ++y)
        for (int x = b.left + 1; x < b.right; ++x)
            if (screen_pixel(x, y) == WHITE) leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, b.left + 5);
    EXPECT_LE(leftmost, b.left + 7);
    save_png_if_asked("menu_right_edge.png");
}

TEST_F(MenusAtTheRightEdge, ItemsOfAMovedPullDownAreChosenWhereTheyAre) {
    const MenuBox b = menu_box(1);
    script_move(600, 10);
    script_press(BUTTON_LEFT);
    script_wait(8);
    // b.left + 10 lies left of the title's range, which starts at 560, yet still inside the moved
    // box, so the item is hit where it is drawn.
    script_move(b.left + 10, menu_row_top(2) + 7);
    script_wait(8);
    script_release(BUTTON_LEFT);
    script_wait(12);
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    const MenuChoice got = choose();
    EXPECT_EQ(got.menu, 1);
    EXPECT_EQ(got.item, 2);
    EXPECT_TRUE(snapshot() == background);
}

// Left of the bar lies no title, not even one of the slots without a title
// (whose ranges are cleared to 0..0), however many items such a menu holds.
TEST_F(MenusAtTheRightEdge, PointerLeftOfTheBarOpensNothing) {
    // Slot 2 has items but no title.
    menu_items("Ghost;Items", 2);
    const struct {
        int16_t x;
        int16_t title;
    } cases[] = {{0, 0}, {100, 0}, {559, 0}, {560, 1}, {639, 1}};
    for (const auto& c : cases) EXPECT_EQ(menu_title_at(c.x), c.title) << "x=" << c.x;

    // Without a press, choose with the pointer at x=0 or x=100 must return 0,0 and draw nothing.
    for (int16_t x : {int16_t(0), int16_t(100)}) {
        SCOPED_TRACE(x);
        script_move(x, 10);
        script_wait(12);
        const MenuChoice got = choose();
        EXPECT_EQ(got.menu, 0);
        EXPECT_EQ(got.item, 0);
        EXPECT_TRUE(snapshot() == background);
    }
}

// A menu defined without items opens nothing, yet the press on its title
// still runs until the release and gives that menu with no item.
TEST(MenuWithoutItems, OpensNothingAndGivesTheMenuAlone) {
    script_reset();
    graphics_reset_state();
    paint_background();
    mouse_init();
    menu_setup(WHITE, CYAN, 0, 0, 5);
    menu_titles("File;Empty");
    menu_items("Load;Quit", 1);
    // Menu 2 is given an empty item list, which leaves it with no items.
    menu_items("", 2);
    menu_draw();
    const Screen before = snapshot();
    const int16_t x = menu_title_left(2) + 5;
    script_move(x, 10);
    script_press(BUTTON_LEFT);
    script_wait(10);
    script_move(x, 60);  // where items would be
    script_wait(6);
    script_release(BUTTON_LEFT);
    script_wait(12);
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    const MenuChoice got = choose();
    // The release still gives menu 2, with item 0 and no pull-down drawn.
    EXPECT_EQ(got.menu, 2);
    EXPECT_EQ(got.item, 0);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(get_write_mode(), COPY_PUT);
}

}  // namespace
