// Play Sample.
#pragma once
#include "module/song.h"

// Play Sample: a one-pattern module around the sample, played at a pitch
// that HIGHER and LOWER move.
void preview_sample(const SongRecord& song);
