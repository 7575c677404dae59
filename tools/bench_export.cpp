// The score exports against the largest score: every track full (128
// sheets of 32nds, 4,096 records a track), exported to MusicXML and to
// MIDI, best of five. Run by hand:
//   cmake --build build --target bench_export && ./build/bench_export
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/script.h"
#include "config/config.h"
#include "bench_setup.h"
#include "samples/sample_bank.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "score/track_storage.h"

namespace {

constexpr int ROUNDS = 5;
using Clock = std::chrono::steady_clock;

// Runs the export ROUNDS times and keeps the fastest wall time in seconds. The first round always
// replaces the 1e9 start. bytes ends as the size of the last round's output, and every round gets
// the same input.
template <typename Export>
double best_of(Export run, size_t& bytes) {
    double best = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        const Clock::time_point t0 = Clock::now();
        bytes = run().size();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main() {
    script_reset();
    BenchScore bench = bench_score_in("davadez_bench_export");
    SongRecord* song = bench.song.get();
    ScoreStore* store = bench.store.get();
    song->samples[1] = {"lead", 20000, 0, 64, 0, 20000};
    // Every unit of every track gets a 32nd note. Its period comes from period_table index 13 + (u
    // * 7 + t) % 80, so indexes 13..92. For example, t = 1 and u = 0 gives index 14. The units
    // where u % 3 is 0 get 0x0A01, and the rest get 0.
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (int u = 0; u < MAX_TRACK_UNITS; ++u)
            insert_at_index(*store, t, uint16_t(period_table[13 + (u * 7 + t) % 80]), VALUE_32ND, 1,
                            uint16_t(u % 3 ? 0 : 0x0A01), TRACK_SLOTS + 1);
    size_t xml_bytes = 0, mid_bytes = 0;
    // Computed once, outside the timing, so only the two exports are measured.
    const SampleBrightness brightness = heard_brightness(*song);
    const double xml = best_of([&] { return score_to_musicxml(*store, *song, brightness, {}); }, xml_bytes);
    const double mid = best_of([&] { return score_to_midi(*store, *song, brightness, {}); }, mid_bytes);
    std::printf("128 sheets, 4 tracks: MusicXML %.1f ms (%zu bytes), MIDI %.1f ms (%zu bytes)\n", xml * 1e3,
                xml_bytes, mid * 1e3, mid_bytes);
    release_store(*store);
    delete_swap_files(g_config);
    return 0;
}
