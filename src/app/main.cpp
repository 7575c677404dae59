// DavaDez: music notation for four-track MOD modules.
// davadez [FILE.mod] | --export OUT IN.mod | --help | --version
#include <malloc.h>

#include "app/command_run.h"
#include "app/recovery.h"
#include "platform/platform.h"

namespace {

// Every play builds the player's module anew (up to 4 MB of samples). By
// default the heap hands the memory of the last one back when it is freed,
// and the next play faulted it all in again: 15-20 ms of a press of F1.
// Kept up to this much, it is reused.
constexpr int HEAP_KEPT_BYTES = 8 << 20;
// Blocks below this come from the heap, the player's samples among them.
constexpr int HEAP_BLOCK_MAX_BYTES = 2 << 20;

}  // namespace

int main(int argc, char* argv[]) {
    mallopt(M_MMAP_THRESHOLD, HEAP_BLOCK_MAX_BYTES);
    mallopt(M_TRIM_THRESHOLD, HEAP_KEPT_BYTES);
    install_run_handlers();
    platform_exit(run_command_line(argc, argv));
}
