// The program's one sound output: the playing module mixed with the speaker
// tone, pulled by the back end's audio device (platform/platform.h).
#pragma once
#include <cstdint>

#include "platform/sound.h"

// Fills `frames` interleaved stereo frames at audio_rate(): the playing
// module (if any) plus the speaker tone (if on). The back end calls it with
// the audio lock held; tests call it directly to render PCM.
void audio_mix(int16_t* stereo_out, int frames);
