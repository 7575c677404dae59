// Note entry, the model's side: a staff step gives a natural pitch, and the
// palette's accidental or the key signature alters it. Where the pointer
// lands is notation/pointer_entry.h.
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

// Staff steps of a system: step 0 is the top line, each step half a staff
// spacing lower (a line at every even step).
constexpr int16_t LOWEST_STEP_ABOVE = -1;  // the G above the upper staff
constexpr int16_t HIGHEST_STEP_BELOW = 21; // the F below the lower staff

// Palette accidental choices.
constexpr int16_t CHOICE_NATURAL = 0;
constexpr int16_t CHOICE_SHARP = 1;
constexpr int16_t CHOICE_FLAT = 2;

// The message shown when a record would not fit in the track.
constexpr const char* NO_ROOM_MESSAGE = "Not Enough Room To Insert That Note";

// Period-table index of the natural note on a step (-1..21).
int16_t natural_index_of_step(int16_t step);

// Sets the accidental bits of `effect` and the final semitone `shift`
// (coming in as the palette's accidental choice) for a note on `step`.
void apply_key_signature(int16_t step, int16_t& shift, uint16_t& effect, uint8_t key_flats, uint8_t key_sharps);

// What placing a record came to.
enum class PlaceResult : uint8_t { Placed, NoRoom };

// Places `record` so that it starts `unit` units into the track (0-based),
// as a musician writes a note into a bar: silence before it on the track
// is filled with rests; a record that runs across `unit` is cut there (a
// note keeps the largest value that fits, the rest of the gap becomes
// rests); the new record takes the silence after `unit` (rests without an
// effect) and pushes what follows (notes, rests with an effect) only by
// what it needs beyond that. NoRoom, with nothing changed, when the track
// would pass 4,096 units or its slots.
PlaceResult place_record_at_unit(ScoreStore& store, int track, const NoteRecord& record, int unit);

// A MIDI key number as a pitch of the period table: key 60 (middle C) is
// index 37, period 214. Keys outside the table's in-tune part move by
// octaves into it; `moved` is set when one had to.
int key_table_index(int key, bool& moved);
// How a note at table `index` is spelled: a white key plainly; a black key
// as `written` says (-1 flat, +1 sharp), else flat in a key with flats
// (key_fifths < 0) and sharp otherwise.
uint16_t key_spelling(int index, int written, int key_fifths);
