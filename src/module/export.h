// Notation to patterns: every way the score leaves the editor. The layout
// turns each track's notes and rests into the rows of 64-row pattern blocks
// (one channel per track, a note written only on the row where it begins);
// the commands then hand the record to a writer and free the blocks again.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "module/mod_format.h"
#include "module/mod_write.h"
#include "module/song.h"
#include "platform/file_transfer.h"
#include "platform/outcome.h"
#include "score/score_model.h"

constexpr const char* EXPORT_OUT_OF_MEMORY_MESSAGE = "Out of Memory Building Patterns";
// A play command's temporary module could not be written.
constexpr const char* PLAY_MODULE_ERROR_MESSAGE = "Error Writing the Module to Play";

// What a record writes into its cell, and which tracks write.
enum class ExportKind : uint8_t {
    Save,        // the whole record; flag maps filled
    WholeScore,  // Play Current Module: the whole record, as Save
    Pattern,     // Play Pattern: the whole record
    Track,       // Play Track n: the whole record, track n only
};

using FlagMaps = std::array<FlagMap, MOD_CHANNELS>;  // tracks 1..4 at [0]..[3]

// Fills blocks 0..added of `song` from the four tracks and returns added + 1,
// the number of patterns; `flags` (Save only, may be null) receives the
// rest and flat marks. `only_track` matters for ExportKind::Track. 0 when a
// block could not be had: every block is freed again.
int layout_patterns(SongRecord& song, ScoreStore& store, ExportKind kind, int only_track, FlagMaps* flags);
// Song length, order table and highest pattern for `count` patterns in a row.
void set_linear_order(SongRecord& song, int count);
// Leaves pattern index p (0-based) as the only block, moved to block 0; an
// empty block when the layout made none for p. False without memory.
bool keep_only_pattern(SongRecord& song, int p);
// Block 0 holds the snapshot's records one after another on channel 1.
bool layout_hilighted(SongRecord& song, const NoteRecord* entries, int count);

// The commands. Each writes its file, frees the blocks and says whether the
// file was written; a failure carries its message (a play file that could
// not be written: PLAY_MODULE_ERROR_MESSAGE), for the caller to show.
// Save: the whole score with the editor's data area; colours indexed 1..30.
// `mode` CreateOnly: fails (code Exists) when the file exists.
Outcome save_module(const std::string& path, SongRecord& song, ScoreStore& store,
                    const uint8_t (&colours)[SCORE_SAMPLES + 1], PendingMode mode = PendingMode::Replace);
// The play files: with `written`, what the file holds is kept for the
// player (write_module).
// Play Current Module.
Outcome export_whole_score(const std::string& path, SongRecord& song, ScoreStore& store,
                           WrittenModule* written = nullptr);
// Play Pattern; pattern counted from 1 ((current sheet + 1) div 2).
Outcome export_pattern(const std::string& path, SongRecord& song, ScoreStore& store, int pattern,
                       WrittenModule* written = nullptr);
// Play Track 1..4.
Outcome export_track(const std::string& path, SongRecord& song, ScoreStore& store, int track,
                     WrittenModule* written = nullptr);
// Play HiLighted: the hilighted notes of the current sheet on channel 1.
Outcome export_hilighted(const std::string& path, SongRecord& song, ScoreStore& store,
                         WrittenModule* written = nullptr);
// New: empty song, sample swap file and score (the caller repaints the staves).
void new_module(SongRecord& song, ScoreStore& store);
