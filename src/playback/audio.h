// The program's one sound output: the playing module mixed with the speaker
// tone, pulled by the back end's audio device (ui/platform.h).
#pragma once
#include <cstdint>

// Rate at which the speaker tone opens the device when nothing else has.
constexpr int AUDIO_DEFAULT_RATE = 22050;

// Fills `frames` interleaved stereo frames at audio_rate(): the playing
// module (if any) plus the speaker tone (if on). The back end calls it with
// the audio lock held; tests call it directly to render PCM.
void audio_mix(int16_t* stereo_out, int frames);

// The speaker: a square wave at `hz` until speaker_off(). Opens the device
// at AUDIO_DEFAULT_RATE when none is open; hz <= 0 is the same as off.
void speaker_tone(int hz);
void speaker_off();
bool speaker_is_on();

// The rate of the open device, or the rate last asked for when none could
// be opened (audio_mix still renders at it).
int audio_rate();

// For the player: have the device run at `rate`, reopening it when it runs
// at another. False when there is no audio output (the caller goes on).
bool audio_open_at(int rate);
// Lets the device go unless the speaker tone still sounds.
void audio_release();
