// The module in memory: song name, sample attributes, order table and the
// pattern blocks that exist only while a conversion runs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "score/score_model.h"

constexpr int SAMPLE_COUNT = 31;       // sample 31 holds the editor's data area
constexpr int MAX_PATTERNS = 128;
constexpr int PATTERN_ROWS = 64;
constexpr int MOD_CHANNELS = 4;
constexpr size_t SAMPLE_NAME_MAX = 22;

// Lengths and loops are bytes; a module states up to 65,535 words, so they
// need 32 bits to survive a load and a save unchanged.
struct SampleInfo {
    std::string name;          // at most 22 characters; empty = holds nothing
    uint32_t length = 0;       // bytes, even, at most 131,070
    int8_t fine_tune = 0;      // -8..7
    uint8_t volume = 0;        // 0..64
    uint32_t loop_start = 0;   // bytes
    uint32_t loop_length = 0;  // bytes
};

// 64 rows x 4 channels of cells laid out like NoteRecord.
struct PatternBlock {
    NoteRecord cells[PATTERN_ROWS][MOD_CHANNELS];
};

// Paths are kept whole: a cut path would name another file. The record owns
// its pattern blocks, so it moves but is never copied.
struct SongRecord {
    std::string module_path;       // module last read into the record
    std::string sample_data_file;  // empty = SAMPFILE.$$$ in the swap directory
    std::string song_name;
    std::array<SampleInfo, SAMPLE_COUNT + 1> samples;  // 1..31; 0 unused
    uint8_t song_length = 0;
    std::array<uint8_t, MAX_PATTERNS> order{};
    uint8_t highest_pattern = 0;
    std::array<std::unique_ptr<PatternBlock>, MAX_PATTERNS> patterns;
};

// Empties the record: names, samples, order table and pattern references.
void init_song(SongRecord& song);
// The same, releasing every block still present first.
void clear_song(SongRecord& song);
// Releases every pattern block the record holds.
void free_patterns(SongRecord& song);
// A block with every cell empty; null when memory is short.
std::unique_ptr<PatternBlock> new_pattern_block();
