// The Sample menu: the sample list every command starts with, Set Current,
// Load, Save, Edit Attributes, Remove and the preview.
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

// Edit Attributes' reading of its fields into sample k: the name cut to
// 22 characters; volume 0..64, else 64; loops in bytes, 0 when not a
// number or negative, at most 131,070; fine tune -8..7, else 0.
struct SampleFields {
    std::string name, volume, loop_start, loop_length, fine_tune;
};
void store_sample_fields(SampleInfo& sample, const SampleFields& fields);

// Sets `current_sample` (unless Cancel) and gives the hilighted notes the
// chosen sample; after Cancel they get sample 0.
void set_current_sample(SongRecord& song, ScoreStore& store, int16_t& current_sample);
// A sample file replaces the chosen sample's data. The current directory
// is the same afterwards.
void load_sample(SongRecord& song);
// The chosen sample's bytes go to a file.
void save_sample(const SongRecord& song);
// Edit Attributes: name, volume, loops, fine tune and colour; the staves
// are repainted in the new colours.
void edit_sample(SongRecord& song, ScoreStore& store);
// The chosen sample's data and attributes go; no question asked.
void remove_sample(SongRecord& song);
// Play Sample: a one-pattern module around the sample, played at a pitch
// that HIGHER and LOWER move.
void preview_sample(const SongRecord& song);
