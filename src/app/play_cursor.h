// The play cursor: while the score, a pattern or a track plays, a thin line
// drawn in exclusive-or mode marks the row being heard on the sheet shown,
// and the sheet turns with the music.
#pragma once
#include <cstdint>

#include "notation/staff_geometry.h"
#include "ui/graphics.h"

struct EditorState;

enum class CursorSource : uint8_t {
    none,
    whole_score,  // pattern p of the played module is sheets 2p + 1 and 2p + 2
    one_pattern,  // the one pattern is the sheet pair starting at first_sheet
};

// Exclusive-or with this turns the white sheet red and black lines light cyan.
constexpr int PLAY_CURSOR_XOR = WHITE ^ RED;
constexpr uint32_t PLAY_CURSOR_LOOK_MS = 10;  // how often the player is asked

// The sheet (1..128) and unit (1..32) of a row of the played module; false
// when it lies outside the score.
bool play_cursor_place(CursorSource source, int16_t first_sheet, int pattern, int row, int16_t& sheet,
                       int16_t& unit);
// x of the line for a unit of the sheet.
int16_t play_cursor_x(int16_t unit);

// Follow the player from now on (after a successful play command).
void play_cursor_start(EditorState& ed, CursorSource source, int16_t first_sheet = 1);
// Take the line away and stop following.
void play_cursor_stop();
// Forget the line without drawing (a new screen at start-up).
void play_cursor_forget();
// Take the line away before anything else draws; the next look puts it back.
void play_cursor_hide();
// One look at the player: moves the line, turns the sheet. Cheap when
// nothing plays; asks the player at most every PLAY_CURSOR_LOOK_MS.
void play_cursor_poll();
// Whether the line is on the screen, and where (tests).
bool play_cursor_shown(int16_t& sheet, int16_t& unit);
