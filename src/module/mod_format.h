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
