// Sound files loaded into a sample (converted to 8-bit signed mono) and a
// sample saved as WAV.
#include <sndfile.h>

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
    else
        sf_write_float(f, items.data(), sf_count_t(items.size()));
    sf_close(f);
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
        return swap_bytes();
    }
};

TEST_F(SampleFormats, SoundFilesBecomeSigned8BitMonoWithRounding) {
    // 16-bit stereo: the channels are averaged, then 256 to a step.
    write_sound<short>(path("st.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                       {2560, 5120, -2560, -5120, 384, 384, 32767, 32767, -32768, -32768});
    EXPECT_EQ(load("st.wav"), (Bytes{15, uint8_t(-15), 2, 127, uint8_t(-128), 0})) << "odd count padded";
    EXPECT_EQ(song.samples[1].length, 6u);

    write_sound<float>(path("f.aiff"), SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, {0.5f, -0.25f, 2.0f});
    EXPECT_EQ(load("f.aiff"), (Bytes{64, uint8_t(-32), 127, 0})) << "float held to the 8-bit range";

    write_sound<short>(path("m.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, {256, 512});
    EXPECT_EQ(load("m.flac"), (Bytes{1, 2})) << "known by content, not by name";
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
    ASSERT_TRUE(write_wav_sample(path("out.WAV"), bytes));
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
