// What every benchmark starts from: a scratch folder of its own as the
// current and swap directory, and an empty song and score in it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "config/config.h"
#include "module/song.h"
#include "score/track_storage.h"

struct BenchScore {
    std::string dir;
    std::unique_ptr<SongRecord> song = std::make_unique<SongRecord>();
    std::unique_ptr<ScoreStore> store = std::make_unique<ScoreStore>();
};

inline BenchScore bench_score_in(const std::string& folder_name) {
    const std::string dir = std::filesystem::temp_directory_path() / folder_name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, dir);
    set_config_text(g_config.next_swap_dir, dir);
    prepare_swap_area(g_config);
    set_track_swap_dir(dir);
    BenchScore s;
    s.dir = dir;
    init_song(*s.song);
    init_store(*s.store);
    return s;
}
