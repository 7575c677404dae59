// Finding the program's data files: the installed folder beside the
// program, the current directory, the build tree only for a build-tree run;
// a file that is nowhere names every place it was looked for before the
// run-time error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backends/script.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

TEST(DataFiles, AMissingFileNamesEveryPlaceSearched) {
    script_reset();
    const std::string name = "NoSuch.Dat";
    const auto places = data_file_places(name);
    // This test program runs from the build tree, beside CMakeCache.txt.
    ASSERT_EQ(places.size(), 3u);
    const std::string bin = executable_directory();
    EXPECT_EQ(places[0], (std::filesystem::path(bin).parent_path() / "share/davadez" / name).string())
        << "../share/davadez from the program's folder, written without ..";
    EXPECT_EQ(places[1], join_path(current_directory(), name));
    EXPECT_EQ(places[2], join_path(DAVADEZ_BUILD_DATA_DIR, name));
    testing::internal::CaptureStderr();
    int code = -1;
    try {
        data_file_path(name);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE);
    std::string searched;
    for (const std::string& p : places) searched += (searched.empty() ? "" : ", ") + p;
    EXPECT_EQ(err, "The data file NoSuch.Dat was not found in any of: " + searched +
                       "\nRuntime error 2 at open NoSuch.Dat\n");
}

TEST(DataFiles, TheProgramsFolderIsKnown) {
    const std::string bin = executable_directory();
    ASSERT_FALSE(bin.empty());
    EXPECT_EQ(bin, std::string(DAVADEZ_BUILD_DATA_DIR).substr(0, bin.size()));
    EXPECT_TRUE(file_exists(join_path(bin, "CMakeCache.txt")));
}

TEST(DataFiles, AFileThatIsThereIsFoundWithoutAWord) {
    script_reset();
    testing::internal::CaptureStderr();
    const std::string path = data_file_path("Note.Val");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(file_exists(path)) << path;
}

}  // namespace
