// Sheet turns with the tracks in extended memory and in swap files: each
// module given is loaded, then leafed through from its first sheet to its
// last and back, several times; every turn (Next or Previous Sheet, with
// the redraw of the four systems) is timed on its own. Run by hand:
//   cmake --build build --target bench_sheets
//   ./build/bench_sheets [--dir FOLDER] /usr/share/games/tecnoballz/musics/*.mod
// The swap files go to a scratch folder in FOLDER (default: the system's
// temporary folder); give a folder on the disk the editor really uses, as
// the stalls come from the file system.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/script.h"
#include "bench_setup.h"
#include "module/import.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int ROUNDS = 3;  // walks there and back per module and mode

using Clock = std::chrono::steady_clock;

struct Turns {
    double total_ms = 0;
    double worst_ms = 0;
    long count = 0;
    void add(double ms) {
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
        ++count;
    }
    double average_ms() const { return count ? total_ms / double(count) : 0; }
};

template <typename Turn>
void timed_turn(Turns& turns, Turn turn) {
    const auto t0 = Clock::now();
    turn();
    turns.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
}

// Loads the module with the tracks where `in_xms` says, then walks its sheets.
bool walk(const std::string& path, bool in_xms, SongRecord& song, ScoreStore& store, Turns& turns) {
    if (in_xms)
        reset_extended_memory();
    else
        set_extended_memory(false, 0);
    bench_fresh_script();
    const LoadOutcome out = load_module(path, song, store, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    if (out.result != LoadResult::Loaded) return false;
    repaint_all_staves(store);
    // The sheets the song fills: two per pattern row block of track 1.
    const int sheets = std::clamp((store.track_length[1] + SHEET_UNITS - 1) / SHEET_UNITS, 2, int(LAST_SHEET));
    for (int round = 0; round < ROUNDS; ++round) {
        while (store.current_sheet < sheets) timed_turn(turns, [&] { next_sheet(store); });
        while (store.current_sheet > FIRST_SHEET) timed_turn(turns, [&] { previous_sheet(store); });
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = std::filesystem::temp_directory_path();
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--dir") == 0) {
        folder = argv[2];
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: bench_sheets [--dir FOLDER] MODULE...\n");
        return 1;
    }
    bench_screen_open();
    std::vector<std::string> modules;
    for (int i = first; i < argc; ++i) modules.push_back(std::filesystem::absolute(argv[i]));
    BenchScore bench = bench_score_in((std::filesystem::path(folder) / "davadez_bench_sheets").string());

    std::printf("%-36s %8s %10s %10s %10s %10s\n", "module", "turns", "XMS avg", "XMS worst", "swap avg",
                "swap worst");
    Turns all_xms, all_swap;
    for (const std::string& path : modules) {
        Turns xms, swap;
        if (!walk(path, true, *bench.song, *bench.store, xms) || !walk(path, false, *bench.song, *bench.store, swap)) {
            std::printf("%-36s not loaded\n", std::filesystem::path(path).filename().c_str());
            continue;
        }
        std::printf("%-36s %8ld %10.3f %10.3f %10.3f %10.3f\n", std::filesystem::path(path).filename().c_str(),
                    swap.count, xms.average_ms(), xms.worst_ms, swap.average_ms(), swap.worst_ms);
        all_xms.total_ms += xms.total_ms;
        all_xms.count += xms.count;
        all_xms.worst_ms = std::max(all_xms.worst_ms, xms.worst_ms);
        all_swap.total_ms += swap.total_ms;
        all_swap.count += swap.count;
        all_swap.worst_ms = std::max(all_swap.worst_ms, swap.worst_ms);
    }
    std::printf("%-36s %8ld %10.3f %10.3f %10.3f %10.3f   (ms per sheet turn)\n", "all", all_swap.count,
                all_xms.average_ms(), all_xms.worst_ms, all_swap.average_ms(), all_swap.worst_ms);
    release_store(*bench.store);
    close_track_swap_files(*bench.store);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(bench.dir);
    return 0;
}
