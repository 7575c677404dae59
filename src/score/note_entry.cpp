// Note entry, the model's side: pitches of steps and the key signature.
#include "score/note_entry.h"

namespace {

constexpr int STEPS_PER_OCTAVE = 7;
constexpr int KEY_MEMBERS = 5;

// Natural pitch of each step from -1 (G above the upper staff) to 21.
constexpr int16_t NATURAL_INDEX[HIGHEST_STEP_BELOW - LOWEST_STEP_ABOVE + 1] = {
    56, 54, 53, 51, 49, 48, 46, 44, 42, 41, 39, 37,
    36, 34, 32, 30, 29, 27, 25, 24, 22, 20, 18,
};

// Letter of a step, as its step number modulo 7: F is 0 and the letters
// run down the staff (F E D C B A G).
enum StepLetter : int { LETTER_F = 0, LETTER_E, LETTER_D, LETTER_C, LETTER_B, LETTER_A, LETTER_G };

// The order in which sharps (F C G D A) and flats (B E A D G) join a key.
constexpr int SHARP_ORDER[KEY_MEMBERS] = {LETTER_F, LETTER_C, LETTER_G, LETTER_D, LETTER_A};
constexpr int FLAT_ORDER[KEY_MEMBERS] = {LETTER_B, LETTER_E, LETTER_A, LETTER_D, LETTER_G};

int step_letter(int16_t step) {
    return ((step % STEPS_PER_OCTAVE) + STEPS_PER_OCTAVE) % STEPS_PER_OCTAVE;
}

bool key_alters(const int order[KEY_MEMBERS], uint8_t count, int letter) {
    for (int m = 0; m < count && m < KEY_MEMBERS; ++m)
        if (order[m] == letter) return true;
    return false;
}

}  // namespace

int16_t natural_index_of_step(int16_t step) {
    if (step < LOWEST_STEP_ABOVE) step = LOWEST_STEP_ABOVE;
    if (step > HIGHEST_STEP_BELOW) step = HIGHEST_STEP_BELOW;
    return NATURAL_INDEX[step - LOWEST_STEP_ABOVE];
}

void apply_key_signature(int16_t step, int16_t& shift, uint16_t& effect, uint8_t key_flats, uint8_t key_sharps) {
    int letter = step_letter(step);
    if (shift == CHOICE_NATURAL) {
        if (key_sharps > 0) {
            if (key_alters(SHARP_ORDER, key_sharps, letter)) {
                effect = uint16_t(effect + ACCIDENTAL_SHARP);
                shift = 1;
            }
        } else if (key_flats > 0) {
            if (key_alters(FLAT_ORDER, key_flats, letter)) {
                effect = uint16_t(effect + ACCIDENTAL_FLAT);
                shift = -1;
            }
        }
    } else if (shift == CHOICE_SHARP) {
        // E sharp and B sharp are stored as the F and C above, unsigned.
        if (letter != LETTER_E && letter != LETTER_B) effect = uint16_t(effect + ACCIDENTAL_SHARP);
        shift = 1;
    } else {
        // F flat and C flat are stored as the E and B below, unsigned.
        if (letter != LETTER_F && letter != LETTER_C) effect = uint16_t(effect + ACCIDENTAL_FLAT);
        shift = -1;
    }
}

namespace {
constexpr int FIRST_KEY_OF_TABLE = 24;  // key number of period-table index 1 (C1)
}  // namespace

int key_table_index(int key, bool& moved) {
    int index = key - FIRST_KEY_OF_TABLE + 1;
    moved = false;
    while (index < 1) index += SEMITONES, moved = true;
    while (index > in_tune_top()) index -= SEMITONES, moved = true;
    return index;
}

uint16_t key_spelling(int index, int written, int key_fifths) {
    const int semitone = (index - 1) % SEMITONES + 1;
    if (!is_black_key(semitone)) return ACCIDENTAL_NONE;
    if (written < 0) return ACCIDENTAL_FLAT;
    if (written > 0) return ACCIDENTAL_SHARP;
    return key_fifths < 0 ? ACCIDENTAL_FLAT : ACCIDENTAL_SHARP;
}
