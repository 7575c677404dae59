#include "platform/sound.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

constexpr int TONE_AMPLITUDE = 3000;  // about -21 dBFS: audible, not harsh

struct SoundState {
    int rate = AUDIO_DEFAULT_RATE;
    int tone_hz = 0;     // 0 = off
    int tone_phase = 0;  // 0..rate-1; the wave is high in the first half
    bool player_holds = false;  // asked for by audio_open_at, not yet released
    // The last attempt to open the device failed: a machine without sound
    // stays so, and the beep does not ask again on every key.
    bool open_failed = false;
};

SoundState sound;

int16_t saturate(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

bool open_device(int rate) {
    if (platform_audio_is_open() && sound.rate == rate) return true;
    // Never close or open under the lock: closing waits for the audio
    // thread, which may be waiting for the lock. With the device closed no
    // thread reads the state, so it changes without the lock.
    if (platform_audio_is_open()) platform_audio_close();
    sound.rate = rate;
    sound.tone_phase = 0;
    sound.open_failed = !platform_audio_open(rate);
    return !sound.open_failed;
}

}  // namespace

void speaker_mix(int16_t* stereo_out, int frames) {
    if (sound.tone_hz <= 0) return;
    // Phase accumulator in units of 1/rate cycle: the period averages
    // rate/hz frames exactly, even when that is not a whole number.
    for (int i = 0; i < frames; ++i) {
        int level = sound.tone_phase < sound.rate / 2 ? TONE_AMPLITUDE : -TONE_AMPLITUDE;
        stereo_out[2 * i] = saturate(stereo_out[2 * i] + level);
        stereo_out[2 * i + 1] = saturate(stereo_out[2 * i + 1] + level);
        sound.tone_phase += sound.tone_hz;
        if (sound.tone_phase >= sound.rate) sound.tone_phase -= sound.rate;
    }
}

void speaker_tone(int hz) {
    if (hz <= 0) {
        speaker_off();
        return;
    }
    if (!platform_audio_is_open() && !sound.open_failed) open_device(AUDIO_DEFAULT_RATE);
    platform_audio_lock();
    // Above half the rate the accumulator would skip whole cycles.
    sound.tone_hz = std::min(hz, sound.rate / 2);
    sound.tone_phase = 0;
    platform_audio_unlock();
}

void speaker_off() {
    platform_audio_lock();
    sound.tone_hz = 0;
    platform_audio_unlock();
    // The device the beep opened goes with it.
    if (!sound.player_holds && platform_audio_is_open()) platform_audio_close();
}

bool speaker_is_on() { return sound.tone_hz > 0; }

int audio_rate() { return sound.rate; }

bool audio_open_at(int rate) {
    sound.player_holds = true;
    return open_device(rate);
}

void audio_release() {
    sound.player_holds = false;
    if (sound.tone_hz > 0 || !platform_audio_is_open()) return;
    platform_audio_close();
}

void sound_reset() {
    if (platform_audio_is_open()) platform_audio_close();
    sound = SoundState{};
}

int audio_buffer_frames(int rate) {
    const int wanted = std::max(1, (std::max(rate, 1) * AUDIO_BUFFER_MS + 999) / 1000);
    int frames = 1;
    while (frames < wanted) frames *= 2;
    return frames;
}
