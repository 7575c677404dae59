// Note entry, the model's side: pitches of steps and the key signature.
#include "score/note_entry.h"

#include <vector>

#include "score/track_storage.h"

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

constexpr uint8_t NOTE_VALUES_DOWN[] = {VALUE_WHOLE, VALUE_HALF, VALUE_QUARTER, VALUE_EIGHTH, VALUE_16TH, VALUE_32ND};

// Rests for `units` units from `start`, each on its own value's grid, so
// that they read as a musician would write them.
void append_rests(std::vector<NoteRecord>& out, int start, int units, uint8_t sample = 0, uint16_t effect = 0) {
    while (units > 0) {
        for (uint8_t v : NOTE_VALUES_DOWN) {
            if (v > units || start % v != 0) continue;
            out.push_back(NoteRecord{0, uint8_t(v + REST_OFFSET), sample, effect});
            effect = 0;  // an effect belongs to the first row only
            start += v;
            units -= v;
            break;
        }
    }
}

// A rest that says nothing: a note placed there may take its time.
bool is_silence(const NoteRecord& r) { return is_rest(r.value_code) && effect_without_accidental(r.effect_word) == 0; }

}  // namespace

PlaceResult place_record_at_unit(ScoreStore& store, int track, const NoteRecord& record, int unit) {
    const TrackBuffer& in = track_records(store, track);
    const int count = store.next_index[track] - 1;
    const int needed = value_units(record.value_code);
    std::vector<NoteRecord> out;
    out.reserve(size_t(count) + 16);
    int a = 0;  // where record i starts
    int i = 1;
    while (i <= count && a + value_units(in.slot(i).value_code) <= unit) {
        a += value_units(in.slot(i).value_code);
        out.push_back(in.slot(i++));
    }
    if (i > count) {
        append_rests(out, a, unit - a);
        out.push_back(record);
    } else if (a == unit && !is_silence(in.slot(i))) {
        out.push_back(record);  // before a note (or an effect): it moves on
    } else {
        const NoteRecord span = in.slot(i);
        const int head = unit - a;
        if (head > 0 && is_rest(span.value_code)) {
            append_rests(out, a, head, span.sample, span.effect_word);
        } else if (head > 0) {
            uint8_t v = VALUE_32ND;
            for (uint8_t c : NOTE_VALUES_DOWN)
                if (c <= head) {
                    v = c;
                    break;
                }
            NoteRecord cut = span;
            cut.value_code = v;
            out.push_back(cut);
            append_rests(out, a + v, head - v);
        }
        int end = a + value_units(span.value_code);
        for (++i; i <= count && is_silence(in.slot(i)); ++i) end += value_units(in.slot(i).value_code);
        out.push_back(record);
        if (end - unit > needed) append_rests(out, unit + needed, end - unit - needed);
    }
    for (; i <= count; ++i) out.push_back(in.slot(i));

    int length = 0;
    for (const NoteRecord& r : out) length += value_units(r.value_code);
    if (length > MAX_TRACK_UNITS || out.size() > size_t(TRACK_SLOTS)) return PlaceResult::NoRoom;
    TrackBuffer& records = edit_track_records(store, track);
    for (size_t k = 0; k < out.size(); ++k) records.slots[k] = out[k];
    for (size_t k = out.size(); k < size_t(count); ++k) records.slots[k] = NoteRecord{};
    store.next_index[track] = int16_t(out.size() + 1);
    store.track_length[track] = int16_t(length);
    return PlaceResult::Placed;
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
