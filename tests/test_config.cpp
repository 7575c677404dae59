// The configuration file and the swap directory's housekeeping.
#include <gtest/gtest.h>

#include "app/data_files.h"
#include "config/config.h"
#include "score_test_support.h"

namespace {

class Config : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string here;

    void SetUp() override {
        fresh_screen();  // an unexpected box ends the test
        here = std::filesystem::current_path().string();
    }
    std::string make_dir(const std::string& name) {
        std::string path = here + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }
    // Reads the configuration with a click ready for a box; true when a box took it.
    bool read_answering_a_box(AppConfig& cfg) {
        script_continue_click();
        read_config(cfg);
        return script_remaining() == 0;
    }
    void expect_defaults(const AppConfig& cfg) {
        EXPECT_EQ(config_text(cfg.swap_dir), here);
        EXPECT_EQ(config_text(cfg.next_swap_dir), here);
        EXPECT_EQ(config_text(cfg.module_dir), here);
        EXPECT_EQ(config_text(cfg.sample_dir), here);
        EXPECT_EQ(config_text(cfg.module_ext), "*.MOD");
        EXPECT_EQ(config_text(cfg.sample_ext), "*.SAM");
        EXPECT_EQ(cfg.output_device, 1);
        EXPECT_EQ(cfg.mixing_speed, 10000);
        EXPECT_EQ(cfg.playback_order, 4);
        for (int16_t v : cfg.track_volume) EXPECT_EQ(v, 255);
    }
    AppConfig sample_config() {
        AppConfig cfg;
        std::memset(&cfg, 0xEE, sizeof cfg);
        set_config_text(cfg.swap_dir, make_dir("swap"));
        set_config_text(cfg.next_swap_dir, make_dir("next"));
        set_config_text(cfg.module_dir, make_dir("mods"));
        set_config_text(cfg.sample_dir, make_dir("sams"));
        set_config_text(cfg.module_ext, "*.NST");
        set_config_text(cfg.sample_ext, "*.WAV");
        cfg.output_device = 7;
        cfg.mixing_speed = 22000;
        cfg.playback_order = 0;
        const int16_t volumes[4] = {0, 64, 200, 255};
        for (int t = 0; t < 4; ++t) cfg.track_volume[t] = volumes[t];
        return cfg;
    }
};

TEST_F(Config, MissingFileShowsTheMessageAndGivesDefaults) {
    AppConfig cfg;
    std::vector<uint8_t> expected = message_box_screen("Missing the Configuration File.Creating new one.");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(screen_while_waiting([&] { read_config(cfg); }), expected);

    AppConfig read;
    EXPECT_TRUE(read_answering_a_box(read));
    expect_defaults(read);
    EXPECT_FALSE(std::filesystem::exists(CONFIG_FILE_NAME)) << "nothing is written yet";
}

TEST_F(Config, ShortFileIsTakenAsMissing) {
    const size_t lengths[] = {0, 1, CONFIG_BYTES - 1};
    for (size_t n : lengths) {
        write_file(CONFIG_FILE_NAME, std::string(n, '\x05'));
        AppConfig cfg;
        EXPECT_TRUE(read_answering_a_box(cfg)) << n << " bytes";
        expect_defaults(cfg);
    }
}

TEST_F(Config, WrittenFileHasTheRecordLayout) {
    AppConfig cfg = sample_config();
    write_config(cfg);
    std::vector<uint8_t> bytes = file_bytes(CONFIG_FILE_NAME);
    ASSERT_EQ(bytes.size(), CONFIG_BYTES);
    std::string next = here + "/next";
    EXPECT_EQ(bytes[0], next.size()) << "swap_dir takes next_swap_dir when written";
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + next.size()), next);
    EXPECT_EQ(bytes[1024], 5);
    EXPECT_EQ(std::string(bytes.begin() + 1025, bytes.begin() + 1030), "*.NST");
    EXPECT_EQ(std::string(bytes.begin() + 1281, bytes.begin() + 1286), "*.WAV");
    const int16_t words[7] = {7, 22000, 0, 0, 64, 200, 255};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bytes[1536 + 2 * i] | (bytes[1537 + 2 * i] << 8), uint16_t(words[i])) << "word " << i;
    EXPECT_EQ(config_text(cfg.swap_dir), next);
}

TEST_F(Config, RoundTripKeepsEveryField) {
    AppConfig cfg = sample_config();
    write_config(cfg);
    AppConfig back;
    std::memset(&back, 0, sizeof back);
    EXPECT_TRUE(read_config(back));  // a box would throw
    uint8_t a[CONFIG_BYTES], b[CONFIG_BYTES];
    config_to_bytes(cfg, a);
    config_to_bytes(back, b);
    EXPECT_EQ(std::memcmp(a, b, CONFIG_BYTES), 0);
    EXPECT_EQ(config_text(back.swap_dir), here + "/next");
    EXPECT_EQ(config_text(back.module_dir), here + "/mods");
    EXPECT_EQ(config_text(back.sample_ext), "*.WAV");
    EXPECT_EQ(back.mixing_speed, 22000);
    EXPECT_EQ(back.track_volume[1], 64);
}

TEST_F(Config, VanishedDirectoriesBecomeTheCurrentOne) {
    AppConfig cfg = sample_config();
    std::string sams = here + "/sams";
    set_config_text(cfg.next_swap_dir, here + "/gone/");
    set_config_text(cfg.module_dir, here + "/also_gone");
    set_config_text(cfg.sample_dir, sams + "/");
    write_config(cfg);  // swap_dir := next_swap_dir, which does not exist
    AppConfig back;
    EXPECT_TRUE(read_config(back));  // silently: no box
    EXPECT_EQ(config_text(back.swap_dir), here);
    EXPECT_EQ(config_text(back.next_swap_dir), here + "/gone") << "unchecked, but without the trailing '/'";
    EXPECT_EQ(config_text(back.module_dir), here);
    EXPECT_EQ(config_text(back.sample_dir), sams);
    EXPECT_EQ(config_text(back.module_ext), "*.NST") << "masks are not checked";
}

TEST_F(Config, PathsJoinWithASlash) {
    AppConfig cfg = sample_config();
    EXPECT_EQ(swap_file_path("TEMPMOD.$$$", cfg), here + "/swap/TEMPMOD.$$$");
    EXPECT_EQ(module_mask(cfg), here + "/mods/*.NST");
    EXPECT_EQ(sample_mask(cfg), here + "/sams/*.WAV");
    EXPECT_EQ(without_trailing_separator("/"), "/");
    EXPECT_EQ(without_trailing_separator("/a/b/"), "/a/b");
    EXPECT_TRUE(directory_exists(here));
    EXPECT_FALSE(directory_exists(here + "/nothing"));
    EXPECT_FALSE(directory_exists(""));
    write_file("plain.txt", "x");
    EXPECT_FALSE(directory_exists("plain.txt"));
    EXPECT_TRUE(file_exists("plain.txt"));
    EXPECT_FALSE(file_exists("nothing.txt"));
}

TEST_F(Config, PrepareCreatesEmptySampleSwapFiles) {
    AppConfig cfg = sample_config();
    std::string swap = here + "/swap";
    write_file(swap + "/SAMPFILE.$$$", "old sample bytes");
    set_config_text(cfg.module_dir, here + "/gone");
    prepare_swap_area(cfg);
    for (const char* name : {"TEMPSAMP.$$$", "SAMPFILE.$$$"}) {
        ASSERT_TRUE(std::filesystem::exists(swap + "/" + name)) << name;
        EXPECT_EQ(std::filesystem::file_size(swap + "/" + name), 0u) << name;
    }
    EXPECT_EQ(config_text(cfg.module_dir), here);
}

// Swap files and bystanders: what housekeeping must touch and must not.
struct SwapArea {
    std::string swap, other;
    std::vector<std::string> swap_files, bystanders;
};

SwapArea fill_swap_area(const std::string& here) {
    SwapArea a;
    a.swap = here + "/swap";
    a.other = here + "/other";
    std::filesystem::create_directories(a.swap + "/dir.$$$");
    std::filesystem::create_directories(a.other);
    a.swap_files = {a.swap + "/Track1.$$$", a.swap + "/TEMPMOD.$$$", a.swap + "/odd.name.$$$"};
    a.bystanders = {a.swap + "/song.mod", a.swap + "/Track1.$$", a.swap + "/x.$$$.bak", a.other + "/Track1.$$$",
                    here + "/TEMPMOD.$$$", a.swap + "/dir.$$$/inner.$$$"};
    for (const std::string& p : a.swap_files) write_file(p, "swap data");
    for (const std::string& p : a.bystanders) write_file(p, "keep me");
    return a;
}

TEST_F(Config, EmptyingCutsSwapFilesOnly) {
    AppConfig cfg = sample_config();
    SwapArea a = fill_swap_area(here);
    empty_swap_files(cfg);
    for (const std::string& p : a.swap_files) {
        ASSERT_TRUE(std::filesystem::exists(p)) << p;
        EXPECT_EQ(std::filesystem::file_size(p), 0u) << p;
    }
    for (const std::string& p : a.bystanders) EXPECT_EQ(std::filesystem::file_size(p), 7u) << p;
}

TEST_F(Config, DeletingRemovesSwapFilesOnly) {
    AppConfig cfg = sample_config();
    SwapArea a = fill_swap_area(here);
    delete_swap_files(cfg);
    for (const std::string& p : a.swap_files) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const std::string& p : a.bystanders) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_TRUE(std::filesystem::is_directory(a.swap + "/dir.$$$"));
}

}  // namespace
