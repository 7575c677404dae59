// libFuzzer target for reading and converting a module: each input is
// written to a file and goes through the whole Load (check, read, convert,
// optimise, the data area of an own module, the sample-31 question, the
// repaint) on a fresh toolkit.
//
// Build (clang only):
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDAVADEZ_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_mod_read fuzz_mod_seeds data_files
// Seed and run (an hour; add real modules to the corpus if there are any):
//   build-fuzz/fuzz_mod_seeds fuzz-corpus
//   build-fuzz/fuzz_mod_read -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
//       -max_total_time=3600 -jobs=4 -workers=4 fuzz-corpus
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "score/track_storage.h"
#include "module/song.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "backends/script.h"
#include "ui/windows.h"

namespace {

std::string g_dir;  // the swap directory and the input file's home

void set_up_once() {
    char name[] = "/tmp/davadez_fuzz_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    g_dir = name;
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, g_dir);
}

// A message box waits for a click that never comes: the scripted back end
// ends its loop by throwing, and the next input starts on a fresh toolkit.
void fresh_toolkit() {
    script_reset();
    script_on_dry(ScriptDry::Throw);
    graphics_reset_state();
    init_windows();
    buttons_init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up_once(), true);
    (void)ready;
    std::string path = g_dir + "/input.mod";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    fresh_toolkit();
    static SongRecord song;
    static ScoreStore store;
    static bool store_ready = (init_store(store), true);
    (void)store_ready;
    init_song(song);
    try {
        load_module(path, song, store, 2, 6);
    } catch (const ScriptEnded&) {
        // a message box or the sample-31 question waited for the user
    }
    clear_song(song);
    return 0;
}
