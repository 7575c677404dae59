// Where the score sits on the screen: the sheet and staff areas, the four
// grand staves, their columns and steps, the bands cleared and hilighted
// around them and the play line. Every file that places something on a
// staff reads it from here.
#pragma once
#include <cstdint>

#include "score/note_entry.h"
#include "score/score_model.h"
#include "ui/rect.h"

// --- the four grand staves --------------------------------------------------------
constexpr int16_t STAFF_TOP_FIRST = 50;   // top line of track 1's upper staff
constexpr int16_t STAFF_TOP_STEP = 100;   // from one track's top line to the next
// y of the top line of track t's staff (1..4): 50, 150, 250, 350.
constexpr int16_t staff_top(int track) { return static_cast<int16_t>(STAFF_TOP_FIRST + (track - 1) * STAFF_TOP_STEP); }

// --- areas of the main screen (corners included) ----------------------------
constexpr Rect SHEET_AREA{0, 22, 639, 479};  // filled white at start-up
constexpr Rect STAFF_AREA{1, 40, 639, 450};  // a left press here places a note

// --- one grand staff ------------------------------------------------------------
// Every vertical place on a staff comes from the spacing of its lines.
constexpr int16_t SHEET_LEFT_X = 1;
constexpr int16_t SHEET_STAFF_WIDTH = 637;   // staff lines run x = 1 .. 638
constexpr int16_t SHEET_BAND_RIGHT_X = 637;  // the cleared band ends here
constexpr int16_t STAFF_SPACING = 8;         // pixels between staff lines
constexpr int LINES_PER_STAFF = 5;
// Top line to bottom line: the treble staff's four spaces, the two around
// middle C's place between the staves, the bass staff's four.
constexpr int GRAND_STAFF_SPACES = 2 * (LINES_PER_STAFF - 1) + 2;
constexpr int16_t GRAND_STAFF_HEIGHT = GRAND_STAFF_SPACES * STAFF_SPACING;

// Staff steps: a line at every even step, a space at every odd one; step 0
// is the top line. The offset of step k below the top line, half a spacing
// a step (rounded down for an odd spacing).
constexpr int16_t step_y(int k) {
    const int twice = k * STAFF_SPACING;
    return static_cast<int16_t>(twice >= 0 ? twice / 2 : -((1 - twice) / 2));
}
// The steps a note takes: LOWEST_STEP_ABOVE (the G over the treble staff)
// to HIGHEST_STEP_BELOW (the F under the bass staff), score/note_entry.h.
constexpr int16_t NOTE_HEAD_RX = 6;
constexpr int16_t NOTE_HEAD_RY = 3;

// The band cleared when a staff is drawn again: a spacing over the highest
// note head's place, down to the bottom of the lowest head.
constexpr int16_t BAND_ABOVE = static_cast<int16_t>(STAFF_SPACING - step_y(LOWEST_STEP_ABOVE));
constexpr int16_t BAND_BELOW = static_cast<int16_t>(step_y(HIGHEST_STEP_BELOW) + NOTE_HEAD_RY);

// --- the part of a system that takes note entry clicks, from its top line ----------
// From under a spacing over the top line to the last pixel that still
// rounds to the lowest step.
constexpr int16_t ENTRY_LEFT_X = 1;
constexpr int16_t ENTRY_RIGHT_X = 637;
constexpr int16_t ENTRY_ABOVE_TOP = STAFF_SPACING - 1;
constexpr int16_t ENTRY_BELOW_TOP = static_cast<int16_t>(step_y(HIGHEST_STEP_BELOW) + (step_y(1) - 1) / 2);

// --- columns --------------------------------------------------------------------
constexpr int16_t COLUMN_WIDTH = 19;  // x of a record starting at p is 19 * p
// Column x of the record that starts at sheet position p (1..32).
constexpr int16_t column_x(int p) { return static_cast<int16_t>(COLUMN_WIDTH * p); }

// --- the hilight band: cell k (1..32) of a sheet begins at x = 19k - 7 ----------
constexpr int16_t CELL_WIDTH = COLUMN_WIDTH;
constexpr int16_t CELL_X_SHIFT = 7;
constexpr int16_t FIRST_BOUNDARY_X = 12;   // left edge of cell 1
constexpr int16_t LAST_BOUNDARY_X = 620;   // right edge of cell 32
// A band runs from just over the highest note's place to the end of the entry area.
constexpr int16_t BAND_TOP_ABOVE = static_cast<int16_t>(1 - step_y(LOWEST_STEP_ABOVE));
constexpr int16_t BAND_BOTTOM_BELOW = ENTRY_BELOW_TOP;
constexpr int16_t HILIGHT_AREA_LEFT = 1;   // a drag starts inside x 1..637
constexpr int16_t HILIGHT_AREA_RIGHT = 637;

// --- the play line --------------------------------------------------------------
constexpr int16_t PLAY_CURSOR_LEAD = 5;      // pixels left of the note column
// From the top of track 1's band to the bottom of track 4's.
constexpr int16_t PLAY_CURSOR_TOP = static_cast<int16_t>(staff_top(1) - BAND_ABOVE);
constexpr int16_t PLAY_CURSOR_BOTTOM = static_cast<int16_t>(staff_top(TRACK_COUNT) + BAND_BELOW);

// The screen's figures as they were laid out at a spacing of 8.
static_assert(STAFF_SPACING != 8 || (BAND_ABOVE == 12 && BAND_BELOW == 87 && ENTRY_ABOVE_TOP == 7 &&
                                     ENTRY_BELOW_TOP == 85 && BAND_TOP_ABOVE == 5 && PLAY_CURSOR_TOP == 38 &&
                                     PLAY_CURSOR_BOTTOM == 437 && GRAND_STAFF_HEIGHT == 80));
