/*
 * Reads a sound file into a module's 8-bit signed mono bytes and writes those bytes back out as an
 * 8-bit WAV. read_sound_file checks the file's first bytes before handing it to libsndfile, mixes
 * every frame's channels into one value and stops at the caller's limit. write_wav_sample writes
 * to a pending file beside the target and only commits it once libsndfile has closed cleanly.
 */
#include "samples/sample_formats.h"

#include "platform/file_transfer.h"
#include "platform/files.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WAV_RATE = 8363;
constexpr double FULL_SCALE = 128.0;  // libsndfile reads -1.0 .. 1.0
constexpr sf_count_t CHUNK_FRAMES = 4096;

// A full-scale 1.0 gives 128, which the clamp turns into 127; -1.0 gives -128 unchanged.
int8_t to_8_bits(double x) {
    const double v = std::round(x * FULL_SCALE);
    return int8_t(std::clamp(v, -128.0, 127.0));
}

// The magic numbers of the formats a sample may come in.
bool names_its_format(const std::string& path) {
    uint8_t head[12] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // `got` bounds every comparison, so a file shorter than 12 bytes can still match a four-byte
    // tag at offset 0.
    auto at = [&](size_t offset, const char* four) {
        return got >= offset + 4 && std::memcmp(head + offset, four, 4) == 0;
    };
    return (at(0, "RIFF") && at(8, "WAVE")) || (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) ||
           at(0, "fLaC") || at(0, "OggS") || at(0, ".snd");
}

}  // namespace

SoundRead read_sound_file(const std::string& path, uint64_t limit, std::vector<int8_t>& bytes, bool& cut) {
    bytes.clear();
    cut = false;
    if (!names_its_format(path)) return SoundRead::not_sound;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return SoundRead::not_sound;
    const int channels = std::max(info.channels, 1);
    std::vector<double> frames(size_t(CHUNK_FRAMES) * channels);
    for (;;) {
        const sf_count_t got = sf_readf_double(f, frames.data(), CHUNK_FRAMES);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            // The limit is tested before each push, so a sound of exactly `limit` frames is not
            // marked as cut; only a further frame sets `cut`.
            if (bytes.size() == limit) {
                cut = true;
                break;
            }
            double sum = 0;
            // Frames are interleaved. A stereo frame of 0.5 and -0.25 averages to 0.125, which
            // becomes 16.
            for (int c = 0; c < channels; ++c) sum += frames[size_t(i) * channels + c];
            bytes.push_back(to_8_bits(sum / channels));
        }
        if (cut) break;
    }
    sf_close(f);
    return bytes.empty() ? SoundRead::empty : SoundRead::decoded;
}

bool wants_wav(const std::string& path) { return has_extension(path, ".wav"); }

bool write_wav_sample(const std::string& path, const std::vector<int8_t>& bytes) {
    SF_INFO info{};
    info.samplerate = WAV_RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    // Written beside the target and renamed, so a failure keeps an old file.
    PendingFile out;
    if (!pending_open_beside(out, path)) return false;
    SNDFILE* f = sf_open_fd(fileno(out.file), SFM_WRITE, &info, SF_FALSE);
    if (!f) {
        pending_discard(out);
        return false;
    }
    std::vector<short> wide(bytes.size());
    // Widening by 256 maps -128 to -32768 and 127 to 32512, and the PCM_U8 format reduces them
    // back to the same 8-bit steps.
    for (size_t i = 0; i < bytes.size(); ++i) wide[i] = short(bytes[i] * 256);
    const bool ok = sf_write_short(f, wide.data(), sf_count_t(wide.size())) == sf_count_t(wide.size());
    if (sf_close(f) != 0 || !ok) {
        pending_discard(out);
        return false;
    }
    return pending_commit(out);
}
