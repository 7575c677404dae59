// The player kit and the audio mixer, rendered through the test hooks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playback/audio.h"
#include "playback/player.h"
#include "platform/platform.h"
#include "backends/script.h"

namespace fs = std::filesystem;

namespace {

// An installed module, used wherever any module that plays will do.
const std::string REAL_MOD = "/usr/share/games/tecnoballz/musics/tecno-winn.mod";

// The hand-built module: one pattern of 64 rows at the default speed of 6
// ticks, 50 ticks a second.
constexpr int FIXTURE_ROWS = 64;
// With these values one pass lasts 64 * 6 / 50 = 7.68 s, the FIXTURE_SECONDS that timing tests
// multiply by the mixing speed.
constexpr int DEFAULT_TICKS_PER_ROW = 6;
constexpr int TICKS_PER_SECOND = 50;
constexpr double FIXTURE_SECONDS = double(FIXTURE_ROWS * DEFAULT_TICKS_PER_ROW) / TICKS_PER_SECOND;
constexpr int SAMPLE_BYTES = 2000;  // unlooped: at period 428 it sounds about 0.24 s
constexpr int NOTE_PERIOD = 428;    // C-2

// 1,084-byte header, one 1,024-byte pattern holding a single note (sample
// 1 on row 0 of `channel`), then the sample's bytes.
std::vector<unsigned char> build_fixture(int song_length, int channel) {
    // The file is header, one pattern and the sample, all zero until filled: 1084 + 1024 + 2000 =
    // 4108 bytes.
    constexpr int HEADER_BYTES = 1084, PATTERN_BYTES = 1024;
    std::vector<unsigned char> f(HEADER_BYTES + PATTERN_BYTES + SAMPLE_BYTES, 0);
    std::copy_n("fixture", 7, f.begin());
    unsigned char* s = &f[20];  // sample 1
    std::copy_n("square", 6, s);
    // The length is stored in 16-bit words, high byte first: 2000 bytes are 1000 words, 0x03 then
    // 0xE8.
    s[22] = (SAMPLE_BYTES / 2) >> 8;
    s[23] = (SAMPLE_BYTES / 2) & 0xFF;
    s[25] = 64;  // volume
    s[29] = 1;   // loop length 1 word: no loop
    // The tests pass 0 or 1 here, and 0 still plays pattern 0 once.
    f[950] = static_cast<unsigned char>(song_length);
    f[951] = 127;
    // The signature fills the last four header bytes, so cutting the file to 1080 bytes removes
    // it.
    std::copy_n("M.K.", 4, &f[1080]);
    // Each row cell is 4 bytes, so row 0 of channel c starts 4 * c bytes into the pattern.
    unsigned char* cell = &f[HEADER_BYTES + 4 * channel];
    // 428 splits into 1 and 172; the sample number's high nibble would share byte 0 but is 0 for
    // sample 1.
    cell[0] = NOTE_PERIOD >> 8;  // sample 1: high nibble 0
    cell[1] = NOTE_PERIOD & 0xFF;
    // Sample 1's low nibble goes in the top of byte 2, leaving the effect nibble and byte 3 at 0.
    cell[2] = 1 << 4;
    // Read as signed 8-bit, 156 is -100, and the two levels swap every 16 bytes: a square wave
    // with a 32-byte period.
    for (int i = 0; i < SAMPLE_BYTES; ++i)
        f[HEADER_BYTES + PATTERN_BYTES + i] = ((i / 16) & 1) ? 100 : 156;  // +100 / -100
    return f;
}

// Largest absolute sample in [from, to); to is clamped to the buffer, so the default covers all of
// it and an empty range gives 0.
int peak(const std::vector<int16_t>& pcm, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    to = std::min(to, pcm.size());
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(pcm[i])));
    return p;
}

std::vector<int16_t> render(int frames) {
    // A render that left the buffer untouched would show a peak of 12345 instead of the 0 expected
    // after a failed play.
    std::vector<int16_t> pcm(2 * size_t(frames), 12345);  // garbage: render must overwrite
    player_render(pcm.data(), frames);
    return pcm;
}

// Like render, but through audio_mix, which the tone tests show adds the speaker tone to the
// player's output.
std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> pcm(2 * size_t(frames), 12345);
    audio_mix(pcm.data(), frames);
    return pcm;
}

class PlayerTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        script_reset();
        // Player, tone and volumes are global, so each test starts stopped, silent and at full
        // volume.
        player_stop();
        speaker_off();
        player_set_volumes(255, 255, 255, 255);
        // Naming the directory after the process id and the test keeps runs and tests from sharing
        // files; leftovers are removed first.
        dir = fs::temp_directory_path() /
              ("davadez_player_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        player_stop();
        speaker_off();
        player_set_volumes(255, 255, 255, 255);
        fs::remove_all(dir);
    }

    std::string write_file(const std::string& name, const std::vector<unsigned char>& bytes) {
        fs::path p = dir / name;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    // Always the same file name, so each call replaces the previous fixture file.
    std::string fixture(int song_length = 0, int channel = 0) {
        return write_file("fixture.mod", build_fixture(song_length, channel));
    }
    int16_t play(const std::string& path, int16_t rate = 10000, int16_t loop = PLAYER_LOOP,
                 int16_t device = 0) {
        // player_play reports through its first argument; -1 stays if it writes nothing.
        int16_t result = -1;
        player_play(result, device, rate, 0, loop, path);
        return result;
    }
};

TEST_F(PlayerTest, ResultsForModulesAndOtherFiles) {
    std::string text = write_file("notes.txt", std::vector<unsigned char>(
        {'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '.', '\n'}));
    std::string empty = write_file("empty.mod", {});
    std::vector<unsigned char> header_only = build_fixture(1, 0);
    // 1084 - 4 = 1080 bytes, so the file ends just before "M.K.".
    header_only.resize(1084 - 4);  // cut before the signature
    std::string truncated = write_file("truncated.mod", header_only);
    struct Case {
        const char* what;
        std::string path;
        int16_t result;
    };
    const Case cases[] = {
        {"real module", REAL_MOD, PLAYER_OK},
        {"hand-built module", fixture(1, 0), PLAYER_OK},
        {"text file", text, PLAYER_NOT_A_MODULE},
        {"empty file", empty, PLAYER_NOT_A_MODULE},
        {"truncated header", truncated, PLAYER_NOT_A_MODULE},
        {"missing file", (dir / "missing.mod").string(), PLAYER_NOT_A_MODULE},
        {"directory", dir.string(), PLAYER_NOT_A_MODULE},
    };
    int16_t device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player_stop();
        // A different device per case shows the device is stored on failure as well as on success.
        ++device;
        EXPECT_EQ(play(c.path, 10000, PLAYER_LOOP, device), c.result);
        EXPECT_EQ(player_device(), device);  // kept whatever the outcome
        EXPECT_EQ(player_is_playing(), c.result == PLAYER_OK);
        // One second at 10000 Hz; a failed play must leave zeros over the 12345 fill.
        std::vector<int16_t> pcm = render(10000);
        if (c.result == PLAYER_OK)
            EXPECT_GT(peak(pcm), 1000);
        else
            EXPECT_EQ(peak(pcm), 0);
    }
}

TEST_F(PlayerTest, SecondPlayWithoutStopIsRefusedAndTheFirstGoesOn) {
    ASSERT_EQ(play(REAL_MOD), PLAYER_OK);
    // Refused without disturbing the first module, which still sounds.
    EXPECT_EQ(play(fixture()), PLAYER_ALREADY_PLAYING);
    EXPECT_TRUE(player_is_playing());
    EXPECT_GT(peak(render(10000)), 1000);
    player_stop();
    EXPECT_EQ(play(fixture()), PLAYER_OK);
}

TEST_F(PlayerTest, StopSilencesAndIsHarmlessTwice) {
    ASSERT_EQ(play(REAL_MOD), PLAYER_OK);
    ASSERT_GT(peak(render(5000)), 1000);
    player_stop();
    EXPECT_FALSE(player_is_playing());
    std::vector<int16_t> pcm(2 * 5000, 777);
    // After stop, render reports 0 frames yet still zeroes the buffer filled with 777.
    EXPECT_EQ(player_render(pcm.data(), 5000), 0);
    EXPECT_EQ(peak(pcm), 0);
    EXPECT_EQ(peak(mix(5000)), 0);
    player_stop();
    EXPECT_FALSE(player_is_playing());
}

TEST_F(PlayerTest, FileMayBeDeletedOrRewrittenRightAfterPlay) {
    std::string copy = (dir / "TEMPMOD.$$$").string();
    // Played from a copy, so removing and rewriting it leaves the installed module alone.
    fs::copy_file(REAL_MOD, copy);
    ASSERT_EQ(play(copy), PLAYER_OK);
    // The test requires playback to go on after the file is gone.
    fs::remove(copy);
    EXPECT_GT(peak(mix(10000)), 1000);

    player_stop();
    write_file("TEMPMOD.$$$", build_fixture(1, 0));
    ASSERT_EQ(play(copy), PLAYER_OK);
    // Overwritten with zeros after play; the fixture's note must still sound.
    write_file("TEMPMOD.$$$", std::vector<unsigned char>(5000, 0));
    EXPECT_GT(peak(mix(2000)), 1000);
}

TEST_F(PlayerTest, DeviceOpensAtTheMixingSpeed) {
    struct Case {
        int16_t asked;
        int expected;
    };
    // 1000 and 30000 lie outside the player's range and open the output at PLAYER_MIN_RATE and
    // PLAYER_MAX_RATE.
    const Case cases[] = {{5000, 5000}, {25000, 25000}, {12000, 12000},
                          {1000, PLAYER_MIN_RATE}, {30000, PLAYER_MAX_RATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        player_stop();
        ASSERT_EQ(play(REAL_MOD, c.asked), PLAYER_OK);
        EXPECT_EQ(script_audio_rate(), c.expected);
        EXPECT_EQ(audio_rate(), c.expected);
    }
    player_stop();
    EXPECT_EQ(script_audio_rate(), 0);  // the output is released
}

// Loop mode 0 ends after one pass of the song, whose length in frames
// follows the mixing speed; a song-length byte of 0 is one pass of pattern 0.
TEST_F(PlayerTest, PlayOnceEndsAfterOnePassOfPatternZero) {
    for (int song_length : {0, 1}) {
        for (int rate : {5000, 22000}) {
            SCOPED_TRACE("song length " + std::to_string(song_length) + ", rate " +
                         std::to_string(rate));
            player_stop();
            ASSERT_EQ(play(fixture(song_length), int16_t(rate), PLAYER_PLAY_ONCE), PLAYER_OK);
            // A tenth of a second per render; 300 renders allow 30 s, far past one 7.68 s pass.
            const int chunk = rate / 10;
            std::vector<int16_t> first = render(chunk);
            EXPECT_GT(peak(first), 1000);  // the note on row 0
            long total = chunk;
            std::vector<int16_t> pcm(2 * size_t(chunk));
            for (int i = 0; i < 300 && player_is_playing(); ++i)  // 30 s at most
                total += player_render(pcm.data(), chunk);
            EXPECT_FALSE(player_is_playing());
            // The library lets the last row ring out a little past the pass.
            const double song_frames = FIXTURE_SECONDS * rate;
            // At 5000 Hz a pass is 7.68 * 5000 = 38400 frames and a row 600, so the total must
            // fall in 38400..39000; at 22000 Hz in 168960..171600.
            const double row_frames = double(rate) * DEFAULT_TICKS_PER_ROW / TICKS_PER_SECOND;
            EXPECT_GE(double(total), song_frames);
            EXPECT_LE(double(total), song_frames + row_frames);
            // Once ended, further renders are silent.
            EXPECT_EQ(peak(render(chunk)), 0);
        }
    }
}

TEST_F(PlayerTest, LoopModeFourPlaysPatternZeroAgain) {
    const int rate = 8000;
    ASSERT_EQ(play(fixture(0), rate, PLAYER_LOOP), PLAYER_OK);
    // At 8000 Hz a pass is 61440 frames; the buffer holds two passes plus one 1600-frame window,
    // so the third pass's start is covered.
    const int song_frames = int(FIXTURE_SECONDS * rate);
    const int window = rate / 5;
    std::vector<int16_t> pcm(2 * size_t(song_frames * 2 + window));
    // Looping never stops early, so every frame asked for is rendered.
    EXPECT_EQ(player_render(pcm.data(), int(pcm.size() / 2)), int(pcm.size() / 2));
    EXPECT_TRUE(player_is_playing());
    auto window_peak = [&](int frame) { return peak(pcm, 2 * size_t(frame), 2 * size_t(frame + window)); };
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_GT(window_peak(pass * song_frames), 1000);  // the note starts the pass
        if (pass < 2) {
            // Halfway through a pass, 3.84 s in, the unlooped 0.24 s note is long over; the buffer
            // has no such window for the third pass.
            EXPECT_EQ(window_peak(pass * song_frames + song_frames / 2), 0);  // and dies
        }
    }
}

TEST_F(PlayerTest, ChannelVolumesFollowTheirChannels) {
    const int frames = 1000;
    for (int channel = 0; channel < PLAYER_CHANNELS; ++channel) {
        SCOPED_TRACE("note in channel " + std::to_string(channel + 1));
        std::string path = fixture(1, channel);
        int16_t v[PLAYER_CHANNELS];
        // Restarts the module with its channel at own and the other three at others, returning the
        // peak of the first 1000 frames.
        auto play_with = [&](int16_t own, int16_t others) {
            for (int c = 0; c < PLAYER_CHANNELS; ++c) v[c] = c == channel ? own : others;
            player_stop();
            player_set_volumes(v[0], v[1], v[2], v[3]);  // before play: holds for it
            EXPECT_EQ(play(path), PLAYER_OK);
            return peak(render(frames));
        };
        int full = play_with(255, 255);
        EXPECT_GT(full, 1000);
        EXPECT_EQ(play_with(0, 255), 0);
        // Only the note's channel sounds, so muting the rest changes nothing.
        EXPECT_EQ(play_with(255, 0), full);
        EXPECT_NEAR(play_with(51, 255), full / 5, full / 20);  // 51/255 = 0.2
    }
}

TEST_F(PlayerTest, VolumesChangeDuringPlaybackAndHoldForLaterPlays) {
    ASSERT_EQ(play(REAL_MOD), PLAYER_OK);
    ASSERT_GT(peak(render(10000)), 1000);
    player_set_volumes(0, 0, 0, 0);
    render(100);  // the mixer ramps the old volume down
    EXPECT_EQ(peak(render(20000)), 0);

    player_stop();
    // Volumes of 0 outlast the stop and apply to the new play; raising them takes effect during
    // it.
    ASSERT_EQ(play(REAL_MOD), PLAYER_OK);
    EXPECT_EQ(peak(render(20000)), 0);
    player_set_volumes(255, 255, 255, 255);
    EXPECT_GT(peak(render(10000)), 1000);

    // Out of range values are clamped, not wrapped.
    player_set_volumes(-5, -5, -5, -5);
    // Lets the ramp pass before measuring, as after the change to 0 above.
    render(100);
    EXPECT_EQ(peak(render(10000)), 0);
    player_set_volumes(1000, 1000, 1000, 1000);
    EXPECT_GT(peak(render(10000)), 1000);
}

TEST_F(PlayerTest, VolumesHoldAcrossTheSongsRepeats) {
    const int rate = 8000;
    player_set_volumes(0, 0, 0, 0);
    ASSERT_EQ(play(fixture(0), rate, PLAYER_LOOP), PLAYER_OK);
    // 2.5 passes at 8000 Hz are 7.68 * 8000 * 2.5 = 153600 frames, so the note starts three times
    // under zero volumes.
    std::vector<int16_t> pcm(2 * size_t(FIXTURE_SECONDS * rate * 2.5));
    player_render(pcm.data(), int(pcm.size() / 2));
    EXPECT_EQ(peak(pcm), 0);
}

// A square wave of `hz` has hz rising edges a second, evenly spaced, and
// spends half its time high.
TEST_F(PlayerTest, SpeakerToneIsASquareWave) {
    for (int hz : {500, 1000, 440}) {
        SCOPED_TRACE(hz);
        speaker_tone(hz);
        // With the player stopped, the tone opens the output itself, at AUDIO_DEFAULT_RATE.
        EXPECT_EQ(script_audio_rate(), AUDIO_DEFAULT_RATE);  // nothing else opened it
        const int rate = audio_rate();
        ASSERT_GT(rate, 0);
        // One second of output, so the count of rising edges equals the frequency.
        std::vector<int16_t> pcm = mix(rate);
        int amplitude = peak(pcm);
        EXPECT_GT(amplitude, 1000);
        EXPECT_LT(amplitude, 16000);  // modest
        std::vector<int> rises;
        long high = 0;
        for (int i = 0; i < rate; ++i) {
            int16_t s = pcm[2 * size_t(i)];
            ASSERT_EQ(s, pcm[2 * size_t(i) + 1]);
            ASSERT_EQ(std::abs(int(s)), amplitude);  // two levels only
            if (s > 0) ++high;
            // A rise is a positive sample right after a negative one.
            if (i > 0 && s > 0 && pcm[2 * size_t(i - 1)] < 0) rises.push_back(i);
        }
        EXPECT_NEAR(double(rises.size()), hz, 1.0);
        for (size_t k = 1; k < rises.size(); ++k)
            EXPECT_NEAR(rises[k] - rises[k - 1], double(rate) / hz, 1.0);
        // High for half the second, within 2% of the rate.
        EXPECT_NEAR(double(high), rate / 2.0, rate / 50.0);
        speaker_off();
        EXPECT_EQ(peak(mix(rate / 10)), 0);
    }
}

TEST_F(PlayerTest, ToneMixesOverTheModuleAndStopKeepsTheToneDevice) {
    // The same module is played twice from its start, so music holds exactly the frames the second
    // play produces under the tone.
    ASSERT_EQ(play(fixture(1), 10000, PLAYER_LOOP), PLAYER_OK);
    const int frames = 1000;
    std::vector<int16_t> music = render(frames);
    player_stop();
    ASSERT_EQ(play(fixture(1), 10000, PLAYER_LOOP), PLAYER_OK);
    speaker_tone(500);
    std::vector<int16_t> both = mix(frames);
    int amplitude = 0;
    for (int i = 0; i < frames; ++i) {
        // Subtracting the music leaves the tone, whose size must be one value on every frame: it
        // adds on top of the music unchanged.
        int tone = both[2 * size_t(i)] - music[2 * size_t(i)];
        if (i == 0) amplitude = std::abs(tone);
        EXPECT_EQ(std::abs(tone), amplitude) << "frame " << i;
    }
    EXPECT_GT(amplitude, 1000);
    player_stop();  // the tone still needs the device
    // The output stays open at the module's 10000 Hz instead of being released.
    EXPECT_EQ(script_audio_rate(), 10000);
    // Only the tone remains.
    EXPECT_EQ(peak(mix(100)), amplitude);
}

}  // namespace
