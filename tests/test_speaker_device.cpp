// The audio device behind the speaker tone: the beep gives back the device
// it opened, leaves the player's alone, and a machine without sound is not
// asked again on every beep.
#include <gtest/gtest.h>

#include "backends/script.h"
#include "platform/sound.h"

namespace {

constexpr int BEEP_HZ = 500;
constexpr int PLAYER_RATE = 10000;

// The device buffer is a time: about 10 ms at every mixing speed the
// player offers and at the tone's rate, never less, in whole powers of two.
TEST(SpeakerDevice, BufferIsTenMillisecondsAtEveryRate) {
    const struct {
        int rate, frames;
    } cases[] = {{5000, 64}, {6400, 64}, {6401, 128}, {10000, 128}, {12800, 128}, {12801, 256},
                 {22050, 256}, {25000, 256}, {44100, 512}, {48000, 512}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        const int frames = audio_buffer_frames(c.rate);
        EXPECT_EQ(frames, c.frames) << c.rate;
        if (c.rate >= 5000) {
            EXPECT_GE(frames * 1000, c.rate * AUDIO_BUFFER_MS) << c.rate;      // holds 10 ms
            EXPECT_LT(frames * 1000, 2 * c.rate * AUDIO_BUFFER_MS) << c.rate;  // and not twice that
        }
    }
}

TEST(SpeakerDevice, TheBeepClosesOnlyTheDeviceItOpened) {
    const struct {
        const char* what;
        bool player_first;     // the player holds the device before the beep
        bool player_released;  // and lets it go while the tone still sounds
        int rate_after;        // open device after the tone stops, 0 closed
    } cases[] = {
        {"the beep alone", false, false, 0},
        {"a beep while a module plays", true, false, PLAYER_RATE},
        {"the module stops during the beep", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script_reset();
        if (c.player_first) {
            ASSERT_TRUE(audio_open_at(PLAYER_RATE));
        }
        speaker_tone(BEEP_HZ);
        EXPECT_EQ(script_audio_rate(), c.player_first ? PLAYER_RATE : AUDIO_DEFAULT_RATE);
        if (c.player_released) audio_release();
        EXPECT_NE(script_audio_rate(), 0);  // the tone still sounds
        speaker_off();
        EXPECT_EQ(script_audio_rate(), c.rate_after);
    }
}

TEST(SpeakerDevice, WithoutADeviceTheBeepTriesOnceAndThePlayerTriesAgain) {
    script_reset();
    script_fail_audio(true);
    for (int i = 0; i < 5; ++i) {
        speaker_tone(BEEP_HZ);
        speaker_off();
    }
    EXPECT_EQ(script_audio_open_count(), 1);
    // Playing a module asks anew; once sound is there the beep has it too.
    script_fail_audio(false);
    EXPECT_TRUE(audio_open_at(PLAYER_RATE));
    EXPECT_EQ(script_audio_open_count(), 2);
    audio_release();
    speaker_tone(BEEP_HZ);
    EXPECT_EQ(script_audio_rate(), AUDIO_DEFAULT_RATE);
    speaker_off();
}

}  // namespace
