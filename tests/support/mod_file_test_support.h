// A scratch directory that is also the swap directory, for the tests of the
// module file layer and the sample bank.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "support/mod_test_support.h"
#include "module/song.h"
#include "support/score_test_support.h"
#include "support/swap_dir.h"

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

class SwapDirTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string here;
    std::unique_ptr<SongRecord> owned_song = std::make_unique<SongRecord>();
    SongRecord& song = *owned_song;

    void SetUp() override {
        fresh_screen();  // an unexpected box ends the test
        here = std::filesystem::current_path().string();
        default_config_swapping_in(here);
        init_song(song);
    }
    void TearDown() override { clear_song(song); }

    std::string path(const std::string& name) const { return here + "/" + name; }
    std::string swap_path() const { return path("SAMPFILE.$$$"); }
    std::vector<uint8_t> swap_bytes() const { return file_bytes(swap_path()); }
    void set_swap_bytes(const std::vector<uint8_t>& bytes) { write_bytes(swap_path(), bytes); }
    std::string write_fixture(const std::string& name, const mod_fixture::RawModule& module) const {
        write_bytes(path(name), module.bytes);
        return path(name);
    }
};

// Files may grow only to `bytes` while it lives: a full disk, even for root.
struct FileSizeLimit {
    rlimit previous{};
    explicit FileSizeLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the test
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous); }
};
