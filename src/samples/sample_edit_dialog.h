// Edit Attributes.
#pragma once
#include <string>

#include "module/song.h"
#include "score/score_model.h"

// Edit Attributes' reading of its fields into sample k: the name cut to
// 22 characters; volume 0..64, else 64; loops in bytes, 0 when not a
// number or negative, at most 131,070; fine tune -8..7, else 0.
struct SampleFields {
    std::string name, volume, loop_start, loop_length, fine_tune;
};
void store_sample_fields(SampleInfo& sample, const SampleFields& fields);

// Edit Attributes: name, volume, loops, fine tune and colour; the staves
// are repainted in the new colours.
void edit_sample(SongRecord& song, ScoreStore& store);
