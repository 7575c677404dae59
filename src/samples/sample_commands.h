// The Sample menu: the sample list every command starts with, Set Current,
// Load, Save and Remove (Edit Attributes is sample_edit_dialog.h, Play
// Sample sample_preview.h).
#pragma once
#include <cstdint>
#include <string>

#include "module/song.h"
#include "score/score_model.h"

constexpr const char* SAMPLE_CUT_MESSAGE = "Sample too long: cut to 131070 bytes";
constexpr const char* SAMPLE_SWAP_ERROR_MESSAGE = "Error Writing Sample Swap File";
constexpr const char* SAMPLE_SAVE_ERROR_MESSAGE = "Error Saving Sample";
constexpr const char* SAMPLE_NO_SOUND_MESSAGE = "The sound file holds no sound: sample not changed";

// The list of samples 1..30 under `title`: the chosen sample, or 0 for
// Cancel. Select without a choice gives sample 1.
int16_t select_sample(const std::string& title, const SongRecord& song);

// The list's entry for sample i: the number padded to two columns, a space,
// the name.
std::string sample_list_entry(int i, const SongRecord& song);

// Sets `current_sample` (unless Cancel) and gives the hilighted notes the
// chosen sample; after Cancel they get sample 0.
void set_current_sample(SongRecord& song, ScoreStore& store, int16_t& current_sample);
// A sample file replaces the chosen sample's data. The current directory
// is the same afterwards. True when the data was replaced.
bool load_sample(SongRecord& song);
// The chosen sample's bytes go to a file.
void save_sample(const SongRecord& song);
// The chosen sample's data and attributes go; no question asked. True
// when they went.
bool remove_sample(SongRecord& song);
