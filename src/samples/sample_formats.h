// Sound files in the formats libsndfile knows by their content (WAV, AIFF,
// FLAC, Ogg and others), turned into a module's 8-bit signed mono bytes,
// and the WAV form Save Sample writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class SoundRead {
    not_sound,  // no header libsndfile is trusted with: load the bytes as they are
    decoded,    // `bytes` holds the sound
    empty,      // a sound file with no frames in it
};

// Only a file whose first bytes name its format (RIFF/WAVE, FORM/AIFF or
// AIFC, fLaC, OggS, .snd) is decoded: libsndfile would otherwise guess a
// headerless file's coding from its extension and turn bare sample bytes
// into something else. Channels are mixed down and every sample width
// scaled to 8 bits with rounding; at most `limit` bytes, `cut` when the
// sound was longer.
SoundRead read_sound_file(const std::string& path, uint64_t limit, std::vector<int8_t>& bytes, bool& cut);

// Whether Save Sample writes a WAV file for this name.
bool wants_wav(const std::string& path);
// 8-bit mono WAV at 8,363 Hz, the rate of an untuned module sample at C-2.
bool write_wav_sample(const std::string& path, const std::vector<int8_t>& bytes);
