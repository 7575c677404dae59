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
// model sits below what draws it (notation), and the editing of passages
// (the hilight, the clipboard, the edit dialogs) above the sheet it works on.
const std::map<std::string, int> LAYER_RANK = {
    {"platform", 0}, {"ui", 1},      {"config", 2},  {"score", 3}, {"notation", 4}, {"editing", 5},
    {"module", 6},   {"playback", 7}, {"samples", 8}, {"app", 9},   {"backends", 9},
};

// Folders that may not include from another folder although it ranks
// below them or beside them. The back ends learn what the program does at
// an end through the hooks app/ installs, never from app/ itself.
const std::multimap<std::string, std::string> NEVER_INCLUDES = {
    {"backends", "app"},
};

// The model and the file formats work without a screen: these never
// include from the toolkit, the sheet or the editing of passages.
const std::vector<std::string> MODEL_SIDE = {"score/", "module/", "config/config."};
const std::vector<std::string> SCREEN_SIDE = {"ui", "notation", "editing"};
// Known exceptions, to go: the score export still finds the staff of a
// pitch by the sheet's drawing, and the export of the hilighted notes reads
// the hilight itself.
const std::multimap<std::string, std::string> MODEL_SIDE_EXCEPTIONS = {
    {"module/musicxml.cpp", "notation"},
    {"module/export.cpp", "editing"},
};

bool on_model_side(const std::string& file) {
    for (const std::string& prefix : MODEL_SIDE)
        if (file.rfind(prefix, 0) == 0) return true;
    return false;
}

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

TEST(Layers, NoFolderIncludesWhatItMustNot) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    for (const Include& inc : project_includes(src)) {
        const std::string folder = inc.file.substr(0, inc.file.find('/'));
        const auto [first, last] = NEVER_INCLUDES.equal_range(folder);
        for (auto it = first; it != last; ++it)
            EXPECT_NE(inc.target, it->second) << inc.file << ":" << inc.line << " includes from " << inc.target << "/";
    }
}

TEST(Layers, ModelAndFileFormatsIncludeNothingFromTheScreen) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    int model_files = 0;
    for (const Include& inc : project_includes(src)) {
        if (!on_model_side(inc.file)) continue;
        ++model_files;
        bool excepted = false;
        const auto [first, last] = MODEL_SIDE_EXCEPTIONS.equal_range(inc.file);
        for (auto it = first; it != last; ++it) excepted = excepted || it->second == inc.target;
        if (excepted) continue;
        for (const std::string& screen : SCREEN_SIDE)
            EXPECT_NE(inc.target, screen) << inc.file << ":" << inc.line << " includes from " << inc.target << "/";
    }
    EXPECT_GT(model_files, 20) << "the scan found the model's includes";
}

// Below app/ nothing ends the process: a failure is reported (an outcome,
// or the file layer's handler that app/ installs) and app/ decides. The
// toolkit's own fatal failures are still its own.
TEST(Layers, NothingBelowTheProgramEndsTheProcess) {
    const fs::path src = fs::path(TEST_SOURCE_DIR) / ".." / "src";
    const std::regex ending_call(R"re(\b(platform_exit|exit|_exit|_Exit|quick_exit|abort)\s*\()re");
    int scanned = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string file = fs::relative(e.path(), src).string();
        const std::string folder = file.substr(0, file.find('/'));
        if (folder == "ui" || LAYER_RANK.at(folder) >= LAYER_RANK.at("app")) continue;
        if (file == "platform/platform.h") continue;  // the seam declares the back ends' exit
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++scanned;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            if (text.find("//") != std::string::npos) text = text.substr(0, text.find("//"));
            EXPECT_FALSE(std::regex_search(text, ending_call)) << file << ":" << n << " " << text;
        }
    }
    EXPECT_GT(scanned, 40) << "the scan found the sources";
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
