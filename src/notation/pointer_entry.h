// Note entry with the mouse: the pointer's height picks a staff step (the
// model turns it into a pitch, score/note_entry.h) and the pointer's x
// picks where in the track's sequence the record goes.
#pragma once
#include <cstdint>

#include "notation/staff_geometry.h"
#include "score/note_entry.h"
#include "score/score_model.h"

// Staff step (LOWEST_STEP_ABOVE..HIGHEST_STEP_BELOW) of a pointer `d` pixels below the
// top line (d in -ENTRY_ABOVE_TOP..ENTRY_BELOW_TOP): the nearest one.
int16_t staff_step_at(int16_t d);

// The row of the sheet (1..32) whose cell holds x: a note placed there is
// drawn at column_x(row), the nearest column to x.
int16_t sheet_row_at(int16_t x);
// The slot a record placed at x goes into (see insert_at_x).
int16_t insertion_slot_at_x(ScoreStore& score, int16_t track, int16_t x);

// Inserts a record before the first record of the current sheet whose
// column lies right of x, after the room check (which shows the message).
// Returns whether the record went in. Does not redraw.
bool insert_at_x(ScoreStore& score, int16_t track, uint16_t period, uint8_t value_code, uint8_t sample,
                 uint16_t effect_word, int16_t x);

// A left click in the staff area: places one record with the palette's
// choices on the system under the pointer, at the row under the pointer on
// the sheet shown (place_record_at_unit), and redraws that system.
void place_note_at_pointer(ScoreStore& score, const PaletteChoice& choice);
