#include "module/export.h"

#include <utility>

#include "config/config.h"
#include "editing/hilight.h"
#include "module/mod_write.h"
#include "score/track_storage.h"

namespace {

constexpr int LAST_PATTERN_INDEX = MAX_TRACK_UNITS / PATTERN_ROWS - 1;  // 63

// Every command writes a record's cell the same way, so what plays is what
// Save keeps: a row with a sample number and no note sets the channel's
// volume in every player and must reach the play file too.
void write_cell(NoteRecord& cell, const NoteRecord& r) { cell = r; }

uint8_t record_flags(const NoteRecord& r) {
    uint8_t n = is_flat(r.effect_word) ? FLAG_SPELLED_FLAT : 0;
    if (is_rest(r.value_code)) n |= FLAG_REST_BEGINS;
    return n;
}

// Writes a play file, frees the blocks, and says so when the file could
// not be written: the command would otherwise end without a sound or a word.
Outcome write_and_free(const std::string& path, SongRecord& song, WrittenModule* written) {
    const bool ok = write_module(path, song, written);
    free_patterns(song);
    return ok ? Outcome{} : Outcome::failed(OutcomeCode::WriteFailed, PLAY_MODULE_ERROR_MESSAGE);
}

Outcome out_of_memory(SongRecord& song) {
    free_patterns(song);
    return Outcome::failed(OutcomeCode::NoMemory, EXPORT_OUT_OF_MEMORY_MESSAGE);
}

}  // namespace

int layout_patterns(SongRecord& song, ScoreStore& store, ExportKind kind, int only_track, FlagMaps* flags) {
    free_patterns(song);
    if (flags != nullptr)
        for (FlagMap& map : *flags) map.fill(0);
    song.patterns[0] = new_pattern_block();
    if (song.patterns[0] == nullptr) return 0;
    int added = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const TrackBuffer& records = track_records(store, t);
        const bool writes = kind != ExportKind::Track || t == only_track;
        int row = 1, pattern = 0;
        for (int l = 1; l < store.next_index[t]; ++l) {
            const NoteRecord& r = records.slot(l);
            while (row > PATTERN_ROWS) {
                ++pattern;
                row -= PATTERN_ROWS;
            }
            if (pattern > LAST_PATTERN_INDEX) break;  // past the 4,096 units a track may hold
            if (song.patterns[pattern] == nullptr) {
                // Tracks run pattern after pattern, so blocks stay one unbroken range.
                song.patterns[pattern] = new_pattern_block();
                if (song.patterns[pattern] == nullptr) {
                    free_patterns(song);
                    return 0;
                }
                ++added;
            }
            if (writes) write_cell(song.patterns[pattern]->cells[row - 1][t - 1], r);
            if (flags != nullptr) {
                const uint8_t n = record_flags(r);
                if (n != 0) add_flag((*flags)[t - 1], pattern * PATTERN_ROWS + row, n);
            }
            row += value_units(r.value_code);
        }
    }
    return added + 1;
}

void set_linear_order(SongRecord& song, int count) {
    song.order.fill(0);
    for (int i = 0; i < count; ++i) song.order[i] = uint8_t(i);
    song.song_length = uint8_t(count);
    song.highest_pattern = uint8_t(count - 1);
}

bool keep_only_pattern(SongRecord& song, int p) {
    std::unique_ptr<PatternBlock> keep;
    if (p >= 0 && p < MAX_PATTERNS) keep = std::move(song.patterns[p]);
    free_patterns(song);
    // Beyond the end of every track the layout made no block: an empty one plays.
    if (keep == nullptr) keep = new_pattern_block();
    song.patterns[0] = std::move(keep);
    song.order.fill(0);
    song.song_length = 0;
    song.highest_pattern = 0;
    return song.patterns[0] != nullptr;
}

bool layout_hilighted(SongRecord& song, const NoteRecord* entries, int count) {
    free_patterns(song);
    song.patterns[0] = new_pattern_block();
    if (song.patterns[0] == nullptr) return false;
    int row = 1;
    for (int i = 0; i < count && row <= PATTERN_ROWS; ++i) {
        write_cell(song.patterns[0]->cells[row - 1][0], entries[i]);
        row += value_units(entries[i].value_code);
    }
    song.order.fill(0);
    song.song_length = 0;
    song.highest_pattern = 0;
    return true;
}

Outcome save_module(const std::string& path, SongRecord& song, ScoreStore& store,
                    const uint8_t (&colours)[SCORE_SAMPLES + 1], PendingMode mode) {
    DataArea area;
    const int count = layout_patterns(song, store, ExportKind::Save, 0, &area.flags);
    if (count == 0) return out_of_memory(song);
    set_linear_order(song, count);
    area.key_signature_byte = key_signature_byte(store.key_sharps, store.key_flats);
    for (int s = 1; s <= SCORE_SAMPLES; ++s) area.colours[s - 1] = colours[s];
    Outcome written = write_module_with_data_area(path, song, area, mode);
    free_patterns(song);
    return written;
}

Outcome export_whole_score(const std::string& path, SongRecord& song, ScoreStore& store, WrittenModule* written) {
    const int count = layout_patterns(song, store, ExportKind::WholeScore, 0, nullptr);
    if (count == 0) return out_of_memory(song);
    set_linear_order(song, count);
    return write_and_free(path, song, written);
}

Outcome export_pattern(const std::string& path, SongRecord& song, ScoreStore& store, int pattern,
                       WrittenModule* written) {
    if (layout_patterns(song, store, ExportKind::Pattern, 0, nullptr) == 0) return out_of_memory(song);
    if (!keep_only_pattern(song, pattern - 1)) return out_of_memory(song);
    return write_and_free(path, song, written);
}

Outcome export_track(const std::string& path, SongRecord& song, ScoreStore& store, int track, WrittenModule* written) {
    const int count = layout_patterns(song, store, ExportKind::Track, track, nullptr);
    if (count == 0) return out_of_memory(song);
    set_linear_order(song, count);
    return write_and_free(path, song, written);
}

Outcome export_hilighted(const std::string& path, SongRecord& song, ScoreStore& store, WrittenModule* written) {
    snapshot_hilight(store);
    if (!layout_hilighted(song, &g_hilight_snapshot.entries[1], SNAPSHOT_ENTRIES)) return out_of_memory(song);
    return write_and_free(path, song, written);
}

void new_module(SongRecord& song, ScoreStore& store) {
    clear_song(song);
    // The bytes go with the table that counted them: left in the swap file
    // they would be saved after the next module's samples as a hidden one.
    empty_sample_swap_file();
    clear_all_tracks(store);
}
