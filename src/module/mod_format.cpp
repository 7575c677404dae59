#include "module/mod_format.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

constexpr int MAX_KEY_ACCIDENTALS = 5;
constexpr uint16_t MOD_MAX_WORD = 0xFFFF;
constexpr const char* MOD_SIGNATURE_WRITTEN = "M.K.";

// Sample header, 30 bytes from 20 + 30 * (i - 1).
constexpr size_t SAMPLE_NAME_AT = 0;         // 22 bytes, name rule
constexpr size_t SAMPLE_LENGTH_AT = 22;      // word count, big-endian
constexpr size_t SAMPLE_FINE_TUNE_AT = 24;   // low nibble, two's complement: 8..15 are -8..-1
constexpr size_t SAMPLE_VOLUME_AT = 25;      // 0..64, kept as is
constexpr size_t SAMPLE_LOOP_START_AT = 26;  // word count, big-endian
constexpr size_t SAMPLE_LOOP_LENGTH_AT = 28; // word count, big-endian

// Data area: signature, key byte, colours, then the four flag maps.
constexpr size_t AREA_KEY_AT = 7;
constexpr size_t AREA_COLOURS_AT = 8;
constexpr size_t AREA_SIGNATURE_BYTES = 7;

uint16_t get_be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v & 0xFF);
}

size_t sample_header_at(int sample) { return MOD_SONG_NAME_BYTES + MOD_SAMPLE_HEADER_BYTES * size_t(sample - 1); }

}  // namespace

int8_t decode_fine_tune(uint8_t byte) {
    const int nibble = byte & 0x0F;
    return int8_t(nibble < 8 ? nibble : nibble - 16);
}

uint8_t encode_fine_tune(int8_t fine_tune) { return uint8_t(fine_tune) & 0x0F; }

uint32_t mod_word_to_bytes(uint16_t word) { return uint32_t(word) * 2; }

uint16_t mod_bytes_to_word(uint32_t bytes) { return uint16_t(std::min<uint32_t>(bytes / 2, MOD_MAX_WORD)); }

std::string decode_mod_name(const uint8_t* field, size_t field_bytes) {
    std::string name;
    for (size_t i = 0; i < field_bytes; ++i) name += field[i] == 0 ? ' ' : char(field[i]);
    name.erase(name.find_last_not_of(' ') + 1);  // npos + 1 == 0 empties a blank name
    return name;
}

void encode_mod_name(const std::string& name, uint8_t* field, size_t field_bytes) {
    std::memset(field, 0, field_bytes);
    std::memcpy(field, name.data(), std::min(name.size(), field_bytes));
}

// Cell: byte 0 = sample high nibble | period bits 8-11; byte 1 = period
// bits 0-7; byte 2 = sample low nibble | effect command; byte 3 = parameter.
void encode_cell(const NoteRecord& cell, uint8_t out[MOD_CELL_BYTES]) {
    out[0] = uint8_t((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F));
    out[1] = uint8_t(cell.period & 0xFF);
    out[2] = uint8_t(((cell.sample << 4) & 0xF0) | ((cell.effect_word >> 8) & 0x0F));
    out[3] = uint8_t(cell.effect_word & 0xFF);
}

NoteRecord decode_cell(const uint8_t in[MOD_CELL_BYTES]) {
    NoteRecord cell{};
    cell.period = uint16_t(((in[0] & 0x0F) << 8) | in[1]);
    cell.sample = uint8_t((in[0] & 0xF0) | (in[2] >> 4));
    cell.effect_word = uint16_t(((in[2] & 0x0F) << 8) | in[3]);
    return cell;
}

// Pattern: rows 1..64, within a row channels 1..4, 4 bytes a cell.
void encode_pattern(const PatternBlock& block, uint8_t out[MOD_PATTERN_BYTES]) {
    for (int row = 0; row < PATTERN_ROWS; ++row)
        for (int ch = 0; ch < MOD_CHANNELS; ++ch)
            encode_cell(block.cells[row][ch], out + (row * MOD_CHANNELS + ch) * MOD_CELL_BYTES);
}

void decode_pattern(const uint8_t in[MOD_PATTERN_BYTES], PatternBlock& block) {
    for (int row = 0; row < PATTERN_ROWS; ++row)
        for (int ch = 0; ch < MOD_CHANNELS; ++ch)
            block.cells[row][ch] = decode_cell(in + (row * MOD_CHANNELS + ch) * MOD_CELL_BYTES);
}

void encode_header(const SongRecord& song, uint8_t out[MOD_HEADER_BYTES]) {
    std::memset(out, 0, MOD_HEADER_BYTES);
    // 0: song name, 20 bytes (a 22-character name loses its last two).
    encode_mod_name(song.song_name, out, MOD_SONG_NAME_BYTES);
    for (int i = 1; i <= SAMPLE_COUNT; ++i) {
        const SampleInfo& s = song.samples[i];
        uint8_t* h = out + sample_header_at(i);
        encode_mod_name(s.name, h + SAMPLE_NAME_AT, MOD_SAMPLE_NAME_BYTES);
        put_be16(h + SAMPLE_LENGTH_AT, mod_bytes_to_word(s.length));
        h[SAMPLE_FINE_TUNE_AT] = encode_fine_tune(s.fine_tune);
        h[SAMPLE_VOLUME_AT] = s.volume;
        put_be16(h + SAMPLE_LOOP_START_AT, mod_bytes_to_word(s.loop_start));
        put_be16(h + SAMPLE_LOOP_LENGTH_AT, mod_bytes_to_word(s.loop_length));
    }
    // 950: song length; 951: restart, always 127 (what ProTracker writes).
    out[MOD_SONG_LENGTH_OFFSET] = song.song_length;
    out[MOD_RESTART_OFFSET] = MOD_RESTART_WRITTEN;
    // 952: order table, all 128 entries.
    std::memcpy(out + MOD_ORDER_OFFSET, song.order.data(), MAX_PATTERNS);
    // 1080: signature, always the 31-sample four-channel one.
    std::memcpy(out + MOD_SIGNATURE_OFFSET, MOD_SIGNATURE_WRITTEN, 4);
}

void decode_header(const uint8_t in[MOD_HEADER_BYTES], SongRecord& song) {
    song.song_name = decode_mod_name(in, MOD_SONG_NAME_BYTES);
    for (int i = 1; i <= SAMPLE_COUNT; ++i) {
        SampleInfo& s = song.samples[i];
        const uint8_t* h = in + sample_header_at(i);
        s.name = decode_mod_name(h + SAMPLE_NAME_AT, MOD_SAMPLE_NAME_BYTES);
        s.length = mod_word_to_bytes(get_be16(h + SAMPLE_LENGTH_AT));
        s.fine_tune = decode_fine_tune(h[SAMPLE_FINE_TUNE_AT]);
        s.volume = h[SAMPLE_VOLUME_AT];
        s.loop_start = mod_word_to_bytes(get_be16(h + SAMPLE_LOOP_START_AT));
        s.loop_length = mod_word_to_bytes(get_be16(h + SAMPLE_LOOP_LENGTH_AT));
    }
    song.song_length = in[MOD_SONG_LENGTH_OFFSET];
    // The restart byte and the signature carry nothing the editor keeps.
    std::memcpy(song.order.data(), in + MOD_ORDER_OFFSET, MAX_PATTERNS);
    song.highest_pattern = highest_order_entry(song.order);
}

uint8_t highest_order_entry(const std::array<uint8_t, MAX_PATTERNS>& order) {
    return *std::max_element(order.begin(), order.end());
}

bool is_four_channel_signature(const uint8_t sig[4]) {
    // The marks the player reads as four channels of plain signed samples in
    // this very layout. Everything else is another channel count (8CHN,
    // EXO8, OKTA ...), another sample coding (Inconexia's "M\0\0\0" holds
    // delta samples), or no mark at all, which the player takes for a
    // 15-sample Soundtracker module laid out differently.
    static constexpr const char* FOUR_CHANNELS[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FEST", "NSMS", "LARD",
                                                    "PATT", "FLT4", "EXO4", "4CHN", "TDZ4", "FA04"};
    for (const char* s : FOUR_CHANNELS)
        if (std::memcmp(sig, s, 4) == 0) return true;
    return false;
}

int signature_channels(const uint8_t sig[4]) {
    auto is = [&](const char* s) { return std::memcmp(sig, s, 4) == 0; };
    // "nCHN": FastTracker's 2..9 channels.
    if (is_digit(sig[0]) && sig[1] == 'C' && sig[2] == 'H' && sig[3] == 'N') return sig[0] - '0';
    // "nnCH" / "nnCN": FastTracker and TakeTracker's 10 and more.
    if (is_digit(sig[0]) && is_digit(sig[1]) && sig[2] == 'C' && (sig[3] == 'H' || sig[3] == 'N'))
        return (sig[0] - '0') * 10 + (sig[1] - '0');
    // "FLTn": StarTrekker ("FLT8" holds its eight channels in pattern pairs);
    // "TDZn": TakeTracker's 1..3 channels; "FA0n": Digital Tracker.
    if (((sig[0] == 'F' && sig[1] == 'L' && sig[2] == 'T') || (sig[0] == 'T' && sig[1] == 'D' && sig[2] == 'Z') ||
         (sig[0] == 'F' && sig[1] == 'A' && sig[2] == '0')) &&
        is_digit(sig[3]))
        return sig[3] - '0';
    // Octalyser and Oktalyzer-style eight (and six) channel modules.
    if (is("OCTA") || is("OKTA") || is("CD81")) return 8;
    if (is("CD61")) return 6;
    // "M.K.", "M!K!" and unknown signatures: the plain four-channel layout.
    return 4;
}


bool carries_data_area(const SongRecord& song) { return song.samples[SAMPLE_COUNT].name == DATA_AREA_SAMPLE_NAME; }

uint32_t sample_bytes_total(const SongRecord& song) {
    uint32_t total = 0;
    for (int i = 1; i <= SCORE_SAMPLES; ++i) total += song.samples[i].length;
    return total;
}

uint8_t key_signature_byte(int sharps, int flats) {
    if (sharps != 0) return uint8_t(std::clamp(sharps, 0, MAX_KEY_ACCIDENTALS));
    return uint8_t(std::clamp(flats, 0, MAX_KEY_ACCIDENTALS) << 4);
}

void key_signature_from_byte(uint8_t byte, int& sharps, int& flats) {
    sharps = std::min(byte & 0x0F, MAX_KEY_ACCIDENTALS);
    flats = std::min(byte >> 4, MAX_KEY_ACCIDENTALS);
}

void encode_data_area(const DataArea& area, uint8_t out[DATA_AREA_BYTES]) {
    // 0: "DAvaDez", 7 bytes, no terminator.
    std::memcpy(out, DATA_AREA_SIGNATURE, AREA_SIGNATURE_BYTES);
    // 7: key signature byte; 8: colours of samples 1..30.
    out[AREA_KEY_AT] = area.key_signature_byte;
    std::memcpy(out + AREA_COLOURS_AT, area.colours.data(), SCORE_SAMPLES);
    // 38: flag maps of tracks 1..4, 1,024 bytes each.
    for (int t = 0; t < MOD_CHANNELS; ++t)
        std::memcpy(out + DATA_AREA_HEAD_BYTES + FLAG_MAP_BYTES * t, area.flags[t].data(), FLAG_MAP_BYTES);
}

void decode_data_area_tail(const uint8_t in[DATA_AREA_TAIL_BYTES], DataArea& area) {
    // The tail starts at the key byte: offsets are the area's less 7.
    area.key_signature_byte = in[AREA_KEY_AT - AREA_SIGNATURE_BYTES];
    std::memcpy(area.colours.data(), in + AREA_COLOURS_AT - AREA_SIGNATURE_BYTES, SCORE_SAMPLES);
    for (int t = 0; t < MOD_CHANNELS; ++t)
        std::memcpy(area.flags[t].data(), in + DATA_AREA_HEAD_BYTES - AREA_SIGNATURE_BYTES + FLAG_MAP_BYTES * t,
                    FLAG_MAP_BYTES);
}

// Unit u sits in byte (u - 1) / 4, two bits at 2 * ((u - 1) % 4): the first
// unit of each byte in its lowest bits.
uint8_t flag_entry(const FlagMap& map, int unit) {
    if (unit < 1 || unit > int(FLAG_MAP_BYTES * 4)) return 0;
    int shift = 2 * ((unit - 1) % 4);
    return uint8_t((map[(unit - 1) / 4] >> shift) & 0x03);
}

void add_flag(FlagMap& map, int unit, uint8_t bits) {
    if (unit < 1 || unit > int(FLAG_MAP_BYTES * 4)) return;
    int shift = 2 * ((unit - 1) % 4);
    map[(unit - 1) / 4] |= uint8_t((bits & 0x03) << shift);
}
