// Writing module files. A module is written under a temporary name beside
// its target and renamed over it only when every byte is on disk, so a
// failed save keeps the old file.
#include "module/mod_write.h"

#include "config/config.h"
#include "platform/file_transfer.h"

namespace {

constexpr const char* SAVE_ERROR_MESSAGE = "Error Saving Module";

std::string sample_data_path(const SongRecord& song) {
    return song.sample_data_file.empty() ? swap_file_path(SAMPLE_SWAP_FILE) : song.sample_data_file;
}

bool write_header_and_patterns(FILE* f, const SongRecord& song) {
    uint8_t header[MOD_HEADER_BYTES];
    encode_header(song, header);
    if (!write_exactly(f, header, MOD_HEADER_BYTES)) return false;
    uint8_t bytes[MOD_PATTERN_BYTES];
    static const PatternBlock empty_block{};
    for (int p = 0; p <= song.highest_pattern; ++p) {
        // The builder makes every block in range; an absent one plays as silence.
        const PatternBlock& block = song.patterns[p] ? *song.patterns[p] : empty_block;
        encode_pattern(block, bytes);
        if (!write_exactly(f, bytes, MOD_PATTERN_BYTES)) return false;
    }
    return true;
}

enum class SampleSource { Copied, Missing, Failed };

SampleSource append_sample_data(FILE* f, const SongRecord& song) {
    FILE* samples = std::fopen(sample_data_path(song).c_str(), "rb");
    if (!samples) return SampleSource::Missing;
    uint64_t copied = 0;
    bool ok = copy_rest(samples, f, UINT64_MAX, copied);
    std::fclose(samples);
    return ok ? SampleSource::Copied : SampleSource::Failed;
}

}  // namespace

bool write_module(const std::string& path, SongRecord& song) {
    PendingFile out;
    if (!pending_open_beside(out, path)) return false;
    // A play file without its sample data still plays its notes.
    if (!write_header_and_patterns(out.file, song) || append_sample_data(out.file, song) == SampleSource::Failed) {
        pending_discard(out);
        return false;
    }
    return pending_commit(out);
}

Outcome write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area) {
    // The header names the data area; the record keeps the name only once saved.
    const SampleInfo before = song.samples[SAMPLE_COUNT];
    song.samples[SAMPLE_COUNT].name = DATA_AREA_SAMPLE_NAME;
    song.samples[SAMPLE_COUNT].length = DATA_AREA_BYTES;

    PendingFile out;
    bool ok = pending_open_beside(out, path);
    if (ok) {
        uint8_t tail[DATA_AREA_BYTES];
        encode_data_area(area, tail);
        ok = write_header_and_patterns(out.file, song) &&
             append_sample_data(out.file, song) == SampleSource::Copied &&
             write_exactly(out.file, tail, DATA_AREA_BYTES);
        ok = ok ? pending_commit(out) : (pending_discard(out), false);
    }
    if (!ok) {
        song.samples[SAMPLE_COUNT] = before;
        return Outcome::failed(SAVE_ERROR_MESSAGE);
    }
    return {};
}
