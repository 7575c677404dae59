// Import of a full 128-sheet score, run by hand:
//   cmake --build build --target bench_import && ./build/bench_import
// Writes a MusicXML score and a MIDI file of four parts, each 128 bars of
// 32nd notes (the densest score the tracks hold: 16,384 notes), and times
// the whole import of each (read, map, build, write the four tracks), best
// of 20.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/config.h"
#include "bench_setup.h"
#include "module/notation_import.h"
#include "score/track_storage.h"

namespace {

constexpr int ROUNDS = 20;
// One bar per sheet and one 32nd per unit gives the densest score the tracks hold.
constexpr int BARS = SHEET_COUNT;
constexpr int NOTES_A_BAR = SHEET_UNITS;
// There are 8 divisions to the quarter, so a duration of 1 is a 32nd.
constexpr int DIVISIONS = 8;  // a 32nd is one division

using Clock = std::chrono::steady_clock;

const char* const STEPS[] = {"C", "D", "E", "F", "G", "A", "B"};

// The part-list names P1..P4, and the parts follow in the same order. Only the first measure
// carries attributes: the divisions and a key of -3 fifths. Steps cycle by (n + p) % 7, and the
// octave is 3 + p % 3, so part 1 sits in octave 4 and part 3 in octave 3.
std::string musicxml_score() {
    std::string x = "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><part-list>";
    for (int p = 1; p <= TRACK_COUNT; ++p)
        x += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>Part " + std::to_string(p) + "</part-name></score-part>";
    x += "</part-list>\n";
    for (int p = 1; p <= TRACK_COUNT; ++p) {
        x += "<part id=\"P" + std::to_string(p) + "\">\n";
        for (int m = 1; m <= BARS; ++m) {
            x += "<measure number=\"" + std::to_string(m) + "\">";
            if (m == 1) x += "<attributes><divisions>" + std::to_string(DIVISIONS) + "</divisions><key><fifths>-3</fifths></key></attributes>";
            for (int n = 0; n < NOTES_A_BAR; ++n)
                x += std::string("<note><pitch><step>") + STEPS[(n + p) % 7] + "</step><octave>" + std::to_string(3 + p % 3) +
                     "</octave></pitch><duration>1</duration><type>32nd</type></note>";
            x += "</measure>\n";
        }
        x += "</part>\n";
    }
    return x + "</score-partwise>\n";
}

// Writes the low n bytes of v, most significant first. For example, be(6, 4) gives 00 00 00 06 and
// be(96, 2) gives 00 60.
std::string be(uint32_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

std::string midi_file() {
    // The header chunk has length 6, format 1, one track per part and 96 ticks to the quarter, so
    // 12 ticks make a 32nd.
    std::string out = "MThd" + be(6, 4) + be(1, 2) + be(TRACK_COUNT, 2) + be(96, 2);
    for (int p = 1; p <= TRACK_COUNT; ++p) {
        std::string ev;
        for (int n = 0; n < BARS * NOTES_A_BAR; ++n) {
            // Keys run from 48 to 71, and velocities from 64 to 123 by n % 60. Both deltas, 0 and
            // 12, are below 0x80, so each fits in one byte.
            const int key = 48 + (n * 5 + p) % 24;
            // The length argument is needed because a plain literal would stop at its NUL and add
            // no byte at all.
            ev += std::string("\x00", 1) + char(0x90 | (p - 1)) + char(key) + char(64 + n % 60);
            ev += std::string("\x0C", 1) + char(0x80 | (p - 1)) + char(key) + char(64);  // 12 ticks: a 32nd
        }
        // The end-of-track meta event at delta 0 closes each track.
        ev += std::string("\x00\xFF\x2F\x00", 4);
        // The track chunk length is counted after all events are built, including the end-of-track
        // event.
        out += "MTrk" + be(uint32_t(ev.size()), 4) + ev;
    }
    return out;
}

// Every round imports into the same store and song. The time is taken before success is checked. A
// failure prints the file's message and returns -1, which main turns into exit code 1.
double best_import(const std::string& path, ScoreStore& store, SongRecord& song) {
    double best = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto t0 = Clock::now();
        const ImportOutcome out = import_notation_file(path, store, song);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        if (!out.imported) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), out.message.c_str());
            return -1;
        }
    }
    return best;
}

}  // namespace

int main() {
    BenchScore bench = bench_score_in("davadez_bench_import");
    SongRecord* song = bench.song.get();
    ScoreStore* store = bench.store.get();
    const std::string& dir = bench.dir;

    // The files are written in binary so that MIDI bytes such as 0x0A are not translated. Each
    // temporary stream closes at the end of its statement, before the import reads the file.
    std::ofstream(dir + "/full.musicxml", std::ios::binary) << musicxml_score();
    std::ofstream(dir + "/full.mid", std::ios::binary) << midi_file();
    std::printf("%-16s %10s %10s\n", "file", "KB", "import ms");
    for (const char* name : {"full.musicxml", "full.mid"}) {
        const std::string path = dir + "/" + name;
        const double s = best_import(path, *store, *song);
        if (s < 0) return 1;
        // The size is in whole KB, since integer division drops the remainder.
        std::printf("%-16s %10ju %10.1f\n", name, uintmax_t(std::filesystem::file_size(path) / 1024), s * 1000);
    }
    // The store is released and its track swap files are closed before the swap files are deleted.
    release_store(*store);
    close_track_swap_files(*store);
    delete_swap_files(g_config);
    return 0;
}
