// Inputs that once troubled, or were made to trouble, the readers, kept in
// tests/fuzz-regressions as the fuzz targets read them: module/ through the
// whole Load from memory, notation/ through the score readers and the
// building of tracks. Each must end in a clear outcome, and a score that is
// built must fit its tracks. A crash file from a fuzzing run goes into the
// folder of its target and is replayed from then on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "module/import.h"
#include "module/mod_file.h"
#include "module/notation_import.h"
#include "module/notation_read.h"
#include "score/track_storage.h"
#include "support/scratch_dir.h"
#include "support/swap_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> regressions(const std::string& target) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(TEST_SOURCE_DIR) / "fuzz-regressions" / target))
        if (e.is_regular_file()) files.push_back(e.path());
    return files;
}

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzRegressions, EveryModuleLoadsOrIsRefusedWithItsReason) {
    ScratchDir dir;
    default_config_swapping_in(dir.path);
    set_track_swap_dir(dir.path);
    auto song = std::make_unique<SongRecord>();
    auto score = std::make_unique<ScoreStore>();
    init_store(*score);
    init_song(*song);
    const std::vector<fs::path> files = regressions("module");
    ASSERT_GE(files.size(), 5u) << "the folder was found";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = bytes_of(file);
        ModuleInput input = module_input_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const LoadOutcome out = load_module(input, *song, *score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
        close_module_input(input);
        if (out.result == LoadResult::Refused) {
            ASSERT_FALSE(out.messages.empty());
            EXPECT_EQ(out.messages.front().rfind(READ_ERROR_MESSAGE, 0), 0u) << out.messages.front();
        } else {
            EXPECT_EQ(out.result, LoadResult::Loaded);
            for (int t = 1; t <= TRACK_COUNT; ++t) {
                EXPECT_LE(score->track_length[t], MAX_TRACK_UNITS) << "track " << t;
                EXPECT_LE(score->next_index[t] - 1, TRACK_SLOTS) << "track " << t;
            }
        }
        clear_song(*song);
    }
    release_store(*score);
}

TEST(FuzzRegressions, EveryScoreReadsAndBuildsOrSaysWhyNot) {
    load_period_table();
    auto song = std::make_unique<SongRecord>();
    init_song(*song);
    const std::vector<fs::path> files = regressions("notation");
    ASSERT_GE(files.size(), 5u) << "the folder was found";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        NotationScore score;
        const NotationRead read = read_notation(bytes_of(file), score);
        if (!read.ok) {
            EXPECT_FALSE(read.message.empty());
            continue;
        }
        const ImportResult built = build_import(score, default_mapping(score), *song);
        if (!built.ok) {
            EXPECT_FALSE(built.message.empty());
            continue;
        }
        for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_LE(built.tracks[t].size(), size_t(TRACK_SLOTS)) << "track " << t;
    }
}

}  // namespace
