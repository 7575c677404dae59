// Patterns to notation: every row of every channel becomes a 32nd note or
// rest of its track, then neighbours are merged pairwise into longer values.
// A module this editor saved brings back its rests, flat spellings, key
// signature and colours from its data area.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "module/mod_file.h"
#include "module/mod_format.h"
#include "module/song.h"
#include "platform/outcome.h"
#include "score/score_model.h"

constexpr const char* TOO_MANY_POSITIONS_MESSAGE = "Warning!!! Can Only Read In First 64 Patterns";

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
    int positions;      // song positions converted
    bool truncated;     // the song had more than 64
    Messages messages;  // init_store's
};

// Empties the store (release_store, init_store) and appends every row of
// the first 64 song positions. `area` is the data area of a module this
// editor saved, null for one from elsewhere; with it the key signature and
// colours are set too. A position whose block is absent gives an empty score.
ConvertResult convert_rows(const SongRecord& song, ScoreStore& store, int16_t read_sharps_as, const DataArea* area);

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
// Whether any note or rest of the four tracks carries this sample number.
bool uses_sample(ScoreStore& store, uint8_t sample);

enum class LoadResult {
    Refused,  // the file failed the check: score, samples, key and swap files as they were
    Emptied,  // memory ran out in the read: an empty score (the old sample bytes went)
    Loaded,
};
struct LoadOutcome {
    LoadResult result = LoadResult::Refused;
    Messages messages;  // in the order they arose
};

// The one question of Load: the sample (1..30) that takes over the notes
// of a foreign module's sample 31, asked after `said_before` (the messages
// so far, which a screen shows first).
using Sample31Question = std::function<uint8_t(const Messages& said_before)>;
// The answer without a screen: the notes keep number 31 (nobody is there to
// choose another).
uint8_t keep_sample_31(const Messages& said_before);

// Load, after the file was chosen and confirmed: check, read, conversion
// and optimisation. Draws nothing; the caller shows the messages and, unless
// refused, repaints the staves.
LoadOutcome load_module(const ModuleInput& input, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                        int16_t optimize_up_to, const Sample31Question& ask_sample_31);
LoadOutcome load_module(const std::string& path, SongRecord& song, ScoreStore& store, int16_t read_sharps_as,
                        int16_t optimize_up_to, const Sample31Question& ask_sample_31);
