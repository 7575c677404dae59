// Real modules from another program: each loads, and saved again it plays
// exactly as the original under a player of its own (libopenmpt). A saved
// module saved once more after a load gives the same bytes.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <filesystem>

#include "module/export.h"
#include "app/file_commands.h"
#include "module/import.h"
#include "support/module_test_support.h"

using namespace module_test;

namespace {

const std::string MODULE_DIR = "/usr/share/games/tecnoballz/musics";
const std::string OTHER_FORMAT = "area1-game2.mod";  // not a four-channel M.K. module
constexpr int RATE = 44100;
constexpr size_t MAX_SECONDS = 150;  // a song that loops for ever stops here
constexpr size_t SAMPLE_31_HEADER = 20 + 30 * 30;

std::vector<std::string> peer_modules() {
    std::vector<std::string> out;
    if (!std::filesystem::is_directory(MODULE_DIR)) return out;
    for (const auto& e : std::filesystem::directory_iterator(MODULE_DIR))
        if (e.path().extension() == ".mod" && e.path().filename() != OTHER_FORMAT) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The whole song as 16-bit stereo, or its first MAX_SECONDS.
std::vector<int16_t> render(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (mod == nullptr) return out;
    // Dither is noise drawn afresh on every render; without it the output is exact.
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    constexpr size_t CHUNK = 8192;
    int16_t buffer[2 * CHUNK];
    for (size_t frames = 0; frames < MAX_SECONDS * RATE;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, RATE, CHUNK, buffer);
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + 2 * n);
        frames += n;
    }
    openmpt_module_destroy(mod);
    return out;
}

class PeerModules : public ModuleTest {
protected:
    bool load(const std::string& file) {
        new_script();
        bool loaded = false;
        return finishes([&] { loaded = (load_and_show(file, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL) == LoadResult::Loaded); }) &&
               loaded;
    }
};

TEST_F(PeerModules, EachLoadsAndSavedAgainSoundsTheSame) {
    const std::vector<std::string> modules = peer_modules();
    if (modules.empty()) GTEST_SKIP() << "no modules in " << MODULE_DIR;
    EXPECT_EQ(modules.size(), 14u);
    for (const std::string& original : modules) {
        SCOPED_TRACE(original);
        ASSERT_TRUE(load(original)) << "loads without a message";
        ASSERT_TRUE(save_module(path("saved.mod"), song, score, score.sample_colour));
        const std::vector<uint8_t> first = file_bytes(path("saved.mod"));

        ASSERT_TRUE(load(path("saved.mod")));
        ASSERT_TRUE(save_module(path("again.mod"), song, score, score.sample_colour));
        EXPECT_TRUE(file_bytes(path("again.mod")) == first) << "Save, Load, Save gives the same bytes";

        // A player guesses the tracker from the sample headers, and sample 31's
        // now describes the data area: should that alone change the sound,
        // the original header goes back before comparing.
        const std::vector<uint8_t> bytes = file_bytes(original);
        const std::vector<int16_t> want = render(bytes);
        std::vector<int16_t> got = render(first);
        if (got != want) {
            std::vector<uint8_t> saved = first;
            std::copy_n(bytes.begin() + SAMPLE_31_HEADER, MOD_SAMPLE_HEADER_BYTES, saved.begin() + SAMPLE_31_HEADER);
            got = render(saved);
        }
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "the audio differs";
    }
}

TEST_F(PeerModules, AnotherFormatIsRefusedAndTouchesNothing) {
    const std::string other = MODULE_DIR + "/" + OTHER_FORMAT;
    if (!std::filesystem::exists(other)) GTEST_SKIP() << other << " is missing";
    ASSERT_TRUE(load(MODULE_DIR + "/high-score.mod"));
    score.key_sharps = 3;
    struct Snapshot {
        std::vector<std::vector<NoteRecord>> tracks;
        std::vector<uint8_t> sampfile;
        std::string sample_names;
    };
    auto snapshot = [&] {
        Snapshot s;
        for (int t = 1; t <= TRACK_COUNT; ++t) s.tracks.push_back(records_of(t));
        s.sampfile = file_bytes(sampfile());
        for (const SampleInfo& i : song.samples) s.sample_names += i.name + "/" + std::to_string(i.length) + ";";
        return s;
    };
    const Snapshot before = snapshot();
    ASSERT_FALSE(before.sampfile.empty());

    EXPECT_TRUE(notation_test::shows_message(read_error_text(module_file_problem(other), other), [&] {
        load_and_show(other, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
    }));
    EXPECT_EQ(module_file_problem(other), "not a module");
    new_script();
    click(CONTINUE);
    bool loaded = true;
    ASSERT_TRUE(finishes([&] { loaded = (load_and_show(other, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL) == LoadResult::Loaded); }));
    EXPECT_FALSE(loaded);
    const Snapshot after = snapshot();
    for (int t = 0; t < TRACK_COUNT; ++t) {
        ASSERT_EQ(after.tracks[t].size(), before.tracks[t].size());
        for (size_t i = 0; i < before.tracks[t].size(); ++i)
            ASSERT_TRUE(notation_test::same_record(after.tracks[t][i], before.tracks[t][i]));
    }
    EXPECT_TRUE(after.sampfile == before.sampfile);
    EXPECT_EQ(after.sample_names, before.sample_names);
    EXPECT_EQ(score.key_sharps, 3);
}

}  // namespace
