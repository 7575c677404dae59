// Patterns to notation: every row of every channel becomes a 32nd note or
// rest of its track, then neighbours are merged pairwise into longer values.
// A module this editor saved brings back its rests, flat spellings, key
// signature and colours from its data area.
#pragma once
#include <cstdint>
#include <string>

#include "module/mod_file.h"
#include "module/mod_format.h"
#include "module/song.h"
#include "score/score_model.h"

constexpr const char* TOO_MANY_POSITIONS_MESSAGE = "Warning!!! Can Only Read In First 64 Patterns";
constexpr const char* SAMPLE_31_INVALID_MESSAGE = "You have enter an invalid number";
constexpr const char* SAMPLE_31_RANGE_MESSAGE = "The Number must be greater than 0 and less than 31";

// File Settings choices.
constexpr int16_t READ_SHARPS_AS_FLATS = 1;
constexpr int16_t READ_SHARPS_AS_SHARPS = 2;
constexpr int16_t OPTIMIZE_NONE = 1;  // "0"
constexpr int16_t OPTIMIZE_ALL = 6;   // "1/2": all five levels
constexpr int MAX_READ_POSITIONS = MAX_TRACK_UNITS / PATTERN_ROWS;  // 64

// Marks the first record of a rest of an own module until optimisation is
// over: effect command 8 with a bit no module cell can carry, so a saved
// "I" effect is told apart from it and survives the load.
constexpr uint16_t REST_MARKER = 0x4800;

// What a conversion did.
struct ConvertResult {
    int positions;   // song positions converted
    bool truncated;  // the song had more than 64
};

// Empties the store (release_store, init_store) and appends every row of
// the first 64 song positions. `area` is the data area of a module this
// editor saved, null for one from elsewhere; with it the key signature and
// colours are set too. A position whose block is absent gives an empty score.
ConvertResult convert_rows(const SongRecord& song, ScoreStore& store, int16_t read_sharps_as, const DataArea* area);
// As convert_rows, the data area read from module_path when sample 31
// names it; shows the warning for more than 64 positions.
void convert_patterns(SongRecord& song, ScoreStore& store, int16_t read_sharps_as);

// Levels 1..5 for which level < optimize_up_to.
void optimize(ScoreStore& store, int16_t level);
// The same merging on `count` records in a row (not in the store); returns
// how many are left.
int optimize_records(NoteRecord* records, int count, int16_t level);
// One pass over every track: a note of code v followed by an empty rest of
// code v + 100 becomes a note of 2v; two rests of code w, the second empty,
// become one of 2w - 100. An empty record has effect 0 and sample 0.
void merge_notes(ScoreStore& store, uint8_t v);
void merge_rests(ScoreStore& store, uint8_t w);
// Own modules: the rest markers are removed once merging is over.
void clear_rest_markers(ScoreStore& store);
// Every record of sample `from` gets sample `to`.
void replace_sample(ScoreStore& store, uint8_t from, uint8_t to);

// Load, after the file was chosen and confirmed. A file that fails the
// check shows "Error Reading Module" and leaves score, samples, key
// signature and every swap file as they were. False when nothing was loaded;
// `emptied` then says whether a read that failed after the check left an
// empty score (the old sample bytes went with the swap files).
bool load_module(const std::string& path, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                 int16_t optimize_up_to, bool* emptied = nullptr);

// The same reading, conversion and optimisation without a screen: nothing
// is drawn, and the notes of a foreign module's sample 31 keep that number
// (nobody is there to choose another). Messages go wherever message_box
// sends them (collect_box_messages).
bool load_module_quietly(const std::string& path, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                         int16_t optimize_up_to);

// Asks for the sample (1..30) that takes over the notes of sample 31.
uint8_t sample_31_dialog();
// File Settings: both choices changed in place; Cancel restores only the
// first.
void file_settings_dialog(int16_t& read_sharps_as, int16_t& optimize_up_to);
