// libFuzzer target for the score import: each input goes through the
// readers by its first bytes (MusicXML, .mxl zip, MIDI) from memory, and a
// score that reads is built into tracks with the default mapping. Nothing
// is written to the editor's score.
//
// Build (clang only), as for fuzz_mod_read:
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDAVADEZ_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_notation_read data_files
//   build-fuzz/fuzz_notation_read -max_len=65536 corpus tests/data/import
#include <cstdint>
#include <memory>
#include <string>

#include "module/notation_import.h"
#include "module/notation_read.h"
#include "module/song.h"
#include "score/score_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (load_period_table(), true);
    (void)ready;
    static const std::unique_ptr<SongRecord> song = [] {
        auto s = std::make_unique<SongRecord>();
        init_song(*s);
        return s;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NotationScore score;
    if (!read_notation(bytes, score).ok) return 0;
    const ImportResult r = build_import(score, default_mapping(score), *song);
    if (r.ok)
        for (int t = 1; t <= TRACK_COUNT; ++t)
            if (r.tracks[t].size() > size_t(TRACK_SLOTS)) __builtin_trap();
    return 0;
}
