#include "score/score_model.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "score/track_storage.h"

int16_t period_table[PERIOD_COUNT + 1];
namespace {
bool g_period_table_read = false;  // Note.Val is read once, by the first store initialised
int g_in_tune_top = STANDARD_LAST_INDEX;
}

namespace {
bool valid_track(int track) { return track >= 1 && track <= TRACK_COUNT; }

enum class LineRead { Number, End, Bad };

// Reads one integer (blanks and line ends before it skipped), then drops
// the rest of its line. Leading zeros and long digit runs are read whole.
LineRead read_number_line(FILE* f, long& value) {
    int c;
    do c = std::fgetc(f);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    if (c == EOF) return LineRead::End;
    bool negative = c == '-';
    if (c == '-' || c == '+') c = std::fgetc(f);
    bool any_digit = false;
    long magnitude = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(f)) {
        any_digit = true;
        // Saturates just past the 16-bit range, so the check below still fails.
        if (magnitude <= INT16_MAX) magnitude = magnitude * 10 + (c - '0');
    }
    while (c != '\n' && c != EOF) c = std::fgetc(f);
    if (!any_digit) return LineRead::Bad;
    value = negative ? -magnitude : magnitude;
    return value < INT16_MIN || value > INT16_MAX ? LineRead::Bad : LineRead::Number;
}
}  // namespace

uint8_t sample_colour_of(const ScoreStore& store, int sample) {
    if (sample < 1 || sample > SCORE_SAMPLES) return 0;
    return store.sample_colour[sample];
}

void load_period_table() {
    std::string path = data_file_path(PERIOD_TABLE_FILE);
    FILE* f = checked_open(path, "r");
    for (int n = 1; n <= PERIOD_COUNT; ++n) {
        long value = 0;
        LineRead got = read_number_line(f, value);
        if (got != LineRead::Number) {
            std::fclose(f);
            runtime_error_report(got == LineRead::End ? READ_PAST_END_ERROR : BAD_DATA_ERROR, "read", path);
        }
        // Note entry finds a pitch by halving the table: only positive,
        // falling periods give every note its own place (but the least).
        if (value <= 0 || (n > 1 && (value > period_table[n - 1] || (value == period_table[n - 1] && value != 1)))) {
            std::fclose(f);
            runtime_error_report(BAD_DATA_ERROR, "read", path);
        }
        period_table[n] = int16_t(value);
    }
    checked_close(f, path);
    g_period_table_read = true;
    g_in_tune_top = STANDARD_LAST_INDEX;
    for (int n = STANDARD_LAST_INDEX + 1; n <= PERIOD_COUNT; ++n) {
        if (period_table[n] == period_table[n - 1] || std::fabs(period_table[n] - tempered_period(n)) > 0.5) break;
        g_in_tune_top = n;
    }
}

double tempered_period(int index) {
    return TEMPERED_ANCHOR_PERIOD / std::pow(2.0, (index - TEMPERED_ANCHOR_INDEX) / double(SEMITONES));
}

int in_tune_top() { return g_in_tune_top; }

int highest_pitch_index() {
    int n = PERIOD_COUNT;
    while (n > 1 && period_table[n - 1] == period_table[n]) --n;
    return n;
}

int16_t period_to_index(int16_t period) {
    // First index whose period is not above the one sought.
    int lo = 1, hi = PERIOD_COUNT + 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (period_table[mid] > period)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > PERIOD_COUNT) return int16_t(highest_pitch_index());  // shorter than all
    if (period_table[lo] == period || lo == 1) return int16_t(lo);
    // Between lo - 1 (longer) and lo (shorter): the nearer in pitch is the
    // one whose ratio to the period is smaller.
    const double above = double(period_table[lo - 1]) / period, below = double(period) / period_table[lo];
    return int16_t(above <= below ? lo - 1 : lo);
}

bool insert_at_index(ScoreStore& store, int track, uint16_t period, uint8_t value_code, uint8_t sample,
                     uint16_t effect_word, int index) {
    if (!valid_track(track) || index < 1) return false;
    track_records(store, track);  // resident even when the record is refused
    int next = store.next_index[track];
    if (next > TRACK_SLOTS) return false;  // every slot holds a record
    if (next < index) index = next;
    TrackBuffer& records = edit_track_records(store, track);
    for (int i = next - 1; i >= index; --i) records.slot(i + 1) = records.slot(i);
    records.slot(index) = NoteRecord{period, value_code, sample, effect_word};
    store.next_index[track] = int16_t(next + 1);
    store.track_length[track] = int16_t(store.track_length[track] + value_units(value_code));
    return true;
}

bool delete_at_index(ScoreStore& store, int track, int index) {
    if (!valid_track(track)) return false;
    track_records(store, track);  // resident even when there is nothing to remove
    int next = store.next_index[track];
    if (index < 1 || index >= next) return false;  // a free slot is no record
    TrackBuffer& records = edit_track_records(store, track);
    store.track_length[track] = int16_t(store.track_length[track] - value_units(records.slot(index).value_code));
    for (int i = index + 1; i < next; ++i) records.slot(i - 1) = records.slot(i);
    store.next_index[track] = int16_t(next - 1);
    return true;
}

void purge_marked(ScoreStore& store, int track) {
    if (!valid_track(track)) return;
    TrackBuffer& records = edit_track_records(store, track);
    int removed = 0;
    int next = store.next_index[track];
    for (int i = 1; i < next; ++i) {
        if (records.slot(i).value_code == VALUE_MARKED)
            ++removed;
        else if (removed)
            records.slot(i - removed) = records.slot(i);
    }
    store.next_index[track] = int16_t(next - removed);
}

void clear_all_tracks(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        TrackBuffer& records = edit_track_records(store, t);
        // One slot past the last record too, but never past the buffer.
        int last = store.next_index[t] < TRACK_SLOTS ? store.next_index[t] : TRACK_SLOTS;
        for (int i = 1; i <= last; ++i) records.slot(i) = NoteRecord{};
        store.next_index[t] = 1;
        store.sheet_first[t] = 1;
        store.sheet_offset[t] = 0;
        store.track_length[t] = 0;
    }
    store.current_sheet = 1;
}

void reset_tracks(ScoreStore& store) {
    store.resident_track = 1;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        store.next_index[t] = 1;
        store.sheet_first[t] = 1;
        store.sheet_offset[t] = 0;
        store.track_length[t] = 0;
    }
    std::memset(&store.records, 0, sizeof store.records);
    store.backing.resident_changed = true;  // until init_store makes the images match
}

void reset_model_tables(ScoreStore& store) {
    store.current_sheet = 1;
    std::memset(store.sample_colour, 0, sizeof store.sample_colour);
    if (!g_period_table_read) load_period_table();
}

void reset_store(ScoreStore& store) {
    reset_tracks(store);
    reset_model_tables(store);
}
