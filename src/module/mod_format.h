// The MOD file's byte layout, as pure functions: no file, screen or message.
// Numbers in a module are big-endian. The file layer (mod_file.h) streams
// these to and from disk.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "module/song.h"

constexpr size_t MOD_SONG_NAME_BYTES = 20;
constexpr size_t MOD_SAMPLE_NAME_BYTES = 22;
constexpr size_t MOD_SAMPLE_HEADER_BYTES = 30;
constexpr size_t MOD_SONG_LENGTH_OFFSET = 950;
constexpr size_t MOD_RESTART_OFFSET = 951;
constexpr size_t MOD_ORDER_OFFSET = 952;
constexpr size_t MOD_SIGNATURE_OFFSET = 1080;
constexpr size_t MOD_HEADER_BYTES = 1084;
constexpr size_t MOD_CELL_BYTES = 4;
constexpr size_t MOD_PATTERN_BYTES = PATTERN_ROWS * MOD_CHANNELS * MOD_CELL_BYTES;  // 1,024
constexpr size_t MOD_MIN_FILE_BYTES = 2179;
constexpr int MOD_MAX_SONG_LENGTH = 128;
constexpr size_t DATA_AREA_HEAD_BYTES = 38;  // signature, key byte, 30 colours
constexpr uint8_t MOD_RESTART_WRITTEN = 127;
constexpr uint32_t MOD_MAX_SAMPLE_BYTES = 131070;  // 65,535 words

// The editor's own data, carried as the data of sample 31.
constexpr size_t DATA_AREA_BYTES = 4134;
constexpr size_t DATA_AREA_TAIL_BYTES = 4127;  // all but the signature
constexpr size_t FLAG_MAP_BYTES = 1024;
constexpr const char* DATA_AREA_SIGNATURE = "DAvaDez";
constexpr const char* DATA_AREA_SAMPLE_NAME = "Tesk Mod Data Area";

// Flag-map entry bits, one 2-bit entry per unit of a track.
constexpr uint8_t FLAG_REST_BEGINS = 1;
constexpr uint8_t FLAG_SPELLED_FLAT = 2;

using FlagMap = std::array<uint8_t, FLAG_MAP_BYTES>;

struct DataArea {
    uint8_t key_signature_byte = 0;            // sharps in the low nibble, flats in the high
    std::array<uint8_t, SCORE_SAMPLES> colours{};  // samples 1..30
    std::array<FlagMap, MOD_CHANNELS> flags{};     // tracks 1..4
};

// --- words --------------------------------------------------------------
// A module stores lengths and loops in 16-bit words; the record in bytes.
uint32_t mod_word_to_bytes(uint16_t word);
// Byte counts above 131,070 are held to 65,535 words; an odd byte is dropped.
uint16_t mod_bytes_to_word(uint32_t bytes);

// --- fine tune ----------------------------------------------------------
// The byte's low nibble as a signed value: 0..7 are 0..7, 8..15 are -8..-1
// (players ignore the high nibble, so it is not kept).
int8_t decode_fine_tune(uint8_t byte);
// -8..7 back to the nibble.
uint8_t encode_fine_tune(int8_t fine_tune);

// --- names --------------------------------------------------------------
// Each byte 0 becomes a space (a 0 does not end the name), then trailing
// spaces go; a field of only spaces and zeros gives the empty name.
std::string decode_mod_name(const uint8_t* field, size_t field_bytes);
// The first field_bytes characters, padded with bytes 0.
void encode_mod_name(const std::string& name, uint8_t* field, size_t field_bytes);

// --- cells and patterns -------------------------------------------------
// period bits 12-15 and effect bits 12-15 (the spelling) are not stored.
void encode_cell(const NoteRecord& cell, uint8_t out[MOD_CELL_BYTES]);
// value_code comes back 0: a pattern cell carries no note value.
NoteRecord decode_cell(const uint8_t in[MOD_CELL_BYTES]);
void encode_pattern(const PatternBlock& block, uint8_t out[MOD_PATTERN_BYTES]);
void decode_pattern(const uint8_t in[MOD_PATTERN_BYTES], PatternBlock& block);

// --- header -------------------------------------------------------------
// Song name, 31 sample headers, song length, restart 127, order table, "M.K.".
void encode_header(const SongRecord& song, uint8_t out[MOD_HEADER_BYTES]);
// Fills song_name, samples, song_length, order and highest_pattern; the
// restart byte and the signature are dropped. Paths and patterns untouched.
void decode_header(const uint8_t in[MOD_HEADER_BYTES], SongRecord& song);
// The largest of all 128 order entries, not only those inside the song.
uint8_t highest_order_entry(const std::array<uint8_t, MAX_PATTERNS>& order);
// Whether the signature at offset 1,080 is one the player reads as a
// four-channel, 31-sample module of this layout.
bool is_four_channel_signature(const uint8_t signature[4]);
// The number of channels a signature stands for (4 for "M.K." and unknown ones).
int signature_channels(const uint8_t signature[4]);
// Whether sample 31 marks a module written by this editor.
bool carries_data_area(const SongRecord& song);
// Sum of the lengths of samples 1..30: the bytes of SAMPFILE.$$$ that count.
uint32_t sample_bytes_total(const SongRecord& song);

// --- the editor's data area ---------------------------------------------
// Sharps when there are any, else flats times 16.
uint8_t key_signature_byte(int sharps, int flats);
// Sharps from the low nibble, flats from the high; counts above 5 become 5.
void key_signature_from_byte(uint8_t byte, int& sharps, int& flats);
// The whole 4,134 bytes: signature, key byte, colours, four flag maps.
void encode_data_area(const DataArea& area, uint8_t out[DATA_AREA_BYTES]);
// The last 4,127 bytes: everything after the signature, which is not checked.
void decode_data_area_tail(const uint8_t in[DATA_AREA_TAIL_BYTES], DataArea& area);
// Entry of unit 1..4,096; units outside give 0 / are ignored.
uint8_t flag_entry(const FlagMap& map, int unit);
void add_flag(FlagMap& map, int unit, uint8_t bits);
