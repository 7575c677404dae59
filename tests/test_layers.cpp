// The folders of src/ form layers that only look down: a file includes
// from its own layer or below, never from above.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top; folders of one rank may include each other. The score
// model sits below what draws it (notation) and edits it (editing).
const std::map<std::string, int> LAYER_RANK = {
    {"platform", 0}, {"ui", 1},     {"config", 2},  {"score", 3}, {"notation", 4}, {"editing", 4},
    {"module", 5},   {"playback", 6}, {"samples", 7}, {"app", 8},   {"backends", 8},
};

// Folders that may not include from another folder although it ranks
// below them: the model and the file formats work without a screen.
const std::multimap<std::string, std::string> NEVER_INCLUDES = {
    {"score", "ui"},
    {"module", "ui"},
};

struct Include {
    std::string file;
    int line;
    std::string target;
};

std::vector<Include> project_includes(const fs::path& src) {
    const std::regex include_line(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]+")re");
    std::vector<Include> out;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (std::regex_search(text, m, include_line))
                out.push_back({fs::relative(e.path(), src).string(), n, m[1].str()});
        }
    }
    return out;
}

TEST(Layers, EveryFolderOfSrcHasARank) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    for (const auto& e : fs::directory_iterator(src)) {
        if (e.is_directory()) {
            EXPECT_TRUE(LAYER_RANK.count(e.path().filename().string())) << e.path();
        }
    }
}

TEST(Layers, NoFileIncludesFromALayerAboveItsOwn) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    const std::vector<Include> includes = project_includes(src);
    ASSERT_GT(includes.size(), 100u) << "the scan found the sources";
    for (const Include& inc : includes) {
        const std::string folder = inc.file.substr(0, inc.file.find('/'));
        ASSERT_TRUE(LAYER_RANK.count(folder)) << inc.file;
        auto target = LAYER_RANK.find(inc.target);
        if (target == LAYER_RANK.end()) continue;  // generated or system-like paths
        EXPECT_LE(target->second, LAYER_RANK.at(folder))
            << inc.file << ":" << inc.line << " includes upward from " << inc.target << "/";
    }
}

TEST(Layers, ModelAndFileFormatsIncludeNothingFromTheToolkit) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    for (const Include& inc : project_includes(src)) {
        const std::string folder = inc.file.substr(0, inc.file.find('/'));
        const auto [first, last] = NEVER_INCLUDES.equal_range(folder);
        for (auto it = first; it != last; ++it)
            EXPECT_NE(inc.target, it->second) << inc.file << ":" << inc.line << " includes from " << inc.target << "/";
    }
}

// The resident buffer and where the other tracks wait are the score
// store's own: the rest of the program asks for a track's records
// (track_records, edit_track_records), so every change is known and
// written back, and the extended-memory layer is seen by score/ alone.
TEST(Layers, OnlyTheScoreStoreTouchesItsBuffersAndBackingStore) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    const std::regex direct_use(R"re((\.|->)(records|backing)\b)re");
    const std::regex backing_include(R"re(#\s*include\s*"score/xms\.h")re");
    int scanned = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string file = fs::relative(e.path(), src).string();
        if (file.rfind("score/", 0) == 0) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++scanned;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            EXPECT_FALSE(std::regex_search(text, direct_use)) << file << ":" << n << " " << text;
            EXPECT_FALSE(std::regex_search(text, backing_include)) << file << ":" << n << " " << text;
        }
    }
    EXPECT_GT(scanned, 50) << "the scan found the sources";
}

}  // namespace
