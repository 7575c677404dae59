// A module at the format's limits, made in memory: 31 samples of 131,070
// bytes (65,535 words each), 64 patterns with a note in every cell, and all
// 128 song positions. The benchmarks time Load, playing and rendering on it;
// the bytes are the same at every run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "module/mod_format.h"
#include "module/song.h"

constexpr int LIMITS_PATTERNS = 64;

// Sample s's byte i: a triangle wave whose period grows with s, fading
// from full height to a third, as signed 8-bit PCM.
inline uint8_t limits_sample_byte(int s, uint32_t i) {
    const uint32_t period = 8 + 2 * uint32_t(s);
    const uint32_t phase = i % period;
    const int rise = int(phase < period / 2 ? phase : period - phase);  // 0..period/2
    const int height = 96 - int(uint64_t(64) * i / MOD_MAX_SAMPLE_BYTES);
    const int value = (2 * rise - int(period / 2)) * height / int(period / 2);
    return uint8_t(int8_t(value));
}

// The same layout with every size given: `sample_bytes` bytes in each of the
// 31 samples (even, 2..131,070), `patterns` patterns (1..64) played in turn
// over `positions` song positions (1..128). Small samples and few patterns
// make the small module with many short samples that archives are full of.
inline std::vector<uint8_t> module_bytes(uint32_t sample_bytes, int patterns, int positions);

inline std::vector<uint8_t> limits_module_bytes() {
    return module_bytes(MOD_MAX_SAMPLE_BYTES, LIMITS_PATTERNS, MOD_MAX_SONG_LENGTH);
}

inline std::vector<uint8_t> module_bytes(uint32_t sample_bytes, int patterns, int positions) {
    // ProTracker's periods for octaves 1 to 3, C to B.
    static constexpr std::array<uint16_t, 36> PERIODS = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
        302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    const auto song = std::make_unique<SongRecord>();
    init_song(*song);
    song->song_name = "limits of the format";
    for (int s = 1; s <= SAMPLE_COUNT; ++s) {
        SampleInfo& info = song->samples[s];
        info.name = "limits sample " + std::to_string(s);
        info.length = sample_bytes;
        info.volume = 64;
        info.loop_length = 2;  // one word: the usual mark of no loop
    }
    song->song_length = uint8_t(positions);
    for (int i = 0; i < MAX_PATTERNS; ++i) song->order[size_t(i)] = uint8_t(i % patterns);
    song->highest_pattern = uint8_t(patterns - 1);

    std::vector<uint8_t> bytes(MOD_HEADER_BYTES);
    encode_header(*song, bytes.data());
    PatternBlock block{};
    uint8_t encoded[MOD_PATTERN_BYTES];
    for (int p = 0; p < patterns; ++p) {
        for (int row = 0; row < PATTERN_ROWS; ++row)
            for (int ch = 0; ch < MOD_CHANNELS; ++ch) {
                NoteRecord& cell = block.cells[row][ch];
                const int n = p * PATTERN_ROWS + row + 7 * ch;
                cell.period = PERIODS[size_t(n) % PERIODS.size()];
                cell.sample = uint8_t(n % SCORE_SAMPLES + 1);  // 31 stays the data area's number
                cell.effect_word = 0;
            }
        encode_pattern(block, encoded);
        bytes.insert(bytes.end(), encoded, encoded + MOD_PATTERN_BYTES);
    }
    for (int s = 1; s <= SAMPLE_COUNT; ++s)
        for (uint32_t i = 0; i < sample_bytes; ++i) bytes.push_back(limits_sample_byte(s, i));
    return bytes;
}
