// The edit history behind Undo and Redo. Before a command the editor takes
// a snapshot of what a command can change (the four track images, the
// track tables, the key signature, the sample colours, the song name and
// any watched byte table); afterwards it compares and keeps only what differs: per track
// one run of slots, before and after. A command that changed nothing
// leaves no step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score/score_model.h"

constexpr int UNDO_MAX_STEPS = 200;                // at least 100 are always kept
constexpr size_t UNDO_MAX_BYTES = 8u * 1024 * 1024;  // older steps go first beyond this
constexpr int UNDO_MIN_STEPS = 100;                  // kept even past the byte budget

// The small fields of the score a command may change.
struct ScoreFields {
    int16_t next_index[TRACK_COUNT + 1];
    int16_t sheet_first[TRACK_COUNT + 1];
    int16_t sheet_offset[TRACK_COUNT + 1];
    int16_t track_length[TRACK_COUNT + 1];
    int16_t current_sheet;
    uint8_t key_flats, key_sharps;
    uint8_t sample_colour[SCORE_SAMPLES + 1];
    std::string song_name;
};

// One changed run of a track's slots (1-based `first`).
struct TrackPatch {
    uint8_t track;
    int16_t first;
    std::vector<NoteRecord> before, after;
};

// One changed run of a watched byte table (`area` is its watch number).
struct BytePatch {
    uint8_t area;
    uint32_t offset;
    std::vector<uint8_t> before, after;
};

struct UndoStep {
    std::string label;  // the command's name, for "Undo Cut"
    bool changes_score = true;  // false for a turn of the sheet: nothing Save writes
    std::vector<TrackPatch> tracks;
    std::vector<BytePatch> bytes;  // the sample attributes
    ScoreFields before, after;
};

// Watches a plain byte table so that its changes become part of each step
// (the sample attributes join this way). Returns its watch number.
int undo_watch_bytes(void* data, size_t size);

// Forgets every step and any snapshot (start-up, Load, New).
void undo_reset();
// Before a command: the snapshot the next commit compares with.
void undo_begin(ScoreStore& score, const std::string& song_name);
// After it: keeps the differences as one step named `label`; true when the
// command changed anything.
bool undo_commit(ScoreStore& score, const std::string& song_name, const std::string& label);

// Which state of the score the history stands at: the same number after
// Undo and Redo bring the score back to a state, another one for every new
// step and after undo_reset. The editor keeps the number of the state it
// saved or loaded, so that Undo back to it clears the changed mark.
uint64_t undo_state_id();
// The newest step only turned the sheet (rests filled past the end
// included): it changes nothing Save writes.
void undo_mark_view_only();
// Whether a step that changes what Save writes lies between the state the
// history stands at and `state`, either way; true when `state` is no
// longer in the history.
bool undo_changed_since(uint64_t state);

bool can_undo();
bool can_redo();
// Puts the score back by one step, or forward again; returns the step's
// label ("" when there was nothing to do). The caller repaints.
std::string undo_step(ScoreStore& score, std::string& song_name);
std::string redo_step(ScoreStore& score, std::string& song_name);

// What the history holds: steps, and bytes of their records.
int undo_step_count();
size_t undo_history_bytes();
