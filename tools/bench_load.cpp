// Load against libopenmpt: for each module given, the time of the editor's
// Load (check, read, convert, optimise and draw) beside the time libopenmpt
// takes to create a module from the same bytes, in the same process, and
// their ratio (best of 20 each); then the median and the worst of the 20
// Loads, where a file system's stalls show. Run by hand:
//   cmake --build build --target bench_load
//   ./build/bench_load [--patterns N] /usr/share/games/tecnoballz/musics/*.mod
// With --patterns N each module is first grown to N patterns (its own
// patterns repeated, played in order 0..N-1), to time a module of that size.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "backends/script.h"
#include "config/config.h"
#include "bench_setup.h"
#include "module/import.h"
#include "module/mod_format.h"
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

struct LoadTimes {
    double best = 1e9, median = 0, worst = 0;
};

LoadTimes time_loads(const std::string& path, SongRecord& song, ScoreStore& store) {
    std::vector<double> times;
    for (int i = 0; i < ROUNDS; ++i) {
        bench_fresh_script();
        const auto t0 = Clock::now();
        try {
            load_and_show(path, song, store, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
        } catch (const ScriptEnded&) {
            // a warning box waited: the load itself is done by then
        }
        times.push_back(seconds_since(t0));
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

// The module with `patterns` patterns: its own repeated in turn, the order
// 0..patterns-1, the sample data after them unchanged. Empty when the bytes
// are too short for the patterns the order names.
std::vector<uint8_t> grown(const std::vector<uint8_t>& bytes, int patterns) {
    if (bytes.size() < MOD_HEADER_BYTES) return {};
    std::array<uint8_t, MAX_PATTERNS> order{};
    std::copy_n(bytes.begin() + MOD_ORDER_OFFSET, MAX_PATTERNS, order.begin());
    const size_t stored = size_t(highest_order_entry(order)) + 1;
    const size_t samples_at = MOD_HEADER_BYTES + stored * MOD_PATTERN_BYTES;
    if (bytes.size() < samples_at) return {};
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + MOD_HEADER_BYTES);
    out[MOD_SONG_LENGTH_OFFSET] = uint8_t(patterns);
    for (int i = 0; i < MAX_PATTERNS; ++i) out[MOD_ORDER_OFFSET + i] = uint8_t(i < patterns ? i : 0);
    for (int p = 0; p < patterns; ++p) {
        const auto from = bytes.begin() + MOD_HEADER_BYTES + (p % stored) * MOD_PATTERN_BYTES;
        out.insert(out.end(), from, from + MOD_PATTERN_BYTES);
    }
    out.insert(out.end(), bytes.begin() + samples_at, bytes.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1, patterns = 0;
    if (argc > 2 && std::string(argv[1]) == "--patterns") {
        patterns = std::atoi(argv[2]);
        first = 3;
    }
    if (argc <= first || patterns < 0 || patterns > MOD_MAX_SONG_LENGTH) {
        std::fprintf(stderr, "usage: bench_load [--patterns 1..128] MODULE...\n");
        return 1;
    }
    bench_screen_open();
    BenchScore bench = bench_score_in("davadez_bench_load");
    SongRecord* song = bench.song.get();
    ScoreStore* store = bench.store.get();
    const std::string& dir = bench.dir;

    std::printf("%-40s %12s %12s %8s %12s %12s\n", "module", "Load ms", "openmpt ms", "ratio", "median ms", "worst ms");
    double worst = 0;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string path = argv[i];
        if (patterns > 0) {
            bytes = grown(bytes, patterns);
            if (bytes.empty()) continue;  // not a module this can grow
            path = dir + "/grown.mod";
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        const LoadTimes load = time_loads(path, *song, *store);
        const double mpt = best_openmpt(bytes);
        const double ratio = load.best / mpt;
        worst = std::max(worst, ratio);
        std::printf("%-40s %12.3f %12.3f %8.2f %12.3f %12.3f\n", std::filesystem::path(argv[i]).filename().c_str(),
                    load.best * 1e3, mpt * 1e3, ratio, load.median * 1e3, load.worst * 1e3);
    }
    std::printf("worst ratio %.2f (below 1: Load is faster than libopenmpt's module creation)\n", worst);
    release_store(*store);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
