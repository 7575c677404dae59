// Note entry with the mouse.
#include "notation/pointer_entry.h"

#include <algorithm>
#include <cstdlib>

#include "notation/navigation.h"
#include "notation/sheet.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/mouse.h"

int16_t staff_step_at(int16_t d) {
    // The nearest step, a pointer half-way going away from the top line;
    // counted in half pixels, where a step is one spacing, so an odd spacing
    // rounds as an even one does.
    const int half_pixels = 2 * std::abs(int(d));
    int step = (2 * half_pixels + STAFF_SPACING) / (2 * STAFF_SPACING);
    if (d < 0) step = -step;
    return int16_t(std::max(step, int(LOWEST_STEP_ABOVE)));
}

int16_t sheet_row_at(int16_t x) {
    const int row = (x + CELL_X_SHIFT) / CELL_WIDTH;
    return int16_t(row < 1 ? 1 : row > SHEET_UNITS ? SHEET_UNITS : row);
}

int16_t insertion_slot_at_x(ScoreStore& score, int16_t track, int16_t x) {
    const TrackBuffer& records = track_records(score, track);
    // The first record of the sheet whose column lies right of x; a click
    // exactly on a column goes after that record. A record that begins on a
    // later sheet counts as right of every x: column 33 (x 627) is still on
    // the staff, and a click past it must not land behind a note the sheet
    // does not show.
    int p = score.sheet_offset[track] + 1;
    int k = score.sheet_first[track];
    for (int i = score.sheet_first[track]; i < score.next_index[track]; ++i) {
        if (p > SHEET_UNITS || column_x(p) > x) {
            k = i;
            break;
        }
        p += value_units(records.slot(i).value_code);
        k = i + 1;
    }
    return int16_t(k);
}

bool insert_at_x(ScoreStore& score, int16_t track, uint16_t period, uint8_t value_code, uint8_t sample,
                 uint16_t effect_word, int16_t x) {
    if (value_units(value_code) + score.track_length[track] > MAX_TRACK_UNITS) {
        message_box(NO_ROOM_MESSAGE);
        return false;
    }
    return insert_at_index(score, track, period, value_code, sample, effect_word,
                           insertion_slot_at_x(score, track, x));
}

void place_note_at_pointer(ScoreStore& score, const PaletteChoice& choice) {
    const uint8_t key_flats = score.key_flats, key_sharps = score.key_sharps;
    int16_t x = 0, y = 0;
    mouse_position(x, y);
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) {
        int16_t top = staff_top(t);
        if (!in_rect(ENTRY_LEFT_X, int16_t(top - ENTRY_ABOVE_TOP), ENTRY_RIGHT_X, int16_t(top + ENTRY_BELOW_TOP), x, y))
            continue;
        int16_t step = staff_step_at(int16_t(y - top));
        int16_t shift = choice.accidental;
        uint16_t effect = choice.effect;
        if (key_flats != 0 || key_sharps != 0 || shift != 0)
            apply_key_signature(step, shift, effect, key_flats, key_sharps);
        uint16_t period = uint16_t(period_table[natural_index_of_step(step) + shift]);

        const NoteRecord record = is_rest(choice.value)
                                      ? NoteRecord{0, choice.value, 0, effect}
                                      : NoteRecord{period, choice.value, uint8_t(choice.sample), effect};
        const int unit = (score.current_sheet - 1) * SHEET_UNITS + sheet_row_at(x) - 1;
        if (place_record_at_unit(score, t, record, unit) == PlaceResult::NoRoom)
            message_box(NO_ROOM_MESSAGE);
        else
            locate_track(score, t, score.current_sheet);  // a record cut at the sheet's start moves its first
        redraw_track(score, t);
    }
}
