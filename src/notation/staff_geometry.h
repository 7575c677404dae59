// Where the score sits on the screen: the sheet and staff areas, the four
// grand staves, their columns and steps, the bands cleared and hilighted
// around them and the play line. Every file that places something on a
// staff reads it from here.
#pragma once
#include <cstdint>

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
constexpr int16_t SHEET_LEFT_X = 1;
constexpr int16_t SHEET_STAFF_WIDTH = 637;   // staff lines run x = 1 .. 638
constexpr int16_t SHEET_BAND_RIGHT_X = 637;  // the cleared band ends here
constexpr int16_t STAFF_SPACING = 8;         // pixels between staff lines
constexpr int16_t STEP_PIXELS = 4;           // one staff step (line or space)
constexpr int16_t BAND_ABOVE = 12;           // band cleared from top - 12 ...
constexpr int16_t BAND_BELOW = 87;           // ... to top + 87

// --- the part of a system that takes note entry clicks, from its top line ----------
constexpr int16_t ENTRY_LEFT_X = 1;
constexpr int16_t ENTRY_RIGHT_X = 637;
constexpr int16_t ENTRY_ABOVE_TOP = 7;
constexpr int16_t ENTRY_BELOW_TOP = 85;

// --- columns --------------------------------------------------------------------
constexpr int16_t COLUMN_WIDTH = 19;  // x of a record starting at p is 19 * p
// Column x of the record that starts at sheet position p (1..32).
constexpr int16_t column_x(int p) { return static_cast<int16_t>(COLUMN_WIDTH * p); }

// --- the hilight band: cell k (1..32) of a sheet begins at x = 19k - 7 ----------
constexpr int16_t CELL_WIDTH = COLUMN_WIDTH;
constexpr int16_t CELL_X_SHIFT = 7;
constexpr int16_t FIRST_BOUNDARY_X = 12;   // left edge of cell 1
constexpr int16_t LAST_BOUNDARY_X = 620;   // right edge of cell 32
constexpr int16_t BAND_TOP_ABOVE = 5;      // a band runs from staff top - 5 ...
constexpr int16_t BAND_BOTTOM_BELOW = 85;  // ... to staff top + 85
constexpr int16_t HILIGHT_AREA_LEFT = 1;   // a drag starts inside x 1..637
constexpr int16_t HILIGHT_AREA_RIGHT = 637;

// --- the play line --------------------------------------------------------------
constexpr int16_t PLAY_CURSOR_LEAD = 5;      // pixels left of the note column
constexpr int16_t PLAY_CURSOR_TOP = 38;      // from above track 1 ...
constexpr int16_t PLAY_CURSOR_BOTTOM = 437;  // ... to below track 4
