/*
 * Keeps the sample data in the swap file, where sample k starts after the bytes of samples 1..k-1
 * at the lengths the song's table gives. Replacing or removing a sample copies every other sample
 * from the old file into a pending scratch file, puts the new bytes (or none) in sample k's place
 * and commits the result over the swap file. The song's table changes only after that commit
 * succeeds, so table and file keep the same lengths. Reads reach sample k by skipping or seeking
 * past the earlier samples.
 */
#include "samples/sample_bank.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/config.h"
#include "platform/file_transfer.h"
#include "platform/files.h"
#include "platform/utf8_text.h"
#include "module/mod_format.h"
#include "samples/sample_formats.h"

namespace {

constexpr uint8_t LOADED_SAMPLE_VOLUME = 64;

bool valid_sample(int k) { return k >= 1 && k <= SCORE_SAMPLES; }

// The source as it will be appended: a sound file decoded in memory, or
// the path of a file copied as bare bytes.
struct Source {
    std::string path;
    bool decoded = false;
    std::vector<int8_t> sound;
};

// Appends the source, at most one module sample's worth, padded to whole
// words: a sound file converted, anything else as bare bytes.
bool append_source(FILE* to, Source& source, SampleLoad& load) {
    // Decoded sound is written from memory. An odd count gets one zero byte, which is also pushed
    // onto the vector so that load.length counts it: 1,001 bytes become 1,002.
    if (source.decoded) {
        std::vector<int8_t>& sound = source.sound;
        bool ok = std::fwrite(sound.data(), 1, sound.size(), to) == sound.size();
        if (ok && sound.size() % 2 != 0) {
            ok = write_zeros(to, 1);
            sound.push_back(0);
        }
        load.length = uint32_t(sound.size());
        return ok;
    }
    FILE* file = std::fopen(source.path.c_str(), "rb");
    if (!file) return false;
    uint64_t copied = 0;
    bool ok = copy_rest(file, to, MOD_MAX_SAMPLE_BYTES, copied);
    // The source can only be longer when the cap was reached exactly, so in that case one more
    // byte is read to set load.cut.
    if (ok && copied == MOD_MAX_SAMPLE_BYTES) load.cut = std::fgetc(file) != EOF;
    std::fclose(file);
    if (ok && copied % 2 != 0) {
        ok = write_zeros(to, 1);
        ++copied;
    }
    load.length = uint32_t(copied);
    return ok;
}

// Rebuilds the swap file with sample k's data replaced by the source, or
// dropped when there is no source.
bool rebuild_swap_file(const SongRecord& song, int k, Source* source, SampleLoad& load) {
    FILE* old_file = std::fopen(swap_file_path(SAMPLE_SWAP_FILE).c_str(), "rb");
    if (!old_file) return false;
    PendingFile rebuilt;
    bool ok = pending_open_as(rebuilt, swap_file_path(SAMPLE_SWAP_FILE), swap_file_path(SAMPLE_SCRATCH_FILE));
    for (int i = 1; ok && i <= SCORE_SAMPLES; ++i) {
        // Each sample takes exactly the length the table gives; if the old file is shorter, the
        // walk fails and nothing changes.
        uint32_t length = song.samples[i].length;
        if (i != k) {
            ok = copy_exactly(old_file, rebuilt.file, length);
        } else {
            // Sample k's old bytes are read and dropped; with no source, as for removal, nothing
            // takes their place.
            ok = copy_exactly(old_file, nullptr, length);
            if (ok && source) ok = append_source(rebuilt.file, *source, load);
        }
    }
    std::fclose(old_file);
    if (!ok) {
        pending_discard(rebuilt);
        return false;
    }
    return pending_commit(rebuilt);
}

}  // namespace

std::string sample_name_for_path(const std::string& path) {
    // The size counts bytes. A longer path falls back to its file name, which utf8_cut shortens to
    // SAMPLE_NAME_MAX.
    if (path.size() <= SAMPLE_NAME_MAX) return path;
    return utf8_cut(file_name_of(path), SAMPLE_NAME_MAX);
}

bool replace_sample_data(SongRecord& song, int k, const std::string& source_path, SampleLoad& load) {
    load = SampleLoad{};
    if (!valid_sample(k)) return false;
    Source source;
    source.path = source_path;
    // Decoded before the walk: a sound without frames changes nothing.
    switch (read_sound_file(source_path, MOD_MAX_SAMPLE_BYTES, source.sound, load.cut)) {
        // A sound file with no frames returns before the walk, leaving the swap file and the table
        // as they were.
        case SoundRead::empty: load.no_sound = true; return false;
        case SoundRead::decoded: source.decoded = true; break;
        // Not a sound file, so append_source copies its bytes raw from the path.
        case SoundRead::not_sound: break;
    }
    if (!rebuild_swap_file(song, k, &source, load)) return false;
    SampleInfo& s = song.samples[k];
    // A fresh SampleInfo clears fine tune and loop before name, length and volume are set.
    s = SampleInfo{};
    s.name = sample_name_for_path(source_path);
    s.length = load.length;
    s.volume = LOADED_SAMPLE_VOLUME;
    return true;
}

bool replace_sample_sound(SongRecord& song, int k, std::vector<int8_t> sound, const std::string& name,
                          uint32_t loop_start, uint32_t loop_length) {
    SampleLoad load;
    if (!valid_sample(k)) return false;
    Source source;
    source.decoded = true;
    if (sound.size() > MOD_MAX_SAMPLE_BYTES) sound.resize(MOD_MAX_SAMPLE_BYTES);
    source.sound = std::move(sound);
    if (!rebuild_swap_file(song, k, &source, load)) return false;
    SampleInfo& s = song.samples[k];
    s = SampleInfo{};
    s.name = utf8_cut(name, SAMPLE_NAME_MAX);
    s.length = load.length;
    s.volume = LOADED_SAMPLE_VOLUME;
    // The loop is kept only when it is non-empty and lies inside the padded length: with 1,001
    // bytes padded to 1,002, a loop at 1,000 of length 2 fits.
    if (loop_length > 0 && loop_start + loop_length <= s.length) {
        s.loop_start = loop_start;
        s.loop_length = loop_length;
    }
    return true;
}

bool remove_sample_data(SongRecord& song, int k) {
    SampleLoad unused;
    // The table entry is cleared only after the rebuilt file has been committed.
    if (!valid_sample(k) || !rebuild_swap_file(song, k, nullptr, unused)) return false;
    song.samples[k] = SampleInfo{};
    return true;
}

namespace {

// The swap file opened at sample k's first byte; nullptr when it cannot be.
FILE* open_swap_at_sample(const SongRecord& song, int k) {
    if (!valid_sample(k)) return nullptr;
    FILE* swap = std::fopen(swap_file_path(SAMPLE_SWAP_FILE).c_str(), "rb");
    if (!swap) return nullptr;
    bool ok = true;
    // Sample k's offset is reached by reading and dropping samples 1..k-1; a file shorter than
    // that gives nullptr.
    for (int i = 1; ok && i < k; ++i) ok = copy_exactly(swap, nullptr, song.samples[i].length);
    if (ok) return swap;
    std::fclose(swap);
    return nullptr;
}

}  // namespace

bool read_sample_bytes(const SongRecord& song, int k, std::vector<int8_t>& bytes) {
    FILE* swap = open_swap_at_sample(song, k);
    if (!swap) return false;
    bytes.resize(song.samples[k].length);
    const bool ok = read_exactly(swap, bytes.data(), bytes.size());
    std::fclose(swap);
    return ok;
}

bool extract_sample_data(const SongRecord& song, int k, const std::string& target_path, ExtractTo to) {
    FILE* swap = open_swap_at_sample(song, k);
    if (!swap) return false;
    const bool own = to == ExtractTo::play_file;
    PendingFile target;
    // The play file is replaced in ReplaceOwn mode and is not synced.
    bool ok = pending_open_beside(target, target_path, own ? PendingMode::ReplaceOwn : PendingMode::Replace);
    if (own) target.durable = false;
    ok = ok && copy_exactly(swap, target.file, song.samples[k].length);
    std::fclose(swap);
    if (!ok) {
        pending_discard(target);
        return false;
    }
    return pending_commit(target);
}

SampleHeads read_sample_heads(const SongRecord& song, size_t bytes) {
    SampleHeads heads;
    const std::string path = song.sample_data_file.empty() ? swap_file_path(SAMPLE_SWAP_FILE) : song.sample_data_file;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return heads;
    // Sample k begins after samples 1..k-1: there is no index.
    uint64_t offset = 0;
    for (int s = 1; s <= SCORE_SAMPLES; ++s) {
        const uint32_t length = song.samples[size_t(s)].length;
        std::vector<int8_t>& head = heads[size_t(s)];
        head.resize(std::min<size_t>(length, bytes));
        // Each head is sought at its summed offset, so after lengths 1,000 and 2,000, sample 3
        // starts at 3,000. An empty head, a failed seek or a short read leaves that head empty or
        // shorter.
        if (!head.empty() && std::fseek(f, long(offset), SEEK_SET) == 0)
            head.resize(std::fread(head.data(), 1, head.size(), f));
        else
            head.clear();
        offset += length;
    }
    std::fclose(f);
    return heads;
}

SampleBrightness heard_brightness(const SongRecord& song) { return sample_brightness(read_sample_heads(song)); }
