// The hilight band drawn with the right button, the selection it makes, the
// clipboard (Cut, Copy, Paste, Clear) and the changes made to hilighted
// notes: transposition, accidentals, effects and samples.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editing/hilight.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "support/notation_test_support.h"
#include "score/note_entry.h"
#include "ui/mouse.h"

using namespace notation_test;

namespace {

// Row that inverted_columns reads to find the band: the gap is white on a clean staff, so every
// black pixel on this row comes from the band's inversion.
constexpr int BAND_ROW_BELOW_TOP = 40;  // the gap between the two staves: white
// How many polls right_drag lets pass after the press and again after the last move, so
// start_hilight sees the pointer at rest before the release.
constexpr int SETTLE_POLLS = 5;

// Fixture for every test below; the hilight, the clipboard and the snapshot are globals, so each
// test starts by clearing them and repainting the screen.
class HilightTest : public ScoreScreen {
protected:
    void SetUp() override {
        ScoreScreen::SetUp();
        // reset_hilight empties the clipboard as well as the hilight (see the last test), so
        // clipboard entries a test does not fill read as empty records.
        reset_hilight();
        // Repaints every track so screen grabs and inverted_columns start from clean staves with
        // no band left by an earlier test.
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
    }

    // Builds a note from its index into period_table; the fields go in the order period, value
    // code, sample, effect word.
    static NoteRecord note(int index, uint8_t code, uint16_t effect = 0, uint8_t sample = 1) {
        return NoteRecord{uint16_t(period_table[index]), code, sample, effect};
    }
    // A rest is a record with period 0; the transpose and sample tests check that this stays 0.
    static NoteRecord rest(uint8_t code, uint16_t effect = 0, uint8_t sample = 1) {
        return NoteRecord{0, code, sample, effect};
    }

    // Left edge of cell k, and a band over cells a..b (b = a - 1: a cursor).
    static int16_t cell_x(int k) { return int16_t(CELL_WIDTH * k - CELL_X_SHIFT); }
    // Writes g_hilight directly without drawing anything; tests that compare the screen call
    // show_hilight afterwards. right_x is the left edge of the cell after b, so set_band(1, 1, 32)
    // ends at cell_x(33), and set_band(1, 17, 16) gives left_x == right_x, a cursor.
    static void set_band(int track, int a, int b) {
        g_hilight.track = uint8_t(track);
        g_hilight.left_x = cell_x(a);
        g_hilight.right_x = cell_x(b + 1);
    }

    // A right-button drag as the main loop sees it: the press is taken,
    // then start_hilight follows the pointer until the release.
    static void right_drag(int x1, int y1, int x2, int steps) {
        // The whole script is queued before start_hilight runs; start_hilight then replays the
        // moves and ends at the queued release.
        script_move(x1, y1);
        script_press(BUTTON_RIGHT);
        script_wait(SETTLE_POLLS);
        // Moves in equal integer steps that end exactly on x2. For example, 5 to 38 in 3 steps
        // visits 16, 27 and 38.
        for (int i = 1; i <= steps; ++i) script_move(x1 + (x2 - x1) * i / steps, y1);
        script_wait(SETTLE_POLLS);
        script_release(BUTTON_RIGHT);
        // Spins until mouse_pressed reports the queued right press, as the main loop does before
        // it hands control to start_hilight.
        while (!mouse_pressed(BUTTON_RIGHT)) {
        }
        // start_hilight reads the moves queued after the press and stops at the release, leaving
        // the last band in g_hilight and on screen.
        start_hilight();
    }

    // What the system of a track should look like: repainted, with the
    // band's lines inverted over it.
    Pixels staff_with_band(int track, int left, int right) {
        // Builds the expected picture on the real framebuffer, then puts the saved pixels back.
        // The screen is left as it was, and only the returned picture carries the repaint and the
        // band.
        const Region r = system_band(staff_top(track));
        const Pixels saved = grab(r);
        redraw_track(score, int16_t(track));
        // The band is XORed column by column over the system's full height. left < 0 skips it, so
        // staff_with_band(t, -1, -1) means repainted without any band.
        for (int x = left; x <= right && left >= 0; ++x)
            for (int y = staff_top(track) - BAND_TOP_ABOVE; y <= staff_top(track) + BAND_BOTTOM_BELOW; ++y)
                g_framebuffer[y][x] ^= WHITE;
        const Pixels want = grab(r);
        // Copies the saved pixels back row by row in the same nested order used to walk the
        // region.
        int i = 0;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) g_framebuffer[y][x] = saved[i++];
        return want;
    }

    // Black pixels on the white row between the staves of a track, inside
    // the two end lines.
    static std::vector<int> inverted_columns(int track) {
        std::vector<int> xs;
        // Starts one pixel right of the left end line and stops before the right one, so the
        // staff's end lines are never counted as band columns.
        for (int x = SHEET_LEFT_X + 1; x < SHEET_LEFT_X + SHEET_STAFF_WIDTH; ++x)
            if (screen_pixel(x, staff_top(track) + BAND_ROW_BELOW_TOP) == BLACK) xs.push_back(x);
        return xs;
    }

    static std::vector<int> columns(int from, int to) {
        std::vector<int> xs;
        for (int x = from; x <= to; ++x) xs.push_back(x);
        return xs;
    }

    void expect_records(int track, const std::vector<NoteRecord>& want) {
        const auto got = records_of(track);
        // ASSERT stops the test on a length mismatch, so the loop below never indexes past either
        // vector. Its messages count records from 1.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(same_record(got[i], want[i])) << "record " << i + 1;
    }

    // shows_message with a fresh script: the one before ended by running dry.
    template <typename Action>
    static bool says(const std::string& text, Action action, bool click_first_box_away = false) {
        script_reset();
        // With ScriptDry::Throw set, a message box that waits for more input than was queued ends
        // the action once the script runs out.
        script_on_dry(ScriptDry::Throw);
        // Cut shows two boxes in turn; clicking the first away lets shows_message check the text
        // of the second.
        if (click_first_box_away) queue_continue_click();
        return shows_message(text, action);
    }

    // Runs an operation that shows one message box and clicks it away.
    template <typename Action>
    void dismissing_message(Action action) {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        // Exactly one click is queued. Checking that none remains afterwards shows that a box
        // appeared and consumed it.
        queue_continue_click();
        action();
        EXPECT_EQ(script_remaining(), 0) << "a message box took the click";
    }

    // Half, quarter, eighth, 16th, 32nd, 32nd: starts at cells 1, 17, 25, 29, 31, 32.
    void fill_sheet_one(int track) {
        // Unit lengths 16, 8, 4, 2, 1 and 1 fill the 32 cells of the first sheet exactly. Only the
        // half and the quarter carry effects, and the digits tests read them.
        append(track, {note(37, VALUE_HALF, 0x0C21), note(39, VALUE_QUARTER, 0x0A34), note(41, VALUE_EIGHTH),
                       note(42, VALUE_16TH), note(44, VALUE_32ND), note(46, VALUE_32ND)});
    }
};

// --- band geometry and dragging -------------------------------------------

TEST_F(HilightTest, PointerXFallsOnTheLeftEdgeOfItsCell) {
    // Every x left of the second boundary maps to the first boundary, 12, including the pixels
    // before it.
    for (int16_t x = 0; x <= 37; ++x) EXPECT_EQ(band_boundary(x), 12) << "x " << x;
    const struct {
        int16_t x, boundary;
    } cases[] = {{38, 31}, {56, 31}, {57, 50}, {608, 601}, {626, 601}, {627, 620}, {639, 620}};
    // Boundaries lie 19 pixels apart: 38 to 56 map to 31, and 57 maps to 50. 627 to 639 map to
    // 620, the boundary after 601, which closes the last cell.
    for (const auto& c : cases) EXPECT_EQ(band_boundary(c.x), c.boundary) << "x " << c.x;

    // The drag uses the same rule at both ends.
    right_drag(5, staff_top(2) + 30, 38, 3);
    // The press at x 5 maps to 12 and the release at 38 maps to 31, so the band spans exactly one
    // cell.
    EXPECT_EQ(g_hilight.track, 2);
    EXPECT_EQ(g_hilight.left_x, 12);
    EXPECT_EQ(g_hilight.right_x, 31);
}

TEST_F(HilightTest, DragFromRightToLeftGivesTheSameHilightAndScreen) {
    const struct {
        int track, x1, x2;
    } cases[] = {{1, 100, 400}, {3, 57, 637}, {4, 2, 300}, {2, 600, 637}};
    for (const auto& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track) + " x " + std::to_string(c.x1) + ".." + std::to_string(c.x2));
        const int y = staff_top(c.track) + 20;
        const Pixels clean = grab({0, 0, 639, 479});

        // Seven steps leave six intermediate bands on screen along the way; the inverted_columns
        // check below proves each was undone.
        right_drag(c.x1, y, c.x2, 7);
        const Hilight forward = g_hilight;
        const Pixels forward_screen = grab({0, 0, 639, 479});
        // Dropping must give back the exact clean screen, because the band is drawn by inversion
        // and inverting again erases it.
        drop_hilight();
        EXPECT_TRUE(grab({0, 0, 639, 479}) == clean) << "dropping erases the band";

        // Same drag in reverse; the hilight stores min and max of the two boundaries, so the
        // direction of the drag leaves no trace.
        right_drag(c.x2, y, c.x1, 7);
        EXPECT_EQ(g_hilight.track, forward.track);
        EXPECT_EQ(g_hilight.left_x, forward.left_x);
        EXPECT_EQ(g_hilight.right_x, forward.right_x);
        EXPECT_EQ(g_hilight.left_x, band_boundary(int16_t(std::min(c.x1, c.x2))));
        EXPECT_EQ(g_hilight.right_x, band_boundary(int16_t(std::max(c.x1, c.x2))));
        EXPECT_TRUE(grab({0, 0, 639, 479}) == forward_screen);
        // Every band drawn on the way was erased again: only the last remains.
        EXPECT_EQ(inverted_columns(c.track), columns(g_hilight.left_x, g_hilight.right_x));
        drop_hilight();
    }
}

TEST_F(HilightTest, RightClickWithoutMovingMakesACursor) {
    // Steps 1 with x1 == x2 queues one move to the same point, so press and release fall on one
    // cell.
    right_drag(200, staff_top(3) + 60, 200, 1);
    EXPECT_EQ(g_hilight.track, 3);
    EXPECT_EQ(g_hilight.left_x, band_boundary(200));
    EXPECT_EQ(g_hilight.right_x, g_hilight.left_x);
    EXPECT_TRUE(hilight_active());
    // With left_x == right_x the inclusive XOR loop inverts one column, and only on the hilighted
    // track.
    EXPECT_EQ(inverted_columns(3), columns(g_hilight.left_x, g_hilight.left_x)) << "a one-pixel line";
    for (int t : {1, 2, 4}) EXPECT_TRUE(inverted_columns(t).empty());
}

TEST_F(HilightTest, PressOutsideEveryStaffDropsTheOldBandAndLeavesNone) {
    const Pixels clean = grab({0, 0, 639, 479});
    const struct {
        const char* name;
        int x, y;
    } presses[] = {
        {"between systems 1 and 2", 100, 140},
        {"left of the staff area", 0, staff_top(2) + 10},
        {"right of the staff area", 638, staff_top(2) + 10},
        {"just above a system", 300, staff_top(3) - BAND_TOP_ABOVE - 1},
        {"just below a system", 300, staff_top(4) + BAND_BOTTOM_BELOW + 1},
    };
    // Each round first makes a real band on track 1, then checks that a press outside every system
    // erases it and leaves track 0.
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        right_drag(100, staff_top(1) + 10, 300, 3);
        ASSERT_TRUE(hilight_active());
        // x 0 and 638 lie outside the staff area while 1 and 637 are inside (next test). One pixel
        // beyond BAND_TOP_ABOVE or BAND_BOTTOM_BELOW also counts as outside.
        right_drag(p.x, p.y, 300, 3);
        EXPECT_EQ(g_hilight.track, 0);
        EXPECT_FALSE(hilight_active());
        EXPECT_TRUE(grab({0, 0, 639, 479}) == clean);
    }
}

// The top row staff_top - BAND_TOP_ABOVE and the bottom row staff_top + BAND_BOTTOM_BELOW both
// belong to the system, so its vertical range is inclusive at both ends.
TEST_F(HilightTest, PressOnTheEdgeOfASystemStartsABand) {
    const struct {
        int track, x, y;
    } presses[] = {
        {1, 1, staff_top(1) - BAND_TOP_ABOVE},
        {2, 637, staff_top(2) + BAND_BOTTOM_BELOW},
        {4, 1, staff_top(4) + BAND_BOTTOM_BELOW},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE("x " + std::to_string(p.x) + " y " + std::to_string(p.y));
        right_drag(p.x, p.y, 200, 3);
        EXPECT_EQ(g_hilight.track, p.track);
        // The band runs from the lower boundary to the higher one, whichever end the press was at.
        EXPECT_EQ(g_hilight.left_x, std::min(band_boundary(int16_t(p.x)), band_boundary(200)));
        EXPECT_EQ(g_hilight.right_x, std::max(band_boundary(int16_t(p.x)), band_boundary(200)));
        drop_hilight();
    }
}

TEST_F(HilightTest, ReleaseBeforeTheFirstLookLeavesNoHilight) {
    script_move(300, staff_top(2) + 10);
    // Press and release are both queued before start_hilight first looks, so the button is already
    // up when it does.
    script_click(300, staff_top(2) + 10, BUTTON_RIGHT);  // press and release between two polls
    while (!mouse_pressed(BUTTON_RIGHT)) {
    }
    start_hilight();
    // In this case left_x becomes NO_BOUNDARY and nothing is drawn. The commands test treats this
    // state as nothing hilighted.
    EXPECT_EQ(g_hilight.left_x, NO_BOUNDARY);
    EXPECT_FALSE(hilight_active());
    EXPECT_TRUE(inverted_columns(2).empty());
}

TEST_F(HilightTest, RightClickThatDropsAHilightDoesNotSpoilTheNextDrag) {
    right_drag(100, staff_top(1) + 10, 300, 3);
    ASSERT_TRUE(hilight_active());
    // The main loop takes this press and drops the hilight; its release is
    // never asked for.
    script_click(500, staff_top(1) + 10, BUTTON_RIGHT);
    // Only the press of this click is taken; its release stays queued ahead of the next drag's
    // events.
    while (!mouse_pressed(BUTTON_RIGHT)) {
    }
    drop_hilight();

    right_drag(250, staff_top(2) + 10, 420, 4);
    EXPECT_EQ(g_hilight.track, 2);
    EXPECT_EQ(g_hilight.left_x, band_boundary(250));
    // The second band ends at 420, not at the stale release from the earlier click, and track 1
    // shows no band.
    EXPECT_EQ(g_hilight.right_x, band_boundary(420));
    EXPECT_EQ(inverted_columns(2), columns(g_hilight.left_x, g_hilight.right_x));
    EXPECT_TRUE(inverted_columns(1).empty());
}

TEST_F(HilightTest, DropKeepsTheBoundariesAndShowDrawsTheBandAgain) {
    right_drag(60, staff_top(4) + 10, 250, 3);
    const Hilight h = g_hilight;
    const Pixels with_band = grab({0, 0, 639, 479});
    // drop_hilight clears only the track. left_x and right_x survive, so restoring the track alone
    // is enough for show_hilight.
    drop_hilight();
    EXPECT_EQ(g_hilight.track, 0);
    EXPECT_EQ(g_hilight.left_x, h.left_x);
    EXPECT_EQ(g_hilight.right_x, h.right_x);
    EXPECT_TRUE(inverted_columns(4).empty());
    // A second drop with track 0 must not invert anything, or it would draw the band back.
    drop_hilight();  // nothing left to erase
    EXPECT_TRUE(inverted_columns(4).empty());

    // g_hilight is restored and the track repainted, so show_hilight draws on a clean staff and
    // must reproduce the screen grabbed before the drop.
    g_hilight = h;
    redraw_track(score, 4);
    show_hilight();
    EXPECT_TRUE(grab({0, 0, 639, 479}) == with_band);
}

TEST_F(HilightTest, PictureOfABandOverNotes) {
    fill_sheet_one(2);
    redraw_track(score, 2);
    // Both ends point 3 pixels into cells 17 and 29, so band_boundary gives their left edges. The
    // band covers cells 17 to 28, as staff_with_band(2, cell_x(17), cell_x(29)) expects.
    right_drag(column_x(17) + 3, staff_top(2) + 20, column_x(29) + 3, 6);
    dump_png("hilight_band");  // into $DAVADEZ_PNG_DIR when set
    EXPECT_TRUE(grab(system_band(staff_top(2))) == staff_with_band(2, cell_x(17), cell_x(29)));
}

// --- the selection ------------------------------------------------------------

TEST_F(HilightTest, NotesThatBeginInsideTheBandAreSelected) {
    // Selection is by start cell: a record belongs only if it begins inside the band. first is its
    // 1-based index on the track.
    fill_sheet_one(1);
    track_records(score, 1);
    const struct {
        int a, b, first, count;
    } cases[] = {
        {2, 10, 0, 0},   // wholly inside the half note
        {17, 17, 2, 1},  // the quarter begins there and runs past
        {16, 29, 2, 3},  // the half reaches in but began before
        {1, 32, 1, 6},
        {31, 32, 5, 2},
        {17, 16, 0, 0},  // a cursor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cells " + std::to_string(c.a) + ".." + std::to_string(c.b));
        set_band(1, c.a, c.b);
        // Case 16..29: the half began at cell 1 and is left out, while the quarter, eighth and
        // 16th starting at 17, 25 and 29 give first 2 and count 3.
        const HilightSelection sel = hilight_selection(score);
        EXPECT_EQ(sel.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(sel.first, c.first);
        }
    }
}

TEST_F(HilightTest, SelectionStartsAfterANoteCarriedOverFromThePreviousSheet) {
    // Three quarters and a half that runs 8 units into sheet 2, then a quarter.
    append(1, {note(37, VALUE_QUARTER), note(38, VALUE_QUARTER), note(39, VALUE_QUARTER), note(40, VALUE_HALF),
               note(41, VALUE_QUARTER)});
    // The three quarters use cells 1 to 24 and the half runs from 25 to 40, so sheet 2 opens with
    // 8 units already covered and the fifth record starts at its cell 9.
    score.current_sheet = 2;
    locate_track(score, 1, 2);
    ASSERT_EQ(score.sheet_offset[1], 8);
    // Cells 1 to 8 of sheet 2 hold only the tail of a record that began on sheet 1, so nothing is
    // selected.
    set_band(1, 1, 8);
    EXPECT_EQ(hilight_selection(score).count, 0);
    set_band(1, 9, 9);
    const HilightSelection sel = hilight_selection(score);
    EXPECT_EQ(sel.count, 1);
    EXPECT_EQ(sel.first, 5);
}

// --- Copy, Clear, Cut, Paste ----------------------------------------------------

TEST_F(HilightTest, CommandsWithNothingHilightedSayWhyAndChangeNothing) {
    // A full clipboard is set up first, so the test can show that the failing commands below leave
    // it untouched.
    fill_sheet_one(1);
    set_band(1, 1, 32);
    copy_hilight(score);
    const int clip = clipboard_count();
    ASSERT_EQ(clip, 6);
    const auto before = records_of(1);

    const struct {
        const char* name;
        uint8_t track;
        int16_t left_x;
    } states[] = {{"no track", 0, 12}, {"released before the first look", 1, NO_BOUNDARY}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        // The aggregate order is left_x, right_x, track. g_hilight is set again before each
        // command because a command may change it, as Clear ends the hilight.
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        EXPECT_TRUE(says(NOTHING_TO_COPY_MESSAGE, [&] { copy_hilight(score); }));
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        EXPECT_TRUE(says(NOTHING_HILIGHTED_MESSAGE, [&] { clear_hilight(score); }));
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        EXPECT_TRUE(says(CURSOR_NOT_SET_MESSAGE, [&] { paste_clipboard(score); }));

        // Cut: Copy's message first, then Clear's once it is clicked away.
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        EXPECT_TRUE(says(NOTHING_TO_COPY_MESSAGE, [&] { cut_hilight(score); }));
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        // Cut reports both failures in turn: Copy's box first, then Clear's once the first is
        // clicked away.
        EXPECT_TRUE(says(NOTHING_HILIGHTED_MESSAGE, [&] { cut_hilight(score); }, true));

        // The silent ones.
        g_hilight = Hilight{s.left_x, s.left_x, s.track};
        // These four write commands and the digits query show no box. The digits come back 0 and 0
        // instead of the -1 passed in, and records and clipboard stay as they were.
        transpose_hilight(score, 1, 0);
        remove_hilight_accidentals(score);
        set_hilight_effect(score, 5, 5, 5);
        set_hilight_sample(score, 9);
        int16_t d1 = -1, d2 = -1;
        hilight_effect_digits(score, d1, d2);
        EXPECT_EQ(d1, 0);
        EXPECT_EQ(d2, 0);
        expect_records(1, before);
        EXPECT_EQ(clipboard_count(), clip);
    }
}

TEST_F(HilightTest, CopyTakesTheSelectedRecordsInOrderAndKeepsTheHilight) {
    fill_sheet_one(3);
    redraw_track(score, 3);
    // Cells 16 to 30 select records 2, 3 and 4, because the half began at cell 1.
    set_band(3, 16, 30);
    show_hilight();
    const Pixels screen = grab({0, 0, 639, 479});
    copy_hilight(score);
    const auto recs = records_of(3);
    ASSERT_EQ(clipboard_count(), 3);
    // Clipboard entries count from 1 while recs counts from 0, so entries[k] matches recs[k] here
    // only because the selection starts at record 2.
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(same_record(g_clipboard.entries[k], recs[k])) << k;
    // An entry with value code 0 ends the clipboard's contents.
    EXPECT_EQ(g_clipboard.entries[4].value_code, 0);
    // Copy changes neither the hilight nor the screen.
    EXPECT_TRUE(hilight_active());
    EXPECT_TRUE(grab({0, 0, 639, 479}) == screen);
}

TEST_F(HilightTest, CopyWithACursorEmptiesTheClipboardAndPasteThenSaysSo) {
    fill_sheet_one(1);
    set_band(1, 1, 32);
    copy_hilight(score);
    ASSERT_EQ(clipboard_count(), 6);

    // Copy with a cursor selects nothing. Unlike Copy with no track (previous test), it empties
    // the clipboard.
    set_band(1, 17, 16);
    copy_hilight(score);
    EXPECT_EQ(clipboard_count(), 0);
    for (int k = 1; k <= CLIPBOARD_ENTRIES; ++k) EXPECT_EQ(g_clipboard.entries[k].value_code, 0) << k;

    // The second paste, with its box clicked away, must leave track 1 exactly as before.
    const auto before = records_of(1);
    EXPECT_TRUE(says(CLIPBOARD_EMPTY_MESSAGE, [&] { paste_clipboard(score); }));
    set_band(1, 17, 16);
    dismissing_message([&] { paste_clipboard(score); });
    expect_records(1, before);
}

TEST_F(HilightTest, ClearDeletesTheSelectedRunAndEndsTheHilight) {
    fill_sheet_one(2);
    append(2, {note(50, VALUE_WHOLE)});  // on sheet 2
    const auto before = records_of(2);
    redraw_track(score, 2);
    set_band(2, 17, 30);
    show_hilight();
    clear_hilight(score);
    // Band 17..30 removes the quarter, eighth and 16th. The two 32nds and the whole note on sheet
    // 2 shift left behind the half.
    expect_records(2, {before[0], before[4], before[5], before[6]});
    // 16 for the half, 1 for each 32nd and 32 for the whole: the track length shrinks by the 14
    // units removed.
    EXPECT_EQ(score.track_length[2], 16 + 1 + 1 + 32);
    EXPECT_EQ(g_hilight.track, 0);
    // Clear resets both boundaries as well as the track, unlike drop_hilight.
    EXPECT_EQ(g_hilight.left_x, NO_BOUNDARY);
    EXPECT_EQ(g_hilight.right_x, NO_BOUNDARY);
    EXPECT_TRUE(grab(system_band(staff_top(2))) == staff_with_band(2, -1, -1)) << "repainted without the band";
}

TEST_F(HilightTest, ClearWithACursorDeletesNothingButErasesTheBand) {
    // Pitches 60 and 62 keep note heads off the row inverted_columns reads, so any black pixel
    // there is the cursor.
    append(4, {note(60, VALUE_HALF), note(62, VALUE_QUARTER)});  // clear of the row looked at
    const auto before = records_of(4);
    redraw_track(score, 4);
    // set_band(4, 5, 4) puts a cursor at cell 5, which lies inside the half note.
    set_band(4, 5, 4);
    show_hilight();
    ASSERT_EQ(inverted_columns(4).size(), 1u);
    clear_hilight(score);
    expect_records(4, before);
    EXPECT_TRUE(inverted_columns(4).empty());
    EXPECT_FALSE(hilight_active());
}

TEST_F(HilightTest, CutCopiesThenClears) {
    fill_sheet_one(1);
    const auto before = records_of(1);
    // Cells 29 to 32 select the 16th and the two 32nds, records 4 to 6, which are before[3] to
    // before[5].
    set_band(1, 29, 32);
    cut_hilight(score);
    ASSERT_EQ(clipboard_count(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(same_record(g_clipboard.entries[k], before[2 + k])) << k;
    expect_records(1, {before[0], before[1], before[2]});
    EXPECT_FALSE(hilight_active());
}

TEST_F(HilightTest, PasteGoesBeforeTheNoteAtTheCursorAfterOneItLiesInAtTheEndPastThem) {
    const NoteRecord half = note(37, VALUE_HALF), q1 = note(39, VALUE_QUARTER), e1 = note(41, VALUE_EIGHTH);
    // Each case copies this lone 32nd with a one-cell band, then rebuilds a half, quarter and
    // eighth track to paste into.
    const NoteRecord pasted = note(60, VALUE_32ND, 0x0301, 7);
    const struct {
        const char* name;
        int cell;
        int index;  // where the pasted note ends up, 1-based
    } cases[] = {
        {"first cell of the first note", 1, 1},
        {"inside the half note", 5, 2},
        {"last cell of the half note", 16, 2},
        {"first cell of the quarter", 17, 2},
        {"inside the eighth", 27, 4},
        {"past the last note", 30, 4},
        {"last cell of the sheet", 32, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_all_tracks(score);
        append(1, {pasted});
        set_band(1, 1, 1);
        copy_hilight(score);
        clear_all_tracks(score);
        append(1, {half, q1, e1});  // cells 1, 17, 25..28

        // The note index is the 1-based position expected for the pasted note. A cursor on a
        // note's first cell pastes before it, a cursor inside a note pastes after it, and a cursor
        // past the last note appends.
        set_band(1, c.cell, c.cell - 1);
        paste_clipboard(score);
        std::vector<NoteRecord> want{half, q1, e1};
        want.insert(want.begin() + (c.index - 1), pasted);
        expect_records(1, want);
        // The pasted 32nd adds one unit to 16 + 8 + 4.
        EXPECT_EQ(score.track_length[1], 16 + 8 + 4 + 1);
    }
}

TEST_F(HilightTest, PasteWithABandUsesItsFirstCell) {
    append(1, {note(37, VALUE_QUARTER), note(38, VALUE_QUARTER)});
    set_band(1, 1, 1);
    copy_hilight(score);
    // The band's first cell is 3, which falls inside the first quarter, so the paste goes after
    // that quarter, as for a cursor there.
    set_band(1, 3, 12);  // from inside the first quarter
    paste_clipboard(score);
    const auto recs = records_of(1);
    ASSERT_EQ(recs.size(), 3u);
    // recs[1] is the pasted copy of the first quarter, and the second quarter moves to recs[2].
    EXPECT_EQ(recs[1].period, period_table[37]);
    EXPECT_EQ(recs[2].period, period_table[38]);
}

TEST_F(HilightTest, PasteIntoCellsCoveredByANoteFromThePreviousSheetGoesBeforeTheSheetsFirstNote) {
    append(1, {note(37, VALUE_QUARTER), note(38, VALUE_QUARTER), note(39, VALUE_QUARTER), note(40, VALUE_HALF),
               note(41, VALUE_QUARTER)});
    const NoteRecord pasted = note(70, VALUE_16TH);
    // Only entry 1 is written; entry 2 is still empty after SetUp's reset, so the clipboard holds
    // one record.
    g_clipboard.entries[1] = pasted;
    score.current_sheet = 2;
    locate_track(score, 1, 2);
    // Cell 3 of sheet 2 lies inside the half carried over from sheet 1. The paste goes before the
    // sheet's first own note, record 5, and lands at recs[4].
    set_band(1, 3, 2);
    paste_clipboard(score);
    const auto recs = records_of(1);
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_TRUE(same_record(recs[4], pasted));
}

TEST_F(HilightTest, RepeatedPasteAtOneCursorInsertsAtTheSameIndexEachTime) {
    const NoteRecord x = note(37, VALUE_QUARTER), y = note(44, VALUE_QUARTER);
    // The clipboard takes a 32nd and a 16th rest, 3 units in all; the band 1..3 covers both start
    // cells.
    const NoteRecord a = note(50, VALUE_32ND, 0, 3), b = rest(REST_16TH, 0x0C10, 4);
    append(1, {a, b});
    set_band(1, 1, 3);
    copy_hilight(score);
    clear_all_tracks(score);
    append(1, {x, y});

    redraw_track(score, 1);
    // x fills cells 1 to 8, so cell 9 is y's first cell, and each paste goes before y.
    set_band(1, 9, 8);  // the first cell of y
    show_hilight();
    const Hilight cursor = g_hilight;
    for (int n = 1; n <= 3; ++n) {
        paste_clipboard(score);
        EXPECT_EQ(clipboard_count(), 2) << "the clipboard is kept";
    }
    // Each paste inserts at the same index before y, so the three copies pile up between x and y.
    expect_records(1, {x, a, b, a, b, a, b, y});
    // Two quarters of 8 units each, plus three pastes of 3 units.
    EXPECT_EQ(score.track_length[1], 16 + 3 * 3);
    EXPECT_EQ(g_hilight.track, cursor.track);
    EXPECT_EQ(g_hilight.left_x, cursor.left_x);
    EXPECT_EQ(g_hilight.right_x, cursor.right_x);
    EXPECT_TRUE(grab(system_band(staff_top(1))) == staff_with_band(1, cursor.left_x, cursor.right_x))
        << "repainted with the cursor";
}

TEST_F(HilightTest, AFullSheetOf32ndsFillsTheClipboardAndPastesWhole) {
    std::vector<NoteRecord> sheet;
    // Every record differs in period, effect and sample, so same_record would catch any shift or
    // swap in the copy.
    for (int k = 0; k < CLIPBOARD_ENTRIES; ++k) sheet.push_back(note(20 + k, VALUE_32ND, uint16_t(k), uint8_t(1 + k)));
    for (const NoteRecord& r : sheet) append(2, {r});
    const NoteRecord other = note(60, VALUE_HALF);
    append(4, {other});

    set_band(2, 1, 32);
    copy_hilight(score);
    ASSERT_EQ(clipboard_count(), CLIPBOARD_ENTRIES);
    EXPECT_TRUE(same_record(g_clipboard.entries[CLIPBOARD_ENTRIES], sheet.back()));

    // set_band(4, 1, 0) puts a cursor at cell 1, on the first cell of other, so the whole sheet
    // goes in front of it.
    set_band(4, 1, 0);
    paste_clipboard(score);
    std::vector<NoteRecord> want = sheet;
    want.push_back(other);
    expect_records(4, want);
    EXPECT_EQ(score.track_length[4], CLIPBOARD_ENTRIES + VALUE_HALF);
}

// Every operation reads and writes the hilighted track, whichever track
// happens to be in the buffer when it is called.
TEST_F(HilightTest, OperationsWorkOnTheHilightedTrackWhicheverIsResident) {
    // Record a carries a sharp and the effect digits 4 and 7. Each case below fixes exactly which
    // bits the operation may touch.
    const NoteRecord a = note(40, VALUE_QUARTER, uint16_t(ACCIDENTAL_SHARP | 0x0A47), 5);
    const NoteRecord b = note(50, VALUE_QUARTER, 0x0123, 6);
    const NoteRecord pasted = note(70, VALUE_EIGHTH, 0, 8);
    const NoteRecord other = note(30, VALUE_HALF, 0x0B99, 2);

    // Every case rebuilds the tracks so that track 1, not the hilighted track 3, is resident when
    // the operation runs.
    const struct {
        const char* name;
        void (*run)(ScoreStore&);
        std::vector<NoteRecord> want;  // track 3 afterwards
    } cases[] = {
        {"copy", [](ScoreStore& s) { copy_hilight(s); }, {a, b}},
        {"clear", [](ScoreStore& s) { clear_hilight(s); }, {b}},
        {"paste", [](ScoreStore& s) { paste_clipboard(s); }, {pasted, a, b}},
        {"transpose", [](ScoreStore& s) { transpose_hilight(s, 1, 0); },
         {note(52, VALUE_QUARTER, uint16_t(ACCIDENTAL_SHARP | 0x0A47), 5), b}},
        {"accidentals", [](ScoreStore& s) { remove_hilight_accidentals(s); }, {note(39, VALUE_QUARTER, 0x0A47, 5), b}},
        {"effect", [](ScoreStore& s) { set_hilight_effect(s, 2, -1, -1); },
         {note(40, VALUE_QUARTER, uint16_t(ACCIDENTAL_SHARP | 0x0247), 5), b}},
        {"sample", [](ScoreStore& s) { set_hilight_sample(s, 9); },
         {note(40, VALUE_QUARTER, uint16_t(ACCIDENTAL_SHARP | 0x0A47), 9), b}},
        {"snapshot", [](ScoreStore& s) { snapshot_hilight(s); }, {a, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_all_tracks(score);
        reset_hilight();
        g_clipboard.entries[1] = pasted;
        append(3, {a, b});
        append(1, {other, other});
        // Track 1 was appended last and is resident. This assertion guards the premise of the
        // whole test.
        ASSERT_EQ(score.resident_track, 1);
        // Cells 1 to 8 select only a, the quarter starting at cell 1; b starts at cell 9.
        set_band(3, 1, 8);
        c.run(score);
        expect_records(3, c.want);
        // Track 1 must come out unchanged, so no write meant for track 3 landed in the resident
        // buffer.
        expect_records(1, {other, other});
    }

    // What the reading operations took.
    clear_all_tracks(score);
    append(3, {a, b});
    append(1, {other});
    set_band(3, 1, 8);
    // Track 1 holds one record here, so an operation that read the resident track instead would
    // copy other, not a.
    copy_hilight(score);
    ASSERT_EQ(clipboard_count(), 1);
    EXPECT_TRUE(same_record(g_clipboard.entries[1], a));
    track_records(score, 1);
    snapshot_hilight(score);
    EXPECT_TRUE(same_record(g_hilight_snapshot.entries[1], a));
    track_records(score, 1);
    int16_t d1 = 0, d2 = 0;
    hilight_effect_digits(score, d1, d2);
    // The two digits are the low two nibbles of the effect word: 0x0A47 gives 4 and 7, just as
    // 0x0C21 gives 2 and 1 further down.
    EXPECT_EQ(d1, 4);
    EXPECT_EQ(d2, 7);
}

TEST_F(HilightTest, PasteThatWouldPassTheTrackLimitIsRefusedWhole) {
    append(1, {note(37, VALUE_EIGHTH), note(39, VALUE_16TH)});
    // Cells 1 to 6 cover the eighth (4 units) and the 16th (2 units), so each paste adds 6 units.
    set_band(1, 1, 6);
    copy_hilight(score);  // 6 units
    ASSERT_EQ(clipboard_count(), 2);

    const struct {
        int length;
        bool accepted;
    } cases[] = {{4091, false}, {4090, true}, {4096, false}};
    // 4090 + 6 reaches MAX_TRACK_UNITS exactly and is accepted. 4091 + 6 goes one unit over and is
    // refused whole, with no partial paste.
    for (const auto& c : cases) {
        SCOPED_TRACE("track length " + std::to_string(c.length));
        clear_all_tracks(score);
        int left = c.length;
        // Whole rests of 32 units first, then the shorter rests greedily. For example, 4091 is 127
        // wholes plus 16 + 8 + 2 + 1.
        while (left >= 32) {
            append(1, {rest(REST_WHOLE)});
            left -= 32;
        }
        for (uint8_t code : {REST_HALF, REST_QUARTER, REST_EIGHTH, REST_16TH, REST_32ND})
            while (left >= value_units(code)) {
                append(1, {rest(code)});
                left -= value_units(code);
            }
        ASSERT_EQ(score.track_length[1], c.length);
        const auto before = records_of(1);
        // A cursor at cell 1 pastes at the very start, before every filler rest.
        set_band(1, 1, 0);
        if (c.accepted) {
            paste_clipboard(score);
            // The accepted case lands exactly on the limit.
            EXPECT_EQ(score.track_length[1], MAX_TRACK_UNITS);
            EXPECT_EQ(records_of(1).size(), before.size() + 2);
        } else {
            // The paste is tried twice: once to read the box's text, and once with the box clicked
            // away to check that nothing changed.
            EXPECT_TRUE(says(NO_ROOM_MESSAGE, [&] { paste_clipboard(score); }));
            set_band(1, 1, 0);
            dismissing_message([&] { paste_clipboard(score); });
            expect_records(1, before);
            EXPECT_EQ(score.track_length[1], c.length);
        }
    }
}

// --- transposition and accidentals ------------------------------------------------

TEST_F(HilightTest, TransposeRespellsOnBlackKeys) {
    // The effect word carries the accidental bits next to the effect itself. ACCIDENTAL_MASK and
    // EFFECT_MOD_MASK split the two parts.
    constexpr uint16_t NAT = ACCIDENTAL_NONE, FLAT = ACCIDENTAL_FLAT, SHARP = ACCIDENTAL_SHARP;
    const struct {
        const char* name;
        int index;
        uint16_t accidental;
        int16_t octaves, half_steps;
        int want_index;
        uint16_t want_accidental;
    } cases[] = {
        {"E -1 gives E flat", 41, NAT, 0, -1, 40, FLAT},
        {"E -3 gives C sharp", 41, NAT, 0, -3, 38, SHARP},
        {"C +1 octave -11 gives C sharp", 37, NAT, 1, -11, 38, SHARP},
        {"D +1 gives D sharp", 39, NAT, 0, 1, 40, SHARP},
        {"D -2 gives C", 39, NAT, 0, -2, 37, NAT},
        {"C sharp up an octave stays sharp", 38, SHARP, 1, 0, 50, SHARP},
        {"D flat down two octaves stays flat", 38, FLAT, -2, 0, 14, FLAT},
        {"a sharp moved down keeps its sharp", 40, SHARP, 0, -2, 38, SHARP},
        {"F sharp -1 lands on white F", 43, SHARP, 0, -1, 42, NAT},
        {"B flat +2 lands on white C", 47, FLAT, 0, 2, 49, NAT},
        {"nothing moves with 0 and 0", 43, SHARP, 0, 0, 43, SHARP},
        {"a flat stays flat with 0 and 0", 40, FLAT, 0, 0, 40, FLAT},
        {"a white key stays natural with 0 and 0", 42, NAT, 0, 0, 42, NAT},
        {"a natural on a black key at 0 becomes sharp", 43, NAT, 0, 0, 43, SHARP},
        {"top note up stays", 95, NAT, 0, 3, 95, NAT},  // C9 (97), period 1, is the highest
        {"low note down an octave stays", 5, FLAT, -1, 0, 5, FLAT},
        {"lowest reachable", 13, NAT, -1, 0, 1, NAT},
        {"highest reachable", 85, NAT, 1, 0, 97, NAT},
    };
    // One octave is 12 table steps, as 38 to 50 shows. A move that would leave the table keeps the
    // note where it was, as in 95 + 3 and 5 - 12, while 13 - 12 and 85 + 12 reach the ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_all_tracks(score);
        // 0x0C25 is ORed with the accidental, so the check below can show the effect part survives
        // every respelling.
        const uint16_t effect = uint16_t(0x0C25 | c.accidental);
        append(2, {note(c.index, VALUE_QUARTER, effect, 6)});
        set_band(2, 1, 1);
        transpose_hilight(score, c.octaves, c.half_steps);
        const NoteRecord r = records_of(2)[0];
        // The pairs fix both the new table index and the accidental the transposed note must
        // carry.
        EXPECT_EQ(r.period, period_table[c.want_index]);
        EXPECT_EQ(r.effect_word & ACCIDENTAL_MASK, c.want_accidental);
        EXPECT_EQ(r.effect_word & EFFECT_MOD_MASK, 0x0C25) << "the effect itself stays";
        EXPECT_EQ(r.value_code, VALUE_QUARTER);
        EXPECT_EQ(r.sample, 6);
    }
}

TEST_F(HilightTest, TransposeMovesOnlyHilightedNotesAndLeavesRestsAndStrays) {
    // Start cells are 1, 9, 10, 12 and 13, so the band 9..12 covers high, the rest and low.
    const NoteRecord before_band = note(40, VALUE_QUARTER);
    const NoteRecord high = note(96, VALUE_32ND);
    const NoteRecord r = rest(REST_16TH, 0x0A12);
    const NoteRecord low = note(50, VALUE_32ND);
    const NoteRecord after_band = note(60, VALUE_HALF);
    append(1, {before_band, high, r, low, after_band});  // cells 1, 9, 10, 12, 13
    set_band(1, 9, 12);
    // Two half steps move low from 50 to 52. high would go from 96 to 98, past the table's top, so
    // it stays where it was.
    transpose_hilight(score, 0, 2);
    const auto recs = records_of(1);
    EXPECT_TRUE(same_record(recs[0], before_band));
    EXPECT_TRUE(same_record(recs[1], high)) << "would leave the table";
    EXPECT_TRUE(same_record(recs[2], r)) << "a rest keeps period 0";
    EXPECT_EQ(recs[3].period, period_table[52]);
    EXPECT_TRUE(same_record(recs[4], after_band));
    EXPECT_TRUE(hilight_active());
}

TEST_F(HilightTest, RemovingAccidentalsUndoesTheirHalfStep) {
    // The top bits that 0x3C21 and 0x1005 lose mark the accidental; the effect bits below them
    // stay.
    const NoteRecord sharp = note(40, VALUE_32ND, 0x3C21);
    const NoteRecord flat = note(40, VALUE_32ND, 0x1005);
    const NoteRecord natural = note(40, VALUE_32ND, 0x0005);
    const NoteRecord lowest_sharp = note(1, VALUE_32ND, ACCIDENTAL_SHARP);
    const NoteRecord highest_flat = note(120, VALUE_32ND, ACCIDENTAL_FLAT);
    const NoteRecord marked_rest = rest(REST_32ND, ACCIDENTAL_SHARP | 0x0A00);
    const NoteRecord outside = note(40, VALUE_32ND, ACCIDENTAL_SHARP);
    append(3, {sharp, flat, natural, lowest_sharp, highest_flat, marked_rest, outside});
    // Cells 1 to 6 cover the first six 32nds. outside, at cell 7, keeps its sharp.
    set_band(3, 1, 6);
    remove_hilight_accidentals(score);
    // The sharp drops a step from 40 to 39 and the flat rises to 41. At the table's ends, 1 and
    // 120 only lose the mark, and the rest keeps its period 0 and its 0x0A00.
    expect_records(3, {note(39, VALUE_32ND, 0x0C21), note(41, VALUE_32ND, 0x0005), natural,
                       note(1, VALUE_32ND), note(120, VALUE_32ND), rest(REST_32ND, 0x0A00), outside});
}

// --- effects, samples, digits, snapshot ---------------------------------------------

TEST_F(HilightTest, EffectChangesSetOnlyTheirBitsOnNotesAndRests) {
    const struct {
        int16_t command, digit1, digit2;
        uint16_t want;  // from 0x3A5C
    } cases[] = {
        {0, -1, -1, 0x305C}, {15, -1, -1, 0x3F5C}, {-1, 9, -1, 0x3A9C}, {-1, -1, 0, 0x3A50},
        {4, 0, 15, 0x340F},  {-1, -1, -1, 0x3A5C},
    };
    // Each of command, digit1 and digit2 replaces one nibble of 0x3A5C, and -1 leaves that nibble
    // alone. For example, command 4, digit1 0 and digit2 15 give 0x340F, with the top nibble 0x3
    // kept.
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        clear_all_tracks(score);
        append(4, {note(40, VALUE_32ND, 0x3A5C), rest(REST_32ND, 0x3A5C), note(40, VALUE_32ND, 0x3A5C)});
        // Cells 1 and 2 cover the note and the rest; the third record, at cell 3, lies outside the
        // band.
        set_band(4, 1, 2);
        set_hilight_effect(score, c.command, c.digit1, c.digit2);
        const auto recs = records_of(4);
        EXPECT_EQ(recs[0].effect_word, c.want);
        EXPECT_EQ(recs[1].effect_word, c.want) << "rests too";
        EXPECT_EQ(recs[1].period, 0);
        EXPECT_EQ(recs[2].effect_word, 0x3A5C) << "outside the band";
    }
}

TEST_F(HilightTest, SampleChangeReachesRestsInTheBandOnly) {
    // Each eighth takes 4 cells, so the records start at cells 1, 5 and 9.
    append(2, {note(40, VALUE_EIGHTH, 0, 2), rest(REST_EIGHTH, 0, 2), note(40, VALUE_EIGHTH, 0, 2)});
    redraw_track(score, 2);
    // Cells 1 to 8 reach the note and the rest; the third record at cell 9 keeps sample 2.
    set_band(2, 1, 8);
    show_hilight();
    set_hilight_sample(score, 17);
    const auto recs = records_of(2);
    EXPECT_EQ(recs[0].sample, 17);
    EXPECT_EQ(recs[1].sample, 17);
    EXPECT_EQ(recs[1].period, 0);
    EXPECT_EQ(recs[2].sample, 2);
    // Changing the sample repaints the track with the band still drawn over cells 1 to 8.
    EXPECT_TRUE(grab(system_band(staff_top(2))) == staff_with_band(2, cell_x(1), cell_x(9)))
        << "repainted with the band";
}

TEST_F(HilightTest, EffectDigitsComeFromTheFirstSelectedRecord) {
    // Cases 2..16 and 25..32 give 0 and 0: the first has no record starting in it, and the second
    // starts at the eighth, whose effect is 0.
    fill_sheet_one(1);  // effects 0x0C21 at cell 1, 0x0A34 at cell 17
    const struct {
        int a, b;
        int16_t d1, d2;
    } cases[] = {{1, 32, 2, 1}, {17, 32, 3, 4}, {2, 16, 0, 0}, {25, 32, 0, 0}};
    for (const auto& c : cases) {
        set_band(1, c.a, c.b);
        int16_t d1 = -1, d2 = -1;
        hilight_effect_digits(score, d1, d2);
        EXPECT_EQ(d1, c.d1) << "cells " << c.a << ".." << c.b;
        EXPECT_EQ(d2, c.d2) << "cells " << c.a << ".." << c.b;
    }
    // Track 2 is made resident first, so the query must load track 1 before it reads the quarter's
    // digit 3.
    track_records(score, 2);
    set_band(1, 17, 32);
    int16_t d1 = 0, d2 = 0;
    hilight_effect_digits(score, d1, d2);
    EXPECT_EQ(score.resident_track, 1) << "the hilighted track is made resident";
    EXPECT_EQ(d1, 3);
}

TEST_F(HilightTest, SnapshotHoldsTheSelectionFollowedByZeros) {
    // 32 32nds with distinct fields fill the first sheet; samples wrap from 30 back to 1.
    for (int k = 0; k < 32; ++k) append(1, {note(30 + k, VALUE_32ND, uint16_t(k), uint8_t(1 + k % 30))});
    // The last snapshot entry is filled beforehand, so the test shows snapshot_hilight clears the
    // entries past the selection.
    g_hilight_snapshot.entries[SNAPSHOT_ENTRIES] = note(40, VALUE_HALF);  // stale
    set_band(1, 1, 32);
    snapshot_hilight(score);
    const auto recs = records_of(1);
    for (int k = 1; k <= 32; ++k) EXPECT_TRUE(same_record(g_hilight_snapshot.entries[k], recs[k - 1])) << k;
    EXPECT_EQ(g_hilight_snapshot.entries[SNAPSHOT_ENTRIES].value_code, 0);

    // A shorter selection overwrites entries 1 and 2 and zeros every entry after them, including
    // the 32 filled before.
    set_band(1, 3, 4);
    snapshot_hilight(score);
    EXPECT_TRUE(same_record(g_hilight_snapshot.entries[1], recs[2]));
    EXPECT_TRUE(same_record(g_hilight_snapshot.entries[2], recs[3]));
    for (int k = 3; k <= SNAPSHOT_ENTRIES; ++k) EXPECT_EQ(g_hilight_snapshot.entries[k].value_code, 0) << k;

    // With no hilighted track the snapshot is emptied rather than left as it was.
    g_hilight.track = 0;
    snapshot_hilight(score);
    EXPECT_EQ(g_hilight_snapshot.entries[1].value_code, 0);
}

TEST_F(HilightTest, ResetEmptiesTheClipboardAndTheHilight) {
    fill_sheet_one(1);
    set_band(1, 1, 32);
    copy_hilight(score);
    // One call clears the clipboard, through its last entry, and the hilight with both its
    // boundaries.
    reset_hilight();
    EXPECT_EQ(clipboard_count(), 0);
    EXPECT_EQ(g_clipboard.entries[CLIPBOARD_ENTRIES].value_code, 0);
    EXPECT_EQ(g_hilight.track, 0);
    EXPECT_EQ(g_hilight.left_x, NO_BOUNDARY);
    EXPECT_EQ(g_hilight.right_x, NO_BOUNDARY);
}

}  // namespace
