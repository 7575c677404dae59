// Load against libopenmpt: for each module given, the time of the editor's
// Load (check, read, convert, optimise and draw) beside the time libopenmpt
// takes to create a module from the same bytes, in the same process, and
// their ratio. Run by hand:
//   cmake --build build --target bench_load
//   ./build/bench_load /usr/share/games/tecnoballz/musics/*.mod
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backends/script.h"
#include "config/config.h"
#include "module/import.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int ROUNDS = 20;  // the best of these counts, so a busy moment does not

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double best_openmpt(const std::vector<uint8_t>& bytes) {
    double best = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto t0 = Clock::now();
        openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr);
        best = std::min(best, seconds_since(t0));
        if (m) openmpt_module_destroy(m);
    }
    return best;
}

double best_load(const std::string& path, SongRecord& song, ScoreStore& store) {
    double best = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        init_windows();  // a box left open by a refused file goes with it
        buttons_init();
        const auto t0 = Clock::now();
        try {
            load_module(path, song, store, 2, 6);
        } catch (const ScriptEnded&) {
            // a warning box waited: the load itself is done by then
        }
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_load MODULE...\n");
        return 1;
    }
    const std::string dir = std::filesystem::temp_directory_path() / "davadez_bench_load";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    script_reset();
    graphics_open();
    init_windows();
    buttons_init();
    load_font_metrics(SMALL_FONT);
    mouse_init();
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, dir);
    set_config_text(g_config.next_swap_dir, dir);
    prepare_swap_area(g_config);
    set_track_swap_dir(dir);
    auto song = std::make_unique<SongRecord>();
    auto store = std::make_unique<ScoreStore>();
    init_song(*song);
    init_store(*store);

    std::printf("%-40s %12s %12s %8s\n", "module", "Load ms", "openmpt ms", "ratio");
    double worst = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const double load = best_load(argv[i], *song, *store);
        const double mpt = best_openmpt(bytes);
        const double ratio = load / mpt;
        worst = std::max(worst, ratio);
        std::printf("%-40s %12.3f %12.3f %8.2f\n", std::filesystem::path(argv[i]).filename().c_str(), load * 1e3,
                    mpt * 1e3, ratio);
    }
    std::printf("worst ratio %.2f (below 1: Load is faster than libopenmpt's module creation)\n", worst);
    release_store(*store);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
