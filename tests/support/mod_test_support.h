// Small module files built byte by byte for the reader, writer and sample
// bank tests, and dumped as the fuzz target's seed corpus.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mod_fixture {

constexpr size_t HEADER = 1084;
constexpr size_t PATTERN = 1024;
constexpr size_t SONG_LENGTH_AT = 950;
constexpr size_t RESTART_AT = 951;
constexpr size_t ORDER_AT = 952;
constexpr size_t SIGNATURE_AT = 1080;

inline size_t sample_at(int i) { return 20 + 30 * size_t(i - 1); }

// A module image written the way a tracker lays it out, independent of the
// editor's own encoder.
struct RawModule {
    std::vector<uint8_t> bytes;

    explicit RawModule(uint8_t song_length = 1, int patterns = 1) : bytes(HEADER + PATTERN * patterns, 0) {
        bytes[SONG_LENGTH_AT] = song_length;
        bytes[RESTART_AT] = 127;
        signature("M.K.");
    }
    void name(const std::string& text) { std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), 20)); }
    void signature(const char* four) { std::memcpy(&bytes[SIGNATURE_AT], four, 4); }
    void order(int position, uint8_t pattern) { bytes[ORDER_AT + position] = pattern; }
    void be16(size_t at, uint16_t v) {
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v & 0xFF);
    }
    void sample(int i, const std::string& text, uint16_t words, int8_t fine_tune = 0, uint8_t volume = 64,
                uint16_t loop_start_words = 0, uint16_t loop_length_words = 0) {
        size_t at = sample_at(i);
        std::memset(&bytes[at], 0, 22);
        std::memcpy(&bytes[at], text.data(), std::min<size_t>(text.size(), 22));
        be16(at + 22, words);
        bytes[at + 24] = uint8_t(fine_tune) & 0x0F;  // a signed nibble
        bytes[at + 25] = volume;
        be16(at + 26, loop_start_words);
        be16(at + 28, loop_length_words);
    }
    // Raw cell bytes of pattern p, row 0..63, channel 0..3.
    void cell(int p, int row, int channel, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        uint8_t* c = &bytes[HEADER + PATTERN * p + (row * 4 + channel) * 4];
        c[0] = b0;
        c[1] = b1;
        c[2] = b2;
        c[3] = b3;
    }
    void append(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
};

// Bytes that tell one sample's data from another's.
inline std::vector<uint8_t> pattern_bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}

// Two samples and two patterns; the data of sample 31 and a few trailing
// bytes follow, as a module from another program may carry them.
inline RawModule foreign_module() {
    RawModule m(2, 2);
    m.name("fixture song");
    m.sample(1, "bass", 8, 0, 64, 0, 8);
    m.sample(2, "snare", 5, -3, 40);
    m.sample(31, "last", 2);
    m.order(0, 0);
    m.order(1, 1);
    m.cell(0, 0, 0, 0x01, 0xAC, 0x1C, 0x40);  // sample 1, 428, C40
    m.cell(1, 63, 3, 0x10, 0x71, 0x2F, 0x06);  // sample 18, 113, F06
    m.append(pattern_bytes(16, 1));
    m.append(pattern_bytes(10, 50));
    m.append(pattern_bytes(4, 90));
    m.append({0xEE, 0xEE, 0xEE});
    return m;
}

// The data area of a module saved by the editor, after samples 1..30.
inline RawModule own_module() {
    RawModule m(1, 1);
    m.sample(1, "lead", 3);
    m.sample(4, "pad", 2);
    m.sample(31, "Tesk Mod Data Area", 2067);
    m.cell(0, 5, 2, 0x00, 0xD6, 0x40, 0x00);  // sample 4, 214
    m.append(pattern_bytes(6, 3));
    m.append(pattern_bytes(4, 30));
    std::vector<uint8_t> area(4134, 0);
    std::memcpy(area.data(), "DAvaDez", 7);
    area[7] = 0x20;  // two flats
    for (int i = 0; i < 30; ++i) area[8 + i] = uint8_t(i % 16);
    area[38] = 0x09;  // track 1: units 1 and 2 flagged
    m.append(area);
    return m;
}

}  // namespace mod_fixture
