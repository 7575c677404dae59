// Links the model library and nothing else: no toolkit, no back end, no
// app/, not even a stand-in for them. That it links at all shows that the
// model and the module reader call nothing above them; then it reads a
// module from memory and meets a file failure with no handler installed,
// which must come back to it as a FileFailure instead of ending the run.
#include <cstdio>
#include <memory>
#include <string>

#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "platform/files.h"
#include "score/track_storage.h"
#include "support/mod_test_support.h"
#include "support/scratch_dir.h"

using namespace mod_fixture;

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "model_alone: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    ScratchDir dir;
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, dir.path);
    set_track_swap_dir(dir.path);
    auto song = std::make_unique<SongRecord>();
    auto score = std::make_unique<ScoreStore>();
    check(init_store(*score).messages.empty(), "the store starts without messages");
    init_song(*song);

    RawModule m(1, 1);
    m.sample(1, "lead", 4);
    m.cell(0, 0, 0, 0x01, 0xAC, 0x10, 0x00);  // sample 1, period 428
    m.append(pattern_bytes(8 + 80, 7));
    ModuleInput input = module_input_from_memory(m.bytes.data(), m.bytes.size());
    const LoadOutcome loaded = load_module(input, *song, *score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    close_module_input(input);
    check(loaded.result == LoadResult::Loaded, "a module in memory loads");
    check(score->next_index[1] > 1, "its note reaches track 1");

    const Outcome refused = read_module(dir.path + "/missing.mod", *song);
    check(!refused && refused.code == OutcomeCode::CannotOpen, "a missing module is refused as one that cannot open");

    bool thrown = false;
    try {
        read_exact_data_file(dir.path + "/no-such-data-file", 16);
    } catch (const FileFailure& failure) {
        thrown = failure.kind == FileFailureKind::RuntimeError && failure.operation == "open" &&
                 failure.line == "Runtime error 2 at open " + dir.path + "/no-such-data-file";
    }
    check(thrown, "a file failure without a handler is thrown to the caller");

    release_store(*score);
    clear_song(*song);
    return failures == 0 ? 0 : 1;
}
