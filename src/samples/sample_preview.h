// Play Sample.
#pragma once
#include <cstdint>
#include <vector>

#include "module/song.h"

// Play Sample: a one-pattern module around the sample, played at a pitch
// that HIGHER and LOWER move.
void preview_sample(const SongRecord& song);

// A key played on a MIDI keyboard: sample k at the given periods at once
// (one channel each, at most four), through the module Play Sample plays,
// with no window. Returns whether it plays; a sample that cannot be written
// out is simply not heard.
bool sound_sample_pitches(const SongRecord& song, int k, const std::vector<uint16_t>& periods);
// The keys were let go.
void silence_sample_pitches();
