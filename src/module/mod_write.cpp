// Writing module files. A module is written under a temporary name beside
// its target and renamed over it only when complete (a saved one once every
// byte is on disk), so a failed write keeps the old file.
#include "module/mod_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The header and patterns 0..highest_pattern, as the file holds them.
std::vector<uint8_t> encode_head(const SongRecord& song) {
    std::vector<uint8_t> head(MOD_HEADER_BYTES + MOD_PATTERN_BYTES * (size_t(song.highest_pattern) + 1));
    encode_header(song, head.data());
    static const PatternBlock empty_block{};
    for (int p = 0; p <= song.highest_pattern; ++p) {
        // The builder makes every block in range; an absent one plays as silence.
        const PatternBlock& block = song.patterns[p] ? *song.patterns[p] : empty_block;
        encode_pattern(block, head.data() + MOD_HEADER_BYTES + MOD_PATTERN_BYTES * size_t(p));
    }
    return head;
}

enum class SampleSource { Copied, Missing, Unreadable, WriteFailed };

// The sample data file, copied after the patterns and, with `keep`, left
// open for the player (`kept_bytes` long).
SampleSource append_sample_data(FILE* f, const SongRecord& song, int* keep = nullptr, uint64_t* kept_bytes = nullptr) {
    const int samples = open(sample_data_path(song).c_str(), O_RDONLY | O_CLOEXEC);
    if (samples < 0) return SampleSource::Missing;
    struct stat st {};
    if (fstat(samples, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(samples);
        return SampleSource::Unreadable;
    }
    uint64_t copied = 0;
    bool unreadable = false;
    errno = 0;
    const bool ok = append_file_bytes(samples, f, uint64_t(st.st_size), copied, unreadable);
    const int error = errno;
    if (ok && keep) {
        *keep = samples;
        *kept_bytes = copied;
    } else {
        close(samples);
    }
    errno = error;
    return ok ? SampleSource::Copied : unreadable ? SampleSource::Unreadable : SampleSource::WriteFailed;
}

}  // namespace

void release_written_module(WrittenModule& m) {
    if (m.sample_fd >= 0) close(m.sample_fd);
    m.sample_fd = -1;
    m.sample_bytes = 0;
    std::vector<uint8_t>().swap(m.head);
}

bool write_module(const std::string& path, SongRecord& song, WrittenModule* written) {
    if (written) release_written_module(*written);
    PendingFile out;
    // Only the program's own play files are written so: never through a link.
    if (!pending_open_beside(out, path, PendingMode::ReplaceOwn)) return false;
    // Rebuilt for every play: nothing is lost if it never reaches the disk.
    out.durable = false;
    std::vector<uint8_t> head = encode_head(song);
    int samples = -1;
    uint64_t sample_bytes = 0;
    // A play file without its sample data still plays its notes.
    const bool ok = write_exactly(out.file, head.data(), head.size());
    const SampleSource source = ok ? append_sample_data(out.file, song, written ? &samples : nullptr, &sample_bytes)
                                   : SampleSource::WriteFailed;
    if (!ok || source == SampleSource::Unreadable || source == SampleSource::WriteFailed) {
        pending_discard(out);
        return false;
    }
    if (!pending_commit(out)) {
        if (samples >= 0) close(samples);
        return false;
    }
    if (written) {
        written->head = std::move(head);
        written->sample_fd = samples;
        written->sample_bytes = sample_bytes;
    }
    return true;
}

Outcome write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area,
                                    PendingMode mode) {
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
        const std::vector<uint8_t> head = encode_head(song);
        ok = write_exactly(out.file, head.data(), head.size());
        const SampleSource source = ok ? append_sample_data(out.file, song) : SampleSource::WriteFailed;
        ok = ok && source == SampleSource::Copied && write_exactly(out.file, tail, DATA_AREA_BYTES);
        error = errno;
        // Without the score's sample bytes there is nothing whole to save.
        if (source == SampleSource::Missing || source == SampleSource::Unreadable) error = SAMPLE_SWAP_UNREADABLE;
        ok = ok ? pending_commit(out) : (pending_discard(out), false);
        if (out.error) error = out.error;
    }
    if (!ok) {
        song.samples[SAMPLE_COUNT] = before;
        const int cause = error > 0 ? error : EIO;
        return Outcome::failed(write_failure_code(cause),
                               out.read_only ? std::string(SAVE_ERROR_MESSAGE) + ": " + READ_ONLY_TEXT
                                             : save_error_text(error),
                               cause);
    }
    return {};
}
