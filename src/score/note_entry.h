// Note entry with the mouse: the pointer's height picks a staff step and a
// natural pitch, the palette's accidental or the key signature alters it,
// and the pointer's x picks where in the track's sequence the record goes.
#pragma once
#include <cstdint>

#include "score/score_model.h"

// What the palette and the hot keys have chosen for the next note placed.
struct PaletteChoice {
    uint8_t value = VALUE_32ND;  // value code
    int16_t sample = 1;
    uint16_t effect = 0;         // effect word
    int16_t accidental = 0;      // 0 Natural (the key signature applies), 1 Sharp, 2 Flat
};

// Staff steps of a system: step k lies at y = top + 4k.
constexpr int16_t LOWEST_STEP_ABOVE = -1;  // the G above the upper staff
constexpr int16_t HIGHEST_STEP_BELOW = 21; // the F below the lower staff

// The area of a system that takes clicks, relative to its top line.
constexpr int16_t ENTRY_LEFT_X = 1;
constexpr int16_t ENTRY_RIGHT_X = 637;
constexpr int16_t ENTRY_ABOVE_TOP = 7;
constexpr int16_t ENTRY_BELOW_TOP = 85;

// Palette accidental choices.
constexpr int16_t CHOICE_NATURAL = 0;
constexpr int16_t CHOICE_SHARP = 1;
constexpr int16_t CHOICE_FLAT = 2;

// The message shown when a record would not fit in the track.
constexpr const char* NO_ROOM_MESSAGE = "Not Enough Room To Insert That Note";

// Staff step (-1..21) of a pointer `d` pixels below the top line (d in -7..85).
int16_t staff_step_at(int16_t d);
// Period-table index of the natural note on a step (-1..21).
int16_t natural_index_of_step(int16_t step);

// Sets the accidental bits of `effect` and the final semitone `shift`
// (coming in as the palette's accidental choice) for a note on `step`.
void apply_key_signature(int16_t step, int16_t& shift, uint16_t& effect, uint8_t key_flats, uint8_t key_sharps);

// Inserts a record before the first record of the current sheet whose
// column lies right of x, after the room check (which shows the message).
// Returns whether the record went in. Does not redraw.
bool insert_at_x(ScoreStore& score, int16_t track, uint16_t period, uint8_t value_code, uint8_t sample,
                 uint16_t effect_word, int16_t x);

// A left click in the staff area: places one record with the palette's
// choices on the system under the pointer and redraws that system.
void place_note_at_pointer(ScoreStore& score, const PaletteChoice& choice);
