// Rendering a module to WAV and FLAC: the samples match openmpt123's own
// render, the track volumes reach the mix, and a cancelled or failed render
// leaves nothing behind.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playback/render.h"
#include "support/command_support.h"
#include "support/mod_file_test_support.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Every render test needs this module. SetUp skips the whole fixture when the module is absent.
const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
// One volume per track, all at the top value. TrackVolumesReachTheMix compares renders at this
// level against renders at 0 and at 128.
const int16_t FULL[4] = {255, 255, 255, 255};

// info is filled by sf_open; pcm holds the decoded frames.
struct Sound {
    SF_INFO info{};
    std::vector<int16_t> pcm;  // interleaved stereo
};

// A file that fails to open gives an empty Sound. The buffer is first sized for every frame the
// header claims, then shrunk to the frames actually read. A short read therefore leaves no zero
// tail that could hide a mismatch.
Sound read_sound(const std::string& path) {
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!f) return s;
    s.pcm.resize(size_t(s.info.frames) * size_t(s.info.channels));
    s.pcm.resize(size_t(sf_readf_short(f, s.pcm.data(), s.info.frames)) * size_t(s.info.channels));
    sf_close(f);
    return s;
}

// Reads a headerless file as 16-bit samples in host order. Opening at the end lets tellg give the
// size, and the division drops an odd trailing byte.
std::vector<int16_t> read_raw(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<int16_t> out(size_t(in.tellg()) / sizeof(int16_t));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(int16_t)));
    return out;
}

// Index of the first differing sample, or -1.
long first_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // When one vector is a prefix of the other, the shorter length is returned. For example, {1,2}
    // against {1,2,3} gives 2, not -1, so a length difference also counts as a mismatch.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

class Render : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        if (!fs::exists(SHORT_MOD)) GTEST_SKIP() << SHORT_MOD << " is not installed";
    }
    std::string at(const std::string& name) const { return dir.path + "/" + name; }
    // Counts every entry in the directory and checks that each named file exists. With distinct
    // names, this means the directory holds exactly those files, so any leftover temporary file
    // makes it false.
    bool only_files(std::initializer_list<std::string> names) const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir.path)) {
            (void)e;
            ++n;
        }
        for (const std::string& name : names)
            if (!fs::exists(at(name))) return false;
        return n == names.size();
    }
};

TEST_F(Render, WavEqualsWhatOpenmpt123Renders) {
    if (!have_program("openmpt123")) GTEST_SKIP() << "openmpt123 is not installed";
    // The openmpt123 options request 44100 Hz integer samples with no dither on standard output.
    // The raw result can then be compared sample for sample with the WAV's data.
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("song.wav"), FULL));
    // Its messages go to stderr, kept out of the samples.
    auto r = run_command("(openmpt123 --batch --stdout --samplerate 44100 --no-float --dither 0 '" +
                                        SHORT_MOD + "' > '" + at("reference.raw") + "' 2>/dev/null)");
    ASSERT_EQ(r.status, 0) << r.output;

    Sound wav = read_sound(at("song.wav"));
    EXPECT_EQ(wav.info.samplerate, RENDER_RATE);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<int16_t> want = read_raw(at("reference.raw"));
    // RENDER_RATE * 2 * 10 is ten seconds of stereo samples. A reference that came out empty or
    // truncated therefore cannot pass.
    ASSERT_GT(want.size(), size_t(RENDER_RATE) * 2 * 10) << "openmpt123 rendered the song";
    EXPECT_EQ(wav.pcm.size(), want.size());
    EXPECT_EQ(first_difference(wav.pcm, want), -1);
}

TEST_F(Render, FlacHoldsTheSameFramesAsWav) {
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("song.wav"), FULL));
    // The upper-case extension checks that the format is still chosen by extension regardless of
    // case.
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("song.FLAC"), FULL));
    Sound wav = read_sound(at("song.wav")), flac = read_sound(at("song.FLAC"));
    EXPECT_EQ(flac.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(flac.info.samplerate, RENDER_RATE);
    ASSERT_FALSE(wav.pcm.empty());
    EXPECT_EQ(first_difference(flac.pcm, wav.pcm), -1);
    // Only the two outputs remain, so neither render left a temporary file behind.
    EXPECT_TRUE(only_files({"song.wav", "song.FLAC"}));
}

// A muted render must keep the full length and be all zeros. Energy is the sum of squared samples.
// At volume 128 the test asks only that the energy fall between a tenth and a half of the
// full-volume energy.
TEST_F(Render, TrackVolumesReachTheMix) {
    const int16_t silent[4] = {0, 0, 0, 0};
    const int16_t half[4] = {128, 128, 128, 128};
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("silent.wav"), silent));
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("full.wav"), FULL));
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("half.wav"), half));
    Sound s = read_sound(at("silent.wav")), full = read_sound(at("full.wav")), h = read_sound(at("half.wav"));
    ASSERT_EQ(s.pcm.size(), full.pcm.size()) << "muting shortens nothing";
    EXPECT_TRUE(std::all_of(s.pcm.begin(), s.pcm.end(), [](int16_t v) { return v == 0; }));
    auto energy = [](const Sound& x) {
        double e = 0;
        for (int16_t v : x.pcm) e += double(v) * v;
        return e;
    };
    EXPECT_LT(energy(h), energy(full) * 0.5);
    EXPECT_GT(energy(h), energy(full) * 0.1);
}

// Twenty steps must each raise the progress and stay below one half. Cancelling must then leave
// the earlier song.wav as it was and the user's song.wav.part untouched. A full second run reaches
// exactly 1.0, and render_finish puts the new file in place of the earlier one, which the size
// check shows.
TEST_F(Render, ProgressRisesToTheEndAndCancelLeavesNoFile) {
    { std::ofstream(at("song.wav")) << "earlier"; }
    { std::ofstream(at("song.wav.part")) << "mine"; }  // a file of the user's beside it
    RenderJob job;
    ASSERT_TRUE(render_begin(job, SHORT_MOD, at("song.wav"), FULL));
    double last = render_progress(job);
    EXPECT_EQ(last, 0.0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(render_step(job));
        EXPECT_GT(render_progress(job), last);
        last = render_progress(job);
    }
    EXPECT_LT(last, 0.5);
    render_cancel(job);
    EXPECT_TRUE(only_files({"song.wav", "song.wav.part"}));
    std::ifstream in(at("song.wav"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier") << "the earlier file stays as it was";

    ASSERT_TRUE(render_begin(job, SHORT_MOD, at("song.wav"), FULL));
    // render_step returns false once no step is left. The body is empty because all the work
    // happens in the call.
    while (render_step(job)) {
    }
    EXPECT_EQ(render_progress(job), 1.0);
    EXPECT_TRUE(render_finish(job));
    EXPECT_TRUE(only_files({"song.wav", "song.wav.part"}));
    EXPECT_GT(fs::file_size(at("song.wav")), 1000000u);
    std::ifstream mine(at("song.wav.part"));
    mine >> text;
    EXPECT_EQ(text, "mine") << "no temporary name may take a file of the user's";
}

// An unknown extension, a missing module, an uncreatable directory and a file that is not a module
// must each make the render return false. Only junk.mod may remain in the directory afterwards.
TEST_F(Render, RefusedRendersLeaveNothing) {
    struct Case {
        std::string module, out;
    } cases[] = {
        {SHORT_MOD, at("song.mp3")},                 // no such format
        {at("absent.mod"), at("song.wav")},          // no module
        {SHORT_MOD, at("no/such/dir/song.wav")},     // cannot create
    };
    { std::ofstream(at("junk.mod")) << "not a module at all"; }
    for (const Case& c : cases) EXPECT_FALSE(render_module_audio(c.module, c.out, FULL)) << c.module << " " << c.out;
    EXPECT_FALSE(render_module_audio(at("junk.mod"), at("song.wav"), FULL));
    EXPECT_TRUE(only_files({"junk.mod"}));
}

// A disk that fills up, early or with the last bytes (the sound file goes
// out in large pieces, the header last): the render fails with the
// system's reason and leaves no file.
TEST_F(Render, AFullDiskFailsWithItsReasonAndLeavesNothing) {
    // A full render first gives the size that the limits are measured against. It is then removed
    // so that only_files can expect an empty directory.
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("whole.wav"), FULL));
    const auto whole = fs::file_size(at("whole.wav"));
    fs::remove(at("whole.wav"));
    // One limit is far short of the full size, one is a thousand bytes short, and one is a single
    // byte short. The last catches a failure that shows only when the final bytes or the header
    // are written. EFBIG is the errno for writing past a file size limit.
    for (const rlim_t room : {rlim_t(100000), rlim_t(whole - 1000), rlim_t(whole - 1)}) {
        SCOPED_TRACE(room);
        int error = 0;
        {
            // The limit lasts only for this block, so the checks after it run without it.
            FileSizeLimit full(room);
            EXPECT_FALSE(render_module_audio(SHORT_MOD, at("song.wav"), FULL, nullptr, RENDER_MAX_FRAMES, &error));
        }
        EXPECT_EQ(error, EFBIG);
        EXPECT_TRUE(only_files({}));
    }
}

// The render ends where libopenmpt says the song ends, and a song that
// goes on past the limit is cut there, exactly, and says so.
TEST_F(Render, TheSongEndsTheRenderAndTheLimitCutsALongerOne) {
    // Starting at true means a render that never sets the flag cannot pass the EXPECT_FALSE.
    bool cut = true;
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("whole.wav"), FULL, &cut));
    EXPECT_FALSE(cut);
    const Sound whole = read_sound(at("whole.wav"));
    // The module is read into memory so libopenmpt can be asked for its own duration. The check
    // then allows a quarter second either way.
    const std::vector<uint8_t> data = [&] {
        std::ifstream in(SHORT_MOD, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    const double seconds = openmpt_module_get_duration_seconds(mod);
    openmpt_module_destroy(mod);
    EXPECT_NEAR(double(whole.info.frames) / RENDER_RATE, seconds, 0.25);

    const int64_t limit = 2 * RENDER_RATE + 123;  // not a whole number of steps
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("cut.wav"), FULL, &cut, limit));
    EXPECT_TRUE(cut);
    const Sound part = read_sound(at("cut.wav"));
    EXPECT_EQ(part.info.frames, limit);
    // The output has two interleaved channels, so the first 2 * limit samples of the whole render
    // must equal the cut render exactly.
    EXPECT_EQ(first_difference(part.pcm, std::vector<int16_t>(whole.pcm.begin(), whole.pcm.begin() + 2 * limit)), -1);

    // A limit the song just fits in cuts nothing.
    ASSERT_TRUE(render_module_audio(SHORT_MOD, at("fits.wav"), FULL, &cut, whole.info.frames));
    EXPECT_FALSE(cut);
    EXPECT_EQ(read_sound(at("fits.wav")).info.frames, whole.info.frames);

    // The limit keeps every WAV's 32-bit size fields from wrapping.
    EXPECT_LT(RENDER_MAX_FRAMES * RENDER_CHANNELS * 2 + 44, int64_t(1) << 32);
}

// Only the last extension counts, in any case. A bare "wav" with no dot gives none, and so does a
// name ending in .mod.
TEST(RenderFormat, ChosenByTheExtensionInAnyCase) {
    EXPECT_EQ(render_format_for("a.wav"), RenderFormat::wav);
    EXPECT_EQ(render_format_for("A.WAV"), RenderFormat::wav);
    EXPECT_EQ(render_format_for("b.Flac"), RenderFormat::flac);
    EXPECT_EQ(render_format_for("wav"), RenderFormat::none);
    EXPECT_EQ(render_format_for("c.wav.mod"), RenderFormat::none);
}

}  // namespace
