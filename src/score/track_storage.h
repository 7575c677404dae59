// Where the three tracks that are not resident wait: blocks of extended
// memory when the manager has room for them, else four swap files
// "Track1.$$$".."Track4.$$$" in the swap directory. Both are the store's
// own: the rest of the program asks for a track's records and gets them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/outcome.h"
#include "score/score_model.h"

// Step 1 of start-up: whether an extended-memory manager is installed;
// without one prints "You do not have Extended Memory!" on standard output.
bool detect_extended_memory();
// Tests and benchmarks: the (emulated) manager absent, or present with
// `free_kb` free, as detection would find it, without the line.
void set_extended_memory(bool present, long free_kb);
constexpr long PLENTY_OF_EXTENDED_MEMORY_KB = 16384;

constexpr uint16_t TRACK_BLOCK_KB = 40;  // each track's block
constexpr uint16_t XMS_NEEDED_KB = 130;  // below this: swap files, with a message
constexpr int TRACK_BLOCKS_KB = TRACK_COUNT * TRACK_BLOCK_KB;
constexpr const char* NO_XMS_MESSAGE = "Not enough free XMS, you must use swap files";

// Start-up step: the swap directory in effect for the track swap files.
void set_track_swap_dir(const std::string& dir);
// "<swap dir>/Track<n>.$$$"
std::string track_swap_path(int track);

// Empty tracks, the storage choice, then the model tables (the period
// table is read by the first one). Always done; says NO_XMS_MESSAGE when
// the tracks go to swap files.
Outcome init_store(ScoreStore& store);
// Whether the store's tracks wait in extended memory (else in swap files).
bool tracks_in_extended_memory(const ScoreStore& store);

// The records of `track` (1..4), made resident first; slot(i) counts from
// 1. The reference holds until another track is asked for.
const TrackBuffer& track_records(ScoreStore& store, int track);
// The same for changing them: the track's image is written back when
// another track comes in (one that was only read is not).
TrackBuffer& edit_track_records(ScoreStore& store, int track);

// A track's whole image, read or replaced where it lies, without changing
// which track is resident (the history compares and restores them).
void read_track_image(ScoreStore& store, int track, TrackBuffer& out);
void write_track_image(ScoreStore& store, int track, const TrackBuffer& image);
// Frees the extended-memory blocks and closes the swap files.
void release_store(ScoreStore& store);
// Closes the swap files without writing the resident track (shut-down).
void close_track_swap_files(ScoreStore& store);
