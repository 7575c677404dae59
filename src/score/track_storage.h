// Where the three tracks that are not resident wait: blocks of extended
// memory when the manager has room for them, else four swap files
// "Track1.$$$".."Track4.$$$" in the swap directory.
#pragma once
#include <cstdint>
#include <string>

#include "platform/outcome.h"
#include "score/score_model.h"

// --- extended-memory layer ----------------------------------------------------
// This platform has no XMS driver: the manager is emulated in ordinary
// memory. It is present with ample free memory unless a test says otherwise.
constexpr uint8_t XMS_ALL_ALLOCATED = 0xA0;
constexpr uint8_t XMS_HANDLES_EXHAUSTED = 0xA1;
constexpr uint8_t XMS_INVALID_HANDLE = 0xA2;
constexpr uint8_t XMS_INVALID_SOURCE_HANDLE = 0xA3;
constexpr uint8_t XMS_INVALID_DEST_HANDLE = 0xA5;
constexpr uint8_t XMS_INVALID_LENGTH = 0xA7;

extern bool xms_present;       // fixed by detect_extended_memory at start
extern uint8_t xms_last_error; // code of the last failed call, 0 after success

bool xms_detect();
uint16_t xms_free_total_kb();
uint16_t xms_largest_free_kb();
uint16_t xms_allocate(uint16_t size_kb);  // 0 on failure
void xms_release(uint16_t handle);
void xms_store(const void* buffer, uint16_t handle, uint32_t length);
void xms_fetch(uint16_t handle, void* buffer, uint32_t length);
std::string xms_error_text(uint8_t code);

// Step 1 of start-up: xms_present := xms_detect; without a manager prints
// "You do not have Extended Memory!" on standard output.
bool detect_extended_memory();

// The emulated manager: whether it is installed and how much it has free.
// Frees every block it had handed out.
constexpr long XMS_EMULATED_DEFAULT_KB = 16384;
void xms_emulation_set(bool present, long free_kb);

// --- track storage --------------------------------------------------------------
constexpr uint16_t TRACK_BLOCK_KB = 40;        // each track's block
constexpr uint16_t XMS_NEEDED_KB = 130;        // below this: swap files, with a message
constexpr int TRACK_BLOCKS_KB = TRACK_COUNT * TRACK_BLOCK_KB;

struct TrackStorage {
    bool tracks_in_xms;
    std::string swap_dir;  // the swap directory in effect, without a trailing '/'
};
extern TrackStorage g_track_storage;

// Start-up step: the swap directory in effect for the track swap files.
void set_track_swap_dir(const std::string& dir);
// "<swap dir>/Track<n>.$$$"
std::string track_swap_path(int track);

constexpr const char* NO_XMS_MESSAGE = "Not enough freem XMS, you must use swap files";

// Empty tracks, the storage choice, then the model tables and period table.
// Always done; says NO_XMS_MESSAGE when the tracks go to swap files.
Outcome init_store(ScoreStore& store);
// Afterwards `records` holds `track` (1..4); the resident track costs nothing.
void make_resident(ScoreStore& store, int track);
// A track's whole image, read or replaced where it lies, without changing
// which track is resident (the history compares and restores them).
void read_track_image(ScoreStore& store, int track, TrackBuffer& out);
void write_track_image(ScoreStore& store, int track, const TrackBuffer& image);
// Frees the extended-memory blocks and closes the open swap file.
void release_store(ScoreStore& store);
// Closes the resident track's swap file without writing it (shut-down).
void close_track_swap_file(ScoreStore& store);
