// libFuzzer target for reading and converting a module: each input goes
// straight from memory through the whole Load (check, read, convert,
// optimise, the data area of an own module, the sample-31 question answered
// as without a screen). It links the model alone: no toolkit, no window.
//
// Build (clang only):
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDAVADEZ_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_mod_read fuzz_mod_seeds data_files
// Seed and run (an hour; add real modules to the corpus if there are any):
//   build-fuzz/fuzz_mod_seeds fuzz-corpus
//   build-fuzz/fuzz_mod_read -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
//       -max_total_time=3600 -jobs=4 -workers=4 fuzz-corpus
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "module/song.h"
#include "score/track_storage.h"

namespace {

// The sample bytes of each input go to the swap file in a private directory.
void set_up_once() {
    char name[] = "/tmp/davadez_fuzz_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, name);
    set_track_swap_dir(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up_once(), true);
    (void)ready;
    static SongRecord song;
    static ScoreStore store;
    static bool store_ready = (init_store(store), true);
    (void)store_ready;
    init_song(song);
    ModuleInput input = module_input_from_memory(data, size);
    load_module(input, song, store, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    close_module_input(input);
    clear_song(song);
    return 0;
}
