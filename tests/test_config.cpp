// The configuration file and the swap directory's housekeeping.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/files.h"
#include "config/config.h"
#include "config/environment_dialog.h"
#include "support/score_test_support.h"

namespace {

// The fixture takes `here` in SetUp, after the dir member is built, so every path and relative
// file name below refers to the directory that is current during the test.
class Config : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string here;

    void SetUp() override {
        fresh_screen();  // an unexpected box ends the test
        here = std::filesystem::current_path().string();
    }
    // Creates the folder and any missing parents under here, and returns the absolute path so it
    // passes the existence checks on reading.
    std::string make_dir(const std::string& name) {
        std::string path = here + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }
    // Reads the configuration; true when it said the file is missing.
    bool read_says_missing(AppConfig& cfg) {
        const Outcome read = read_config(cfg);
        // A failed read counts as missing only when its messages are exactly this one line; a
        // failure with any other messages gives false.
        return !read.ok && read.messages == Messages{"Missing the Configuration File. Creating new one."};
    }
    // The defaults are the current directory for all four folders, "*.MOD" and "*.SAM" as masks,
    // device 1, speed 10000, order 4 and 255 for each track volume.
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
        // Filling every byte with 0xEE first means any field that is written or compared without
        // having been set shows up as a non-zero value.
        std::memset(&cfg, 0xEE, sizeof cfg);
        // The folders exist on disk, so a read does not replace them with the current directory.
        set_config_text(cfg.swap_dir, make_dir("swap"));
        set_config_text(cfg.next_swap_dir, make_dir("next"));
        set_config_text(cfg.module_dir, make_dir("mods"));
        set_config_text(cfg.sample_dir, make_dir("sams"));
        set_config_text(cfg.module_ext, "*.NST");
        set_config_text(cfg.sample_ext, "*.WAV");
        cfg.output_device = 7;
        cfg.mixing_speed = 22000;
        cfg.playback_order = 0;
        // The volumes include 0 and 255, the two ends used elsewhere, so a value cut to a byte or
        // a sign would change in the round trip.
        const int16_t volumes[4] = {0, 64, 200, 255};
        for (int t = 0; t < 4; ++t) cfg.track_volume[t] = volumes[t];
        return cfg;
    }
};

TEST_F(Config, MissingFileShowsTheMessageAndGivesDefaults) {
    AppConfig cfg;
    // The first read reports the missing file; the second read finds it still missing, which shows
    // that reading never creates it.
    EXPECT_EQ(read_config(cfg).messages, Messages{"Missing the Configuration File. Creating new one."});

    AppConfig read;
    EXPECT_TRUE(read_says_missing(read));
    expect_defaults(read);
    EXPECT_FALSE(std::filesystem::exists(CONFIG_FILE_NAME)) << "nothing is written yet";
}

// Components of 60 characters are added until the path is longer than CONFIG_STRING_MAX. For
// example, a 30-character start with a 255 limit needs five components of 61 characters each,
// giving 335.
TEST_F(Config, ACurrentDirectoryTooLongForTheRecordIsKeptAsDot) {
    // Cut to 255 characters the path would name another directory.
    std::string deep = std::filesystem::current_path().string();
    while (deep.size() <= CONFIG_STRING_MAX) deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);

    AppConfig cfg;
    config_defaults(cfg);
    EXPECT_EQ(config_text(cfg.swap_dir), ".");
    EXPECT_EQ(config_text(cfg.module_dir), ".");
    EXPECT_EQ(config_text(cfg.next_swap_dir), ".");
    // "." resolves against the deep current directory, so the swap file appears there.
    prepare_swap_area(cfg);
    EXPECT_TRUE(std::filesystem::exists(deep + "/SAMPFILE.$$$"));

    // A configured directory that is gone falls back to the same.
    set_config_text(cfg.module_dir, "/no/such/directory");
    // The record is written and read again, and a missing module folder is replaced with "." on
    // reading, as the defaults were.
    write_config(cfg);
    AppConfig read;
    EXPECT_TRUE(read_config(read));
    EXPECT_EQ(config_text(read.module_dir), ".");
}

TEST_F(Config, ShortFileIsTakenAsMissing) {
    // Empty, one byte, and one byte short of a full record: any file shorter than CONFIG_BYTES is
    // treated as absent, whatever it holds.
    const size_t lengths[] = {0, 1, CONFIG_BYTES - 1};
    for (size_t n : lengths) {
        write_file(CONFIG_FILE_NAME, std::string(n, '\x05'));
        AppConfig cfg;
        EXPECT_TRUE(read_says_missing(cfg)) << n << " bytes";
        expect_defaults(cfg);
    }
}

// Byte 0 holds the length of the first folder text, followed by the text. Byte 1024 holds the
// module mask length (5 for "*.NST") and 1025 its text, and 1281 holds the sample mask text. From
// 1536 come seven 16-bit words: device, speed, order and the four volumes.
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
    // back starts as all zero bytes, so only fields the read actually fills can match the written
    // image.
    std::memset(&back, 0, sizeof back);
    EXPECT_TRUE(read_config(back));  // nothing to say
    uint8_t a[CONFIG_BYTES], b[CONFIG_BYTES];
    // Comparing the two byte images checks every field at once, including the ones not named
    // below.
    config_to_bytes(cfg, a);
    config_to_bytes(back, b);
    EXPECT_EQ(std::memcmp(a, b, CONFIG_BYTES), 0);
    EXPECT_EQ(config_text(back.swap_dir), here + "/next");
    EXPECT_EQ(config_text(back.module_dir), here + "/mods");
    EXPECT_EQ(config_text(back.sample_ext), "*.WAV");
    EXPECT_EQ(back.mixing_speed, 22000);
    EXPECT_EQ(back.track_volume[1], 64);
}

TEST_F(Config, DirectoriesReadFromTheFileAreCheckedAndTrimmed) {
    const std::string swap = make_dir("swap"), next = make_dir("next"), mods = make_dir("mods"), sams = make_dir("sams");
    write_file("plain.txt", "x");
    const std::string file = here + "/plain.txt";
    // The length 2 is needed because a two-character literal read as a C string would stop at its
    // first NUL.
    const std::string nul("\0x", 2);
    struct Case {
        const char* what;
        std::string swap, next, module, sample;                      // as stored in the file
        std::string want_swap, want_next, want_module, want_sample;  // after reading
    };
    // A vanished swap, module or sample folder becomes here, but next keeps its value with only
    // the trailing slash cut, so next is not checked for existence. An empty next stays empty.
    const Case cases[] = {
        {"all present, swap and next differ", swap, next, mods, sams, swap, next, mods, sams},
        {"trailing separators", swap + "/", next + "/", mods + "/", sams + "/", swap, next, mods, sams},
        {"vanished", here + "/gone", here + "/gone2/", here + "/gone3", here + "/gone4", here, here + "/gone2", here,
         here},
        {"files, not directories", file, next, file, file, here, next, here, here},
        {"a NUL inside the name", swap + nul, next, mods + nul, sams + nul, here, next, here, here},
        {"empty", "", "", "", "", here, "", here, here},
    };
    for (const Case& c : cases) {
        AppConfig cfg = sample_config();
        set_config_text(cfg.swap_dir, c.swap);
        set_config_text(cfg.next_swap_dir, c.next);
        set_config_text(cfg.module_dir, c.module);
        set_config_text(cfg.sample_dir, c.sample);
        uint8_t bytes[CONFIG_BYTES];
        config_to_bytes(cfg, bytes);
        // The bytes are written straight to the file rather than through write_config, which would
        // replace the stored swap folder with next.
        write_file(CONFIG_FILE_NAME, std::string(reinterpret_cast<const char*>(bytes), CONFIG_BYTES));
        AppConfig back;
        EXPECT_TRUE(read_config(back)) << c.what;  // silently
        EXPECT_EQ(config_text(back.swap_dir), c.want_swap) << c.what;
        EXPECT_EQ(config_text(back.next_swap_dir), c.want_next) << c.what;
        EXPECT_EQ(config_text(back.module_dir), c.want_module) << c.what;
        EXPECT_EQ(config_text(back.sample_dir), c.want_sample) << c.what;
        EXPECT_EQ(config_text(back.module_ext), "*.NST") << "masks are not checked";
        // The non-folder fields survive the read whatever happens to the folders.
        EXPECT_EQ(back.mixing_speed, 22000) << c.what;
    }
}

// Relative names resolve against the current directory. An empty name, or a name with a NUL
// inside, is neither a file nor a folder, even when the part before the NUL exists.
TEST_F(Config, ExistenceChecks) {
    write_file("plain.txt", "x");
    std::filesystem::create_directory("sub");
    struct Case {
        std::string path;
        bool directory, file;
    };
    const Case cases[] = {
        {here, true, false},
        {"sub", true, false},
        {here + "/nothing", false, false},
        {"", false, false},
        {"plain.txt", false, true},
        {here + "/plain.txt", false, true},
        {"nothing.txt", false, false},
        {std::string("plain.txt\0zzz", 13), false, false},
        {std::string("sub\0zzz", 7), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directory_exists(c.path), c.directory) << c.path.c_str();
        EXPECT_EQ(file_exists(c.path), c.file) << c.path.c_str();
    }
}

// Folder and name are joined with a single slash. Cutting the trailing separator leaves "/" alone,
// because cutting it would leave nothing.
TEST_F(Config, PathsJoinWithASlash) {
    AppConfig cfg = sample_config();
    EXPECT_EQ(swap_file_path("TEMPMOD.$$$", cfg), here + "/swap/TEMPMOD.$$$");
    EXPECT_EQ(module_mask(cfg), here + "/mods/*.NST");
    EXPECT_EQ(sample_mask(cfg), here + "/sams/*.WAV");
    EXPECT_EQ(without_trailing_separator("/"), "/");
    EXPECT_EQ(without_trailing_separator("/a/b/"), "/a/b");
}

// A SAMPFILE that already exists is cut to zero bytes, and TEMPSAMP is created. The same call also
// replaces a missing module folder with here.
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

    // A swap directory gone since start-up: the files go to the current one.
    set_config_text(cfg.swap_dir, here + "/gone");
    prepare_swap_area(cfg);
    EXPECT_EQ(config_text(cfg.swap_dir), here);
    for (const char* name : {"TEMPSAMP.$$$", "SAMPFILE.$$$"}) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

// Swap files and bystanders: what housekeeping must touch and must not.
struct SwapArea {
    // swap_files are the names housekeeping must act on; bystanders must keep their 7-byte
    // contents and stay where they are.
    std::string swap, other;
    std::vector<std::string> swap_files, bystanders;
};

// The swap folder gets four of the program's names, one of them written in lower case. The
// bystanders differ from those in suffix, folder, nesting, extra dots or name, and Track5 is not
// taken while Track1 is.
SwapArea fill_swap_area(const std::string& here) {
    SwapArea a;
    a.swap = here + "/swap";
    a.other = here + "/other";
    std::filesystem::create_directories(a.swap + "/dir.$$$");
    std::filesystem::create_directories(a.other);
    a.swap_files = {a.swap + "/Track1.$$$", a.swap + "/TEMPMOD.$$$", a.swap + "/tempsamp.$$$",
                    a.swap + "/PSAM_MOD.$$$"};
    // Another user's or program's "*.$$$" files are not ours to touch.
    a.bystanders = {a.swap + "/song.mod",   a.swap + "/Track1.$$", a.swap + "/x.$$$.bak",  a.other + "/Track1.$$$",
                    here + "/TEMPMOD.$$$", a.swap + "/dir.$$$/inner.$$$", a.swap + "/odd.name.$$$",
                    a.swap + "/X.$$$",      a.swap + "/Track5.$$$"};
    for (const std::string& p : a.swap_files) write_file(p, "swap data");
    // "keep me" is 7 bytes and "swap data" is 9, so a size of 7 later shows that a bystander was
    // not touched.
    for (const std::string& p : a.bystanders) write_file(p, "keep me");
    return a;
}

TEST_F(Config, EmptyingCutsSwapFilesOnly) {
    AppConfig cfg = sample_config();
    SwapArea a = fill_swap_area(here);
    // Emptying cuts each swap file to zero bytes but leaves it in place.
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
    // Deleting removes the files but not the folder named dir.$$$, which looks like a swap file.
    delete_swap_files(cfg);
    for (const std::string& p : a.swap_files) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const std::string& p : a.bystanders) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_TRUE(std::filesystem::is_directory(a.swap + "/dir.$$$"));
}

// A file outside the swap directory and a link to it under one of the
// program's own names: nothing the program does may change the target.
struct Decoy {
    std::string target, link;
};
Decoy plant_decoy(const std::string& here, const std::string& link) {
    // The target holds "precious", 8 bytes, and the link under the program's name points at it.
    Decoy d{here + "/precious.txt", link};
    write_file(d.target, "precious");
    std::filesystem::create_symlink(d.target, d.link);
    return d;
}

// Each case runs all four operations; the case only decides where the link is planted.
TEST_F(Config, LinksUnderTheProgramsNamesAreNeverFollowed) {
    struct Case {
        const char* what;
        const char* name;  // in the swap directory, or the configuration file
        bool in_swap;
    };
    const Case cases[] = {
        {"prepare", "TEMPSAMP.$$$", true},
        {"empty", "Track1.$$$", true},
        {"delete", "TEMPMOD.$$$", true},
        {"write configuration", CONFIG_FILE_NAME, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scratch folder for each case keeps one case's link and target away from the
        // next; where is read after it is built.
        ScratchDir inner;
        std::string where = std::filesystem::current_path().string();
        AppConfig cfg;
        config_defaults(cfg);
        std::filesystem::create_directories(where + "/swap");
        set_config_text(cfg.swap_dir, where + "/swap");
        Decoy d = plant_decoy(where, c.in_swap ? where + "/swap/" + c.name : where + "/" + c.name);
        prepare_swap_area(cfg);
        empty_swap_files(cfg);
        EXPECT_EQ(write_config(cfg), "");
        delete_swap_files(cfg);
        // Eight bytes means the target still holds exactly "precious".
        EXPECT_EQ(file_bytes(d.target).size(), 8u) << "the link's target was written through";
        if (!c.in_swap) {
            // The link to the configuration file is replaced by a real file of a full record
            // instead of being written through.
            EXPECT_FALSE(std::filesystem::is_symlink(d.link));
            EXPECT_EQ(std::filesystem::file_size(d.link), CONFIG_BYTES);
        }
    }
}

// A configuration file the user made private stays private.
TEST_F(Config, RewritingKeepsTheFilesPermissions) {
    AppConfig cfg = sample_config();
    ASSERT_EQ(write_config(cfg), "");
    // The file is narrowed to owner-only after the first write, so the second write must carry
    // 0600 over to the new file.
    ASSERT_EQ(chmod(CONFIG_FILE_NAME, 0600), 0);
    ASSERT_EQ(write_config(cfg), "");
    struct stat st {};
    ASSERT_EQ(stat(CONFIG_FILE_NAME, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Config, ConfigurationIsReplacedWholeOrNotAtAll) {
    AppConfig old_cfg = sample_config();
    ASSERT_EQ(write_config(old_cfg), "");
    std::vector<uint8_t> before = file_bytes(CONFIG_FILE_NAME);

    // A disk that fills up after 100 bytes.
    AppConfig cfg;
    config_defaults(cfg);
    struct rlimit saved;
    // The soft file-size limit of 100 bytes makes the write fail part way through the record.
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored because its default action would end the whole test program; ignored, the
    // write reports an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string problem = write_config(cfg);
    // The limit and the signal handler are put back before any expectation, so a failure below
    // cannot leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    // The problem text must say that the old file was kept.
    EXPECT_NE(problem.find("DAVADEZ.CFG is as it was"), std::string::npos) << problem;
    EXPECT_EQ(file_bytes(CONFIG_FILE_NAME), before);
    // No partly written temporary file whose name starts with "DAVADEZ.CFG." may be left in the
    // folder.
    for (const auto& e : std::filesystem::directory_iterator(here))
        EXPECT_EQ(e.path().filename().string().find("DAVADEZ.CFG."), std::string::npos) << "temporary file left";

    // With the limit lifted, the same record writes in full.
    EXPECT_EQ(write_config(cfg), "");
    EXPECT_EQ(file_bytes(CONFIG_FILE_NAME).size(), CONFIG_BYTES);
}

TEST_F(Config, ASecondEditorInTheSwapDirectoryWorksInAPrivateOne) {
    AppConfig cfg = sample_config();
    std::string swap = config_text(cfg.swap_dir);
    // The first editor holds the directory and has its files there.
    int first = open(swap.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);
    write_file(swap + "/TEMPSAMP.$$$", "first's sample");
    write_file(swap + "/Track2.$$$", "first's track");

    // prepare finds the folder locked and switches this run to a private folder, leaving the first
    // editor's files alone.
    prepare_swap_area(cfg);
    std::string mine = config_text(cfg.swap_dir);
    EXPECT_NE(mine, swap);
    EXPECT_EQ(mine, private_swap_dir());
    EXPECT_TRUE(std::filesystem::exists(mine + "/TEMPSAMP.$$$"));
    EXPECT_EQ(config_text(cfg.next_swap_dir), here + "/next") << "the private directory is for this run only";
    // The Environment dialog shows and compares the directory as configured.
    EXPECT_EQ(configured_swap_dir(cfg), swap);
    EXPECT_FALSE(apply_environment(cfg, EnvironmentTexts{swap, ".", ".", "*.MOD", "*.SMP"}))
        << "the directory in effect typed again is no new swap directory";
    EXPECT_EQ(config_text(cfg.next_swap_dir), swap);
    // Both housekeeping calls work only in the private folder, which is removed. The first
    // editor's files keep their 14 and 13 bytes.
    empty_swap_files(cfg);
    delete_swap_files(cfg);
    EXPECT_FALSE(std::filesystem::exists(mine)) << "the private directory goes with the run";
    EXPECT_EQ(file_bytes(swap + "/TEMPSAMP.$$$").size(), 14u);
    EXPECT_EQ(file_bytes(swap + "/Track2.$$$").size(), 13u);
    // Closing the descriptor releases the lock.
    close(first);

    // Alone in the directory, an editor uses it.
    set_config_text(cfg.swap_dir, swap);
    // With no lock held, prepare keeps the configured folder and clears the private one.
    prepare_swap_area(cfg);
    EXPECT_EQ(config_text(cfg.swap_dir), swap);
    EXPECT_EQ(private_swap_dir(), "");
    delete_swap_files(cfg);
}

}  // namespace
