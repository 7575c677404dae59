// Writing module files. A module is written under a temporary name beside
// its target and renamed over it only when every byte is on disk, so a
// failed save keeps the old file.
#include "module/mod_write.h"

#include <cerrno>

#include "config/config.h"
#include "platform/files.h"
#include "platform/file_transfer.h"

namespace {

constexpr const char* SAVE_ERROR_MESSAGE = "Error Saving Module";

// Not an errno: the sample swap file could not be read.
constexpr int SAMPLE_SWAP_UNREADABLE = -1;

// "Error Saving Module" and why, when the system said.
std::string save_error_text(int error_number) {
    if (error_number == 0) return SAVE_ERROR_MESSAGE;
    if (error_number == SAMPLE_SWAP_UNREADABLE)
        return std::string(SAVE_ERROR_MESSAGE) + ": the sample swap file cannot be read";
    return std::string(SAVE_ERROR_MESSAGE) + ": " + file_error_text(error_number);
}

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

enum class SampleSource { Copied, Missing, Unreadable, WriteFailed };

SampleSource append_sample_data(FILE* f, const SongRecord& song) {
    FILE* samples = std::fopen(sample_data_path(song).c_str(), "rb");
    if (!samples) return SampleSource::Missing;
    uint64_t copied = 0;
    errno = 0;
    const bool ok = copy_rest(samples, f, UINT64_MAX, copied);
    const int error = errno;
    const bool unreadable = std::ferror(samples) != 0;
    std::fclose(samples);
    errno = error;
    return ok ? SampleSource::Copied : unreadable ? SampleSource::Unreadable : SampleSource::WriteFailed;
}

}  // namespace

bool write_module(const std::string& path, SongRecord& song) {
    PendingFile out;
    // Only the program's own play files are written so: never through a link.
    if (!pending_open_beside(out, path, PendingMode::ReplaceOwn)) return false;
    // A play file without its sample data still plays its notes.
    const bool written = write_header_and_patterns(out.file, song);
    const SampleSource source = written ? append_sample_data(out.file, song) : SampleSource::WriteFailed;
    if (!written || source == SampleSource::Unreadable || source == SampleSource::WriteFailed) {
        pending_discard(out);
        return false;
    }
    return pending_commit(out);
}

Outcome write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area, PendingMode mode,
                                    int* error_out) {
    // The header names the data area; the record keeps the name only once saved.
    const SampleInfo before = song.samples[SAMPLE_COUNT];
    song.samples[SAMPLE_COUNT].name = DATA_AREA_SAMPLE_NAME;
    song.samples[SAMPLE_COUNT].length = DATA_AREA_BYTES;

    PendingFile out;
    bool ok = pending_open_beside(out, path, mode);
    int error = out.error;
    if (ok) {
        uint8_t tail[DATA_AREA_BYTES];
        encode_data_area(area, tail);
        errno = 0;
        ok = write_header_and_patterns(out.file, song);
        const SampleSource source = ok ? append_sample_data(out.file, song) : SampleSource::WriteFailed;
        ok = ok && source == SampleSource::Copied && write_exactly(out.file, tail, DATA_AREA_BYTES);
        error = errno;
        // Without the score's sample bytes there is nothing whole to save.
        if (source == SampleSource::Missing || source == SampleSource::Unreadable) error = SAMPLE_SWAP_UNREADABLE;
        ok = ok ? pending_commit(out) : (pending_discard(out), false);
        if (out.error) error = out.error;
    }
    if (error_out) *error_out = ok ? 0 : (error > 0 ? error : EIO);
    if (!ok) {
        song.samples[SAMPLE_COUNT] = before;
        return Outcome::failed(out.read_only ? std::string(SAVE_ERROR_MESSAGE) + ": " + READ_ONLY_TEXT
                                             : save_error_text(error));
    }
    return {};
}
