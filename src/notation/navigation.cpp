// Sheet navigation.
#include "notation/navigation.h"

#include "notation/sheet.h"
#include "notation/pointer_entry.h"
#include "score/track_storage.h"
#include "ui/boxes.h"

namespace {

// Rests that fill the end of a sheet, largest first.
constexpr uint8_t FILL_RESTS[] = {REST_WHOLE, REST_HALF, REST_QUARTER, REST_EIGHTH, REST_16TH, REST_32ND};
// Sample number every fill rest names.
constexpr uint8_t FILL_REST_SAMPLE = 1;
constexpr int16_t APPEND_X = 641;  // right of every column: the rest goes at the end

void advance_all(ScoreStore& score) {
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) advance_track(score, t);
}

void locate_all(ScoreStore& score, int16_t sheet) {
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) locate_track(score, t, sheet);
}

// Track 1 has no record that begins on or after the current sheet.
bool track1_ended(const ScoreStore& score) {
    // Records are numbered from 1 and next_index is one past the last, so equality means nothing
    // is left from this sheet on.
    return score.sheet_first[1] >= score.next_index[1];
}

}  // namespace

// sheet_offset is how many units of this sheet a record begun on an earlier sheet already fills;
// records are summed from there until the sheet is full. Exactly full or short means the track
// ends on this sheet: the offset becomes 0 and any shortfall is filled with the largest rests
// first. Overfull means the last record runs on, and its overhang becomes the next sheet's offset.
void advance_track(ScoreStore& score, int16_t track) {
    make_resident(score, track);
    int u = score.sheet_offset[track];
    int j = score.sheet_first[track];
    while (u < SHEET_UNITS && j < score.next_index[track]) {
        u += value_units(score.records.slot(j).value_code);
        ++j;
    }
    if (u <= SHEET_UNITS) {
        score.sheet_offset[track] = 0;
        int missing = SHEET_UNITS - u;
        for (uint8_t code : FILL_RESTS) {
            while (missing >= value_units(code)) {
                // A failed insert ends only this value's loop; smaller rests are still tried. Each
                // inserted rest is counted in j so sheet_first lands after it.
                if (!insert_at_x(score, track, 0, code, FILL_REST_SAMPLE, 0, APPEND_X)) break;
                missing -= value_units(code);
                ++j;
            }
        }
    } else {
        score.sheet_offset[track] = int16_t(u - SHEET_UNITS);
    }
    score.sheet_first[track] = int16_t(j);
}

// Sums units from record 1 until they reach the start of the sheet; the remainder is the overhang
// of a record crossing into it. Sheet 1 gives record 1 and offset 0; a track shorter than the
// target ends at next_index.
void locate_track(ScoreStore& score, int16_t track, int16_t sheet) {
    make_resident(score, track);
    int target = (sheet - 1) * SHEET_UNITS;
    int sum = 0;
    int j = 1;
    while (sum < target && j < score.next_index[track]) {
        sum += value_units(score.records.slot(j).value_code);
        ++j;
    }
    score.sheet_offset[track] = int16_t(sum % SHEET_UNITS);
    score.sheet_first[track] = int16_t(j);
}

void redraw_all_tracks(ScoreStore& score, int16_t band_above) {
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t, band_above);
}

void next_sheet(ScoreStore& score) {
    if (score.current_sheet == LAST_SHEET) {
        message_box(AT_LAST_SHEET_MESSAGE);
    } else {
        advance_all(score);
        score.current_sheet += 1;
    }
    // Redrawn even when the move was refused.
    redraw_all_tracks(score, BAND_ABOVE);
}

void previous_sheet(ScoreStore& score) {
    if (score.current_sheet == FIRST_SHEET) {
        message_box(AT_FIRST_SHEET_MESSAGE);
    } else {
        score.current_sheet -= 1;
        locate_all(score, score.current_sheet);
    }
    redraw_all_tracks(score, BAND_ABOVE);
}

void first_sheet(ScoreStore& score) {
    score.current_sheet = FIRST_SHEET;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        score.sheet_offset[t] = 0;
        score.sheet_first[t] = 1;
    }
    // The whole band, as for every other sheet: marks and flat signs above
    // the staff reach up to top - 12 and must not stay behind.
    redraw_all_tracks(score, BAND_ABOVE);
}

// Advances sheet by sheet until track 1 has nothing from the new sheet on, or the last sheet is
// reached; `last` is then the sheet before that step, and locate_all recomputes its bookkeeping,
// which advancing had moved past.
void last_sheet(ScoreStore& score) {
    int16_t last = score.current_sheet;
    bool stop = false;
    do {
        if (score.current_sheet == LAST_SHEET)
            stop = true;
        else
            advance_all(score);
        last = score.current_sheet;
        score.current_sheet += 1;
    } while (!track1_ended(score) && !stop);
    score.current_sheet = last;
    locate_all(score, last);
    redraw_all_tracks(score, BAND_ABOVE);
}

void goto_sheet(ScoreStore& score, int16_t n) {
    // Sheets outside 1..128 do not exist; going there would never end.
    if (n < FIRST_SHEET) n = FIRST_SHEET;
    if (n > LAST_SHEET) n = LAST_SHEET;
    if (n > score.current_sheet) {
        do {
            if (score.current_sheet != LAST_SHEET) advance_all(score);
            score.current_sheet += 1;
        } while (score.current_sheet != n && !track1_ended(score));
    } else if (n < score.current_sheet) {
        // Backward moves one sheet at a time, each time counting every track again from its start.
        do {
            if (score.current_sheet != FIRST_SHEET) {
                score.current_sheet -= 1;
                locate_all(score, score.current_sheet);
            }
        } while (score.current_sheet != n);
    }
    redraw_all_tracks(score, BAND_ABOVE);
}
