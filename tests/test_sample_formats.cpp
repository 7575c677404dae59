// Sound files loaded into a sample (converted to 8-bit signed mono) and a
// sample saved as WAV.
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "support/mod_file_test_support.h"
#include "samples/sample_bank.h"
#include "samples/sample_formats.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes interleaved frames in the given format through libsndfile.
template <typename T>
void write_sound(const std::string& path, int format, int channels, const std::vector<T>& items) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    if constexpr (std::is_same_v<T, short>)
        sf_write_short(f, items.data(), sf_count_t(items.size()));
    else if constexpr (std::is_same_v<T, int>)
        sf_write_int(f, items.data(), sf_count_t(items.size()));
    else
        sf_write_float(f, items.data(), sf_count_t(items.size()));
    sf_close(f);
}

// Levels are given in steps of the 8-bit result, fractions included: a
// 16-bit 384 is 1.5 steps. libsndfile keeps the top bits of an int, so the
// level written is exact for every integer width.
constexpr double STEP_OF_INT = 16777216.0;  // 2^24: one step in a 32-bit int
constexpr double STEP_OF_FLOAT = 1.0 / 128;
constexpr double TOP = 127.999;  // the largest level short of full scale
constexpr int RAW = 0;           // not a sound file: written byte for byte

void write_levels(const std::string& path, int format, int channels, const std::vector<double>& levels) {
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        std::vector<float> items;
        for (double v : levels) items.push_back(float(v * STEP_OF_FLOAT));
        write_sound(path, format, channels, items);
    } else {
        std::vector<int> items;
        for (double v : levels) items.push_back(int(std::lround(v * STEP_OF_INT)));
        write_sound(path, format, channels, items);
    }
}

class SampleFormats : public SwapDirTest {
protected:
    void SetUp() override {
        SwapDirTest::SetUp();
        set_swap_bytes({});
    }
    Bytes load(const std::string& name) {
        SampleLoad l;
        EXPECT_TRUE(replace_sample_data(song, 1, path(name), l));
        EXPECT_EQ(l.length, song.samples[1].length);
        EXPECT_FALSE(l.cut);
        return swap_bytes();
    }
};

TEST_F(SampleFormats, SoundFilesBecomeSigned8BitMonoWithRounding) {
    struct Case {
        const char* name;
        int format, channels;
        std::vector<double> levels;  // interleaved, in 8-bit steps; bytes for RAW
        Bytes want;                  // padded to an even count
    } cases[] = {
        // Unsigned on disk, signed in the module.
        {"u8 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, {0, 1, -1, 127, -128, 64},
         {0, 1, uint8_t(-1), 127, uint8_t(-128), 64}},
        // Channels averaged before rounding; halves round away from zero.
        {"u8 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, {10, 20, -10, -21, 127, 127, -128, -128, 0, 1},
         {15, uint8_t(-16), 127, uint8_t(-128), 1, 0}},
        {"16 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, {1, 1.5, 1.496, -1.5, TOP, -128},
         {1, 2, 1, uint8_t(-2), 127, uint8_t(-128)}},
        {"16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, {10, 20, -10, -20, 1.5, 1.5, TOP, TOP, -128, -128},
         {15, uint8_t(-15), 2, 127, uint8_t(-128), 0}},
        {"24 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, {1, 1.5, 1.49999, -1.5, TOP, -128},
         {1, 2, 1, uint8_t(-2), 127, uint8_t(-128)}},
        {"24 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, {1, 3, -1, -2.00002, 0.5, 0.49, TOP, TOP},
         {2, uint8_t(-2), 0, 127}},
        {"AIFF 16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, {2, -2.5, TOP}, {2, uint8_t(-3), 127, 0}},
        // Float is held to the 8-bit range.
        {"AIFF float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, {64, -32, 256}, {64, uint8_t(-32), 127, 0}},
        {"FLAC 16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, {1, 2, -1.5, 0.25}, {1, 2, uint8_t(-2), 0}},
        {"FLAC 24 stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, {1, 2, -1, -2, TOP, -128},
         {2, uint8_t(-2), 0, 0}},
        // Anything libsndfile does not know stays as it is, even one that starts like a WAV.
        {"raw", RAW, 1, {0, 0x7F, 0x80, 0xFF, 'M', 'K'}, {0, 0x7F, 0x80, 0xFF, 'M', 'K'}},
        {"broken RIFF", RAW, 1, {'R', 'I', 'F', 'F', 0xFF, 0x00}, {'R', 'I', 'F', 'F', 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One name for all: the kind of file is known by its content.
        const std::string name = "sound.smp";
        if (c.format == RAW) {
            Bytes raw;
            for (double v : c.levels) raw.push_back(uint8_t(v));
            write_bytes(path(name), raw);
        } else {
            write_levels(path(name), c.format, c.channels, c.levels);
        }
        EXPECT_EQ(load(name), c.want) << "the last case's bytes replaced";
        EXPECT_EQ(song.samples[1].length, c.want.size());
    }
}

// libsndfile takes a headerless file by its extension (.snd and .au as
// mu-law, .vox as ADPCM, .gsm as GSM): only a file whose own first bytes name
// its format is decoded, everything else is kept byte for byte.
TEST_F(SampleFormats, HeaderlessFilesStayRawWhateverTheirExtension) {
    Bytes raw(1000);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 37 + (i >> 3));
    for (const char* name : {"raw.snd", "RAW.SND", "raw.au", "raw.Au", "raw.vox", "raw.VOX", "raw.gsm", "raw.GSM",
                             "raw.wav", "raw.aiff", "raw.flac", "raw.ogg"}) {
        SCOPED_TRACE(name);
        write_bytes(path(name), raw);
        EXPECT_EQ(load(name), raw);
        EXPECT_EQ(song.samples[1].length, raw.size());
    }
    // A real .snd file, named by its magic, is still decoded.
    write_levels(path("real.snd"), SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, {1, -2, 3, 0});
    EXPECT_EQ(load("real.snd"), (Bytes{1, uint8_t(-2), 3, 0}));
}

// A sound file that holds no frames is told, not loaded as an empty sample:
// the sample and the swap file stay as they were.
TEST_F(SampleFormats, ASoundFileWithoutFramesChangesNothing) {
    write_sound<short>(path("empty.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, {});
    write_sound<short>(path("empty.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, {});
    // A hand-made WAV whose data chunk says 0 bytes.
    Bytes wav = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    write_bytes(path("zero-data.wav"), wav);
    for (const char* name : {"empty.wav", "empty.aiff", "zero-data.wav"}) {
        SCOPED_TRACE(name);
        song.samples[1] = SampleInfo{"kept", 4, 3, 50, 0, 0};
        set_swap_bytes({1, 2, 3, 4});
        SampleLoad l;
        EXPECT_FALSE(replace_sample_data(song, 1, path(name), l));
        EXPECT_TRUE(l.no_sound);
        EXPECT_EQ(swap_bytes(), (Bytes{1, 2, 3, 4}));
        EXPECT_EQ(song.samples[1].name, "kept");
        EXPECT_EQ(song.samples[1].length, 4u);
    }
}

TEST_F(SampleFormats, ALongSoundIsCutToWhatAModuleHolds) {
    write_sound<short>(path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, std::vector<short>(140000, 512));
    SampleLoad l;
    ASSERT_TRUE(replace_sample_data(song, 1, path("long.wav"), l));
    EXPECT_TRUE(l.cut);
    EXPECT_EQ(l.length, 131070u);
    EXPECT_EQ(swap_bytes(), Bytes(131070, 2));
}

TEST_F(SampleFormats, WavIsWrittenAsEightBitMonoAtTheModuleRate) {
    const std::vector<int8_t> bytes = {0, 1, -1, 127, -128};
    { std::ofstream(path("out.WAV.part")) << "mine"; }  // a file of the user's beside it
    ASSERT_TRUE(write_wav_sample(path("out.WAV"), bytes));
    std::ifstream mine(path("out.WAV.part"));
    std::string text;
    mine >> text;
    EXPECT_EQ(text, "mine") << "no temporary name may take a file of the user's";
    SF_INFO info{};
    SNDFILE* f = sf_open(path("out.WAV").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 8363);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    std::vector<short> back(8);
    ASSERT_EQ(sf_read_short(f, back.data(), 8), 5);
    sf_close(f);
    for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(back[i], bytes[i] * 256) << i;
    EXPECT_TRUE(wants_wav("a/b.wav"));
    EXPECT_TRUE(wants_wav("B.WAV"));
    EXPECT_FALSE(wants_wav("b.sam"));
    EXPECT_FALSE(wants_wav("wav"));
}

}  // namespace
