// The audio output as a platform service: the device's rate, and the
// speaker tone that the text field beeps with. The mixer above
// (playback/audio.h) adds the tone to the module's sound.
#pragma once
#include <cstdint>

// Rate at which the speaker tone opens the device when nothing else has.
constexpr int AUDIO_DEFAULT_RATE = 22050;

// The speaker: a square wave at `hz` until speaker_off(). Opens the device
// at AUDIO_DEFAULT_RATE when none is open, unless the last attempt to open
// it failed; hz <= 0 is the same as off. speaker_off() closes the device
// unless audio_open_at() holds it.
void speaker_tone(int hz);
void speaker_off();
bool speaker_is_on();
// Adds the tone (if on) to `frames` interleaved stereo frames at audio_rate().
void speaker_mix(int16_t* stereo_out, int frames);

// The device's buffer holds about this much sound: what a device holds
// before the first of it is heard is two or three buffers, so a press of
// F1 is heard within a few of these (a buffer of 512 frames at the
// default 10 kHz was 51 ms, and a press took 120 ms to be heard).
constexpr int AUDIO_BUFFER_MS = 10;
// Frames of one device buffer at `rate`: the smallest power of two (what
// every driver takes) that holds AUDIO_BUFFER_MS.
int audio_buffer_frames(int rate);

// The rate of the open device, or the rate last asked for when none could
// be opened (the mixer still renders at it).
int audio_rate();

// Have the device run at `rate`, reopening it when it runs at another.
// False when there is no audio output (the caller goes on).
bool audio_open_at(int rate);
// Lets the device go unless the speaker tone still sounds.
void audio_release();
// Tone off, device closed, nothing held or tried (the machine's power-on).
void sound_reset();
