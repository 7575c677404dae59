// Sheet rendering: the current sheet (32 units) of one track drawn as a
// grand staff, with notes placed by start time and pitch, octave marks for
// pitches folded into the drawn range, accidental signs and effect letters.
#pragma once
#include <cstdint>

#include "notation/staff_geometry.h"
#include "score/score_model.h"

constexpr int16_t LETTER_SIZE = 4;           // small stroked font, size 4
constexpr int16_t REST_LETTER_Y = 36;        // a rest's effect letter, below top

// How one note is placed on its system.
struct NoteLayout {
    int16_t y_offset;     // pixels below the top line of the note head's centre
    int16_t accidental;   // 0 none, 1 flat sign, 2 sharp sign
    int16_t octave_mark;  // registers between the sounding and the drawn pitch
    bool stem_up;         // true: stem right, up; false: stem left, down
};

constexpr int16_t SIGN_NONE = 0;
constexpr int16_t SIGN_FLAT = 1;
constexpr int16_t SIGN_SHARP = 2;

NoteLayout layout_note(uint16_t period, uint16_t effect_word);

// Draws the current sheet of one track onto its cleared and ruled system.
void render_track(ScoreStore& score, int16_t track);
// Clears the track's band, rules the empty system and renders the track,
// with the pointer hidden. band_above is how far above the top line the
// cleared band starts.
void redraw_track(ScoreStore& score, int16_t track, int16_t band_above = BAND_ABOVE);
// The four staves cleared, ruled and drawn from the tracks' current sheets.
void repaint_all_staves(ScoreStore& score);
