// Sheet rendering: one track's current sheet drawn on its grand staff.
#include "notation/sheet.h"

#include <string>

#include "notation/glyphs.h"
#include "score/track_storage.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int LOW_OCTAVES = 2;      // octaves 0 and 1 share the bass-clef fold
constexpr int FOLDED_OCTAVE = 4;    // octaves 4..9 fold onto the top of the treble
constexpr int LOW_ROW = 0;          // rows of HEAD_STEP
constexpr int FOLDED_ROW = 3;

// Note-head staff step (0 the top line, 10 middle C), by table row and
// semitone 1..12 (a natural and its sharp share a step).
constexpr int8_t HEAD_STEP[FOLDED_ROW + 1][SEMITONES] = {
    {17, 17, 16, 16, 15, 21, 21, 20, 20, 19, 19, 18},  // octaves 0 and 1
    {17, 17, 16, 16, 15, 14, 14, 13, 13, 12, 12, 11},  // octave 2
    {10, 10, 9, 9, 8, 7, 7, 6, 6, 5, 5, 4},            // octave 3
    {3, 3, 2, 2, 1, 0, 0, -1, -1, 5, 5, 4},            // octaves 4 to 9
};
constexpr int LAST_HIGH_SEMITONE = 9;  // G sharp: from octave 4 up, A..B fold one octave less
constexpr int LAST_LOW_MARKED = 5;     // E: the last note folded onto octave 2
constexpr int TOP_G_STEP = LOWEST_STEP_ABOVE;  // the G above the treble staff
constexpr int FLAT_FOLD_STEP = 5;              // where an A flat above that G is drawn instead

// Offsets of the accidental signs and the marks from the note's anchor.
constexpr int16_t SIGN_ABOVE = 8;
constexpr int16_t SHARP_X_STEM_UP = -11;
constexpr int16_t FLAT_X_STEM_UP = -7;
constexpr int16_t SIGN_X_STEM_DOWN = 5;
constexpr int16_t MARK_X_STEM_UP = -2;
constexpr int16_t MARK_X_STEM_DOWN = -7;
constexpr int16_t OCTAVE_MARK_ABOVE_STEM_UP = 14;
constexpr int16_t LETTER_ABOVE_STEM_UP = 13;
constexpr int16_t MARK_ABOVE_STEM_DOWN = 10;
constexpr int16_t REST_LETTER_X_AFTER_UP = -2;
constexpr int16_t REST_LETTER_X_AFTER_DOWN = -5;

// Rest glyph offsets below the top line.
constexpr int16_t REST_Y_SHORT = 11;    // 32nd, 16th and eighth
constexpr int16_t REST_Y_QUARTER = 7;
constexpr int16_t REST_Y_HALF = 13;
constexpr int16_t REST_Y_WHOLE = 8;

void draw_note_glyph(uint8_t code, int16_t x, int16_t y, int16_t colour, bool stem_up) {
    switch (code) {
        case VALUE_32ND: draw_32nd_note(x, y, colour, stem_up); break;
        case VALUE_16TH: draw_16th_note(x, y, colour, stem_up); break;
        case VALUE_EIGHTH: draw_eighth_note(x, y, colour, stem_up); break;
        case VALUE_QUARTER: draw_quarter_note(x, y, colour, stem_up); break;
        case VALUE_HALF: draw_half_note(x, y, colour, stem_up); break;
        default: draw_whole_note(x, y, colour); break;
    }
}

void draw_rest_glyph(uint8_t code, int16_t x, int16_t top) {
    switch (code) {
        case REST_32ND: draw_32nd_rest(x, top + REST_Y_SHORT, BLACK); break;
        case REST_16TH: draw_16th_rest(x, top + REST_Y_SHORT, BLACK); break;
        case REST_EIGHTH: draw_eighth_rest(x, top + REST_Y_SHORT, BLACK); break;
        case REST_QUARTER: draw_quarter_rest(x, top + REST_Y_QUARTER, BLACK); break;
        case REST_HALF: draw_half_rest(x, top + REST_Y_HALF, BLACK); break;
        default: draw_whole_rest(x, top + REST_Y_WHOLE, BLACK); break;
    }
}

bool is_note_code(uint8_t c) {
    return c == VALUE_32ND || c == VALUE_16TH || c == VALUE_EIGHTH || c == VALUE_QUARTER || c == VALUE_HALF ||
           c == VALUE_WHOLE;
}

bool is_rest_code(uint8_t c) {
    return c == REST_32ND || c == REST_16TH || c == REST_EIGHTH || c == REST_QUARTER || c == REST_HALF ||
           c == REST_WHOLE;
}

// One note: glyph, accidental sign, then either the octave mark or the
// effect letter, written in whatever colour the glyph and sign left.
// Returns the note's stem direction (a later rest's letter follows it).
bool draw_note(const NoteRecord& rec, int16_t colour, int16_t x, int16_t top) {
    NoteLayout L = layout_note(rec.period, rec.effect_word);
    int16_t y = int16_t(top + L.y_offset);
    draw_note_glyph(rec.value_code, x, y, colour, L.stem_up);

    int16_t sign_y = int16_t(y - SIGN_ABOVE);
    if (L.accidental == SIGN_SHARP)
        draw_sharp(int16_t(x + (L.stem_up ? SHARP_X_STEM_UP : SIGN_X_STEM_DOWN)), sign_y, BLACK);
    else if (L.accidental == SIGN_FLAT)
        draw_flat(int16_t(x + (L.stem_up ? FLAT_X_STEM_UP : SIGN_X_STEM_DOWN)), sign_y, BLACK);

    int16_t mx = int16_t(x + (L.stem_up ? MARK_X_STEM_UP : MARK_X_STEM_DOWN));
    if (L.octave_mark != 0) {
        int16_t my = int16_t(y - (L.stem_up ? OCTAVE_MARK_ABOVE_STEM_UP : MARK_ABOVE_STEM_DOWN));
        out_text_xy(mx, my, std::to_string(L.octave_mark));
    } else if (effect_without_accidental(rec.effect_word) != 0) {
        int16_t my = int16_t(y - (L.stem_up ? LETTER_ABOVE_STEM_UP : MARK_ABOVE_STEM_DOWN));
        out_text_xy(mx, my, std::string(1, effect_letter(rec.effect_word)));
    }
    return L.stem_up;
}

}  // namespace

NoteLayout layout_note(uint16_t period, uint16_t effect_word) {
    int n = period_to_index(int16_t(period));
    int octave = n / SEMITONES;
    int semitone = n % SEMITONES;
    if (semitone == 0) {
        semitone = SEMITONES;
        octave -= 1;
    }

    NoteLayout L{0, SIGN_NONE, 0, true};
    int row;
    if (octave < LOW_OCTAVES) {
        // C..E are drawn on the C..E of octave 2, F..B on those of octave 1
        // (so F..B of octave 0 are one register away, not two).
        row = LOW_ROW;
        L.octave_mark = int16_t(semitone <= LAST_LOW_MARKED ? LOW_OCTAVES - octave : LOW_OCTAVES - 1 - octave);
    } else if (octave < FOLDED_OCTAVE) {
        row = octave - 1;
    } else {
        row = FOLDED_ROW;
        L.stem_up = semitone > LAST_HIGH_SEMITONE;
        L.octave_mark =
            int16_t(semitone <= LAST_HIGH_SEMITONE ? octave - FOLDED_OCTAVE : octave - (FOLDED_OCTAVE - 1));
    }
    int step = HEAD_STEP[row][semitone - 1];

    if (is_sharp(effect_word)) {
        L.accidental = SIGN_SHARP;
    } else if (is_flat(effect_word)) {
        L.accidental = SIGN_FLAT;
        if (step == TOP_G_STEP) {
            // The A flat above the top G is drawn on the A an octave down,
            // marked one register more than that G.
            step = FLAT_FOLD_STEP;
            L.stem_up = false;
            L.octave_mark = int16_t(L.octave_mark + 1);
        } else {
            step -= 1;
        }
    }
    L.y_offset = step_y(step);
    return L;
}

void render_track(ScoreStore& score, int16_t track) {
    set_text_style(SMALL_FONT, HORIZ_DIR, LETTER_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    const TrackBuffer& records = track_records(score, track);

    int i = score.sheet_first[track];
    int p = score.sheet_offset[track] + 1;
    int16_t top = staff_top(track);
    bool last_stem_up = true;  // a rest with no note before it takes the stem-up place

    while (p <= SHEET_UNITS && i < score.next_index[track]) {
        const NoteRecord& rec = records.slot(i);
        int16_t x = column_x(p);
        if (is_note_code(rec.value_code)) {
            last_stem_up = draw_note(rec, sample_colour_of(score, rec.sample), x, top);
            p += rec.value_code;
        } else if (is_rest_code(rec.value_code)) {
            draw_rest_glyph(rec.value_code, x, top);
            if (rec.effect_word != 0 && !is_sharp(rec.effect_word) && !is_flat(rec.effect_word)) {
                int16_t lx = int16_t(x + (last_stem_up ? REST_LETTER_X_AFTER_UP : REST_LETTER_X_AFTER_DOWN));
                out_text_xy(lx, int16_t(top + REST_LETTER_Y), std::string(1, effect_letter(rec.effect_word)));
            }
            p += value_units(rec.value_code);
        }
        ++i;
    }
}

void redraw_track(ScoreStore& score, int16_t track, int16_t band_above) {
    int16_t top = staff_top(track);
    mouse_hide();
    set_fill_style(SOLID_FILL, WHITE);
    bar(SHEET_LEFT_X, top - band_above, SHEET_BAND_RIGHT_X, top + BAND_BELOW);
    draw_staff(SHEET_LEFT_X, top, STAFF_SPACING, SHEET_STAFF_WIDTH, BLACK);
    render_track(score, track);
    mouse_show();
}

void repaint_all_staves(ScoreStore& score) {
    mouse_hide();
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t, BAND_ABOVE);
    mouse_show();
}
