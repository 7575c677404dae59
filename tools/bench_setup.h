// What every benchmark starts from: a scratch folder of its own as the
// current and swap directory, and an empty song and score in it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "backends/script.h"
#include "config/config.h"
#include "module/song.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/windows.h"

// The scripted screen and toolkit, as the editor's start sets them up.
inline void bench_screen_open() {
    script_reset();
    graphics_open();
    init_windows();
    buttons_init();
    load_font_metrics(SMALL_FONT);
    mouse_init();
}

// Before each timed Load: no input, and no box left open by the last one.
inline void bench_fresh_script() {
    script_reset();
    script_on_dry(ScriptDry::Throw);
    init_windows();
    buttons_init();
}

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
