#include "module/import.h"

#include "config/config.h"
#include "module/export.h"
#include "module/mod_file.h"
#include "score/track_storage.h"

namespace {

constexpr int LEVELS = 5;  // 32nd .. half merged into the next value
constexpr uint8_t COLOUR_MASK = 0x0F;  // sixteen colours

uint16_t spelling_for(uint16_t period, uint16_t spelling) {
    if (period == 0) return 0;
    const int s = (period_to_index(int16_t(period)) - 1) % SEMITONES + 1;  // index 1 is a C
    return is_black_key(s) ? spelling : 0;
}

// An empty row: nothing sounds, nothing changes, so it may lengthen the
// record before it. A row carrying a sample number retriggers or sets the
// volume in a player, so it keeps its own record.
bool is_empty_record(const NoteRecord& r) { return r.effect_word == 0 && r.sample == 0; }

void apply_data_area(const DataArea& area, ScoreStore& store) {
    int sharps = 0, flats = 0;
    key_signature_from_byte(area.key_signature_byte, sharps, flats);
    // Save stores sharps alone when there are any; a key never has both.
    if (sharps != 0) flats = 0;
    store.key_sharps = uint8_t(sharps);
    store.key_flats = uint8_t(flats);
    for (int s = 1; s <= SCORE_SAMPLES; ++s) store.sample_colour[s] = area.colours[s - 1] & COLOUR_MASK;
}

// The records of one cell, as the conversion appends it.
NoteRecord row_record(const NoteRecord& cell, int16_t read_sharps_as, const FlagMap* flags, int unit) {
    uint16_t effect = cell.effect_word & EFFECT_MOD_MASK;
    if (flags == nullptr) {
        const uint16_t spelling = read_sharps_as == READ_SHARPS_AS_FLATS ? ACCIDENTAL_FLAT : ACCIDENTAL_SHARP;
        effect |= spelling_for(cell.period, spelling);
    } else {
        const uint8_t f = flag_entry(*flags, unit);
        if ((f & FLAG_REST_BEGINS) && effect == 0 && cell.period == 0) effect = REST_MARKER;
        effect |= spelling_for(cell.period, (f & FLAG_SPELLED_FLAT) ? ACCIDENTAL_FLAT : ACCIDENTAL_SHARP);
    }
    const uint8_t code = cell.period != 0 ? VALUE_32ND : REST_32ND;
    return NoteRecord{cell.period, code, cell.sample, effect};
}

// The pairwise walk shared by the merges: `merge(a, b)` gives the value
// code record a takes when it absorbs the record after it, which then
// disappears, or 0 when they stay apart. One pass that closes the gaps as
// it goes (records already marked for removal go too).
// Track t only, which must be resident.
template <typename Merge>
int merge_run(NoteRecord* records, int count, Merge merge) {
    int read = 0, write = 0;
    while (read < count) {
        NoteRecord a = records[read];
        if (a.value_code == VALUE_MARKED) {
            ++read;
            continue;
        }
        const uint8_t merged = read + 1 < count ? merge(a, records[read + 1]) : 0;
        if (merged != 0) {
            a.value_code = merged;
            read += 2;
        } else {
            ++read;
        }
        records[write++] = a;
    }
    return write;
}

template <typename Merge>
void merge_track(ScoreStore& store, int t, Merge merge) {
    store.next_index[t] = int16_t(1 + merge_run(&edit_track_records(store, t).slot(1), store.next_index[t] - 1, merge));
}

template <typename Joins>
void merge_pairs(ScoreStore& store, uint8_t merged_code, Joins joins) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        merge_track(store, t, [&](const NoteRecord& a, const NoteRecord& b) { return joins(a, b) ? merged_code : 0; });
    }
}

bool note_joins(uint8_t v, const NoteRecord& a, const NoteRecord& b) {
    return a.value_code == v && a.period != 0 && b.value_code == v + REST_OFFSET && is_empty_record(b);
}

bool rest_joins(uint8_t w, const NoteRecord& a, const NoteRecord& b) {
    return a.value_code == w && b.value_code == w && is_empty_record(b);
}

template <typename Change>
void change_every_record(ScoreStore& store, Change change) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        TrackBuffer& records = edit_track_records(store, t);
        for (int i = 1; i < store.next_index[t]; ++i) change(records.slot(i));
    }
}

}  // namespace

ConvertResult convert_rows(const SongRecord& song, ScoreStore& store, int16_t read_sharps_as, const DataArea* area) {
    release_store(store);
    ConvertResult result{song.song_length, false, init_store(store).messages};
    if (result.positions > MAX_READ_POSITIONS) {
        result.positions = MAX_READ_POSITIONS;
        result.truncated = true;
    }
    // A record whose blocks were freed after an earlier load gives an empty score.
    for (int j = 0; j < result.positions; ++j)
        if (song.order[j] >= MAX_PATTERNS || song.patterns[song.order[j]] == nullptr) result.positions = 0;
    if (area != nullptr) apply_data_area(*area, store);

    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const FlagMap* flags = area != nullptr ? &area->flags[t - 1] : nullptr;
        for (int j = 0; j < result.positions; ++j) {
            const PatternBlock& block = *song.patterns[song.order[j]];
            for (int r = 1; r <= PATTERN_ROWS; ++r) {
                const NoteRecord rec =
                    row_record(block.cells[r - 1][t - 1], read_sharps_as, flags, j * PATTERN_ROWS + r);
                insert_at_index(store, t, rec.period, rec.value_code, rec.sample, rec.effect_word, TRACK_SLOTS + 1);
            }
        }
    }
    return result;
}

void merge_notes(ScoreStore& store, uint8_t v) {
    merge_pairs(store, uint8_t(2 * v), [v](const NoteRecord& a, const NoteRecord& b) { return note_joins(v, a, b); });
}

void merge_rests(ScoreStore& store, uint8_t w) {
    merge_pairs(store, uint8_t(2 * w - REST_OFFSET),
                [w](const NoteRecord& a, const NoteRecord& b) { return rest_joins(w, a, b); });
}

int optimize_records(NoteRecord* records, int count, int16_t level) {
    for (int l = 1; l <= LEVELS && l < level; ++l) {
        const uint8_t v = uint8_t(1 << (l - 1));
        const uint8_t w = uint8_t(REST_OFFSET + v);
        // Notes and rests of one value in one walk: a rest a note absorbs
        // always follows that note directly, so taking the pairs left to
        // right gives what a notes pass and then a rests pass do.
        count = merge_run(records, count, [v, w](const NoteRecord& a, const NoteRecord& b) -> uint8_t {
            if (note_joins(v, a, b)) return uint8_t(2 * v);
            if (rest_joins(w, a, b)) return uint8_t(2 * w - REST_OFFSET);
            return 0;
        });
    }
    return count;
}

void optimize(ScoreStore& store, int16_t level) {
    // Tracks merge independently, so every pass of one track runs while it
    // is resident: four track swaps instead of forty.
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        TrackBuffer& records = edit_track_records(store, t);
        store.next_index[t] = int16_t(1 + optimize_records(&records.slot(1), store.next_index[t] - 1, level));
    }
}

void clear_rest_markers(ScoreStore& store) {
    change_every_record(store, [](NoteRecord& r) {
        if (r.effect_word == REST_MARKER) r.effect_word = 0;
    });
}

bool uses_sample(ScoreStore& store, uint8_t sample) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const TrackBuffer& records = track_records(store, t);
        for (int i = 1; i < store.next_index[t]; ++i)
            if (records.slot(i).sample == sample) return true;
    }
    return false;
}

void replace_sample(ScoreStore& store, uint8_t from, uint8_t to) {
    change_every_record(store, [from, to](NoteRecord& r) {
        if (r.sample == from) r.sample = to;
    });
}

uint8_t keep_sample_31(const Messages&) { return SAMPLE_COUNT; }

LoadOutcome load_module(const ModuleInput& input, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                        int16_t optimize_up_to, const Sample31Question& ask_sample_31) {
    LoadOutcome out;
    // Loading one of the program's own swap files would empty it first.
    if (!input.path.empty() && is_own_swap_file(input.path)) {
        out.messages.push_back(read_error_text("it is one of DavaDez's own swap files"));
        return out;
    }
    // The module and its sample bytes are read before anything is emptied:
    // a file that fails the check, or a swap directory that takes no more,
    // keeps the score (the read checks the header it reads, once).
    const Outcome read = read_module(input, song);
    if (!take_messages(out.messages, read)) {
        if (read.code != OutcomeCode::NoMemory && read.code != OutcomeCode::Lost) return out;
        // The record was cleared: the score cannot stay beside it.
        out.result = LoadResult::Emptied;
        empty_swap_files();
        release_store(store);
        take_messages(out.messages, init_store(store));
        return out;
    }
    empty_swap_files(g_config, SAMPLE_SWAP_FILE);  // the new sample bytes stay
    // An own module brings back its rests, spellings, key and colours.
    DataArea area;
    const bool own = carries_data_area(song) && take_messages(out.messages, read_data_area(input, area));
    ConvertResult converted = convert_rows(song, store, read_sharps_as, own ? &area : nullptr);
    out.messages.insert(out.messages.end(), converted.messages.begin(), converted.messages.end());
    if (converted.truncated) out.messages.push_back(TOO_MANY_POSITIONS_MESSAGE);
    free_patterns(song);
    if (own) {
        optimize(store, OPTIMIZE_ALL);
        clear_rest_markers(store);
    } else {
        optimize(store, optimize_up_to);
        // Only rows that name sample 31 need another sample: its data alone
        // is dropped on the next save without changing what plays.
        if (uses_sample(store, SAMPLE_COUNT)) {
            const uint8_t to = ask_sample_31(out.messages);
            if (to != SAMPLE_COUNT) replace_sample(store, SAMPLE_COUNT, to);
        }
    }
    out.result = LoadResult::Loaded;
    return out;
}

LoadOutcome load_module(const std::string& path, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                        int16_t optimize_up_to, const Sample31Question& ask_sample_31) {
    // One open for the check, the read and the data area: the bytes checked are the bytes read.
    ModuleInput input = module_input_from_file(path);
    LoadOutcome out = load_module(input, song, store, read_sharps_as, optimize_up_to, ask_sample_31);
    close_module_input(input);
    return out;
}
