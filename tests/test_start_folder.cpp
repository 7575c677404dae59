// Where the editor works: the launcher's folder of its own, and a start in a
// folder that cannot be written.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/start_folder.h"
#include "backends/script.h"
#include "platform/files.h"
#include "ui/graphics.h"
#include "support/scratch_dir.h"

namespace {

// XDG_DATA_HOME and HOME in the scratch folder, put back afterwards.
class StartFolder : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string old_home, old_xdg;
    bool had_home = false, had_xdg = false;
    void SetUp() override {
        if (const char* h = std::getenv("HOME")) had_home = true, old_home = h;
        if (const char* x = std::getenv("XDG_DATA_HOME")) had_xdg = true, old_xdg = x;
        setenv("HOME", (dir.path + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path + "/data").c_str(), 1);
    }
    void TearDown() override {
        if (had_home) setenv("HOME", old_home.c_str(), 1); else unsetenv("HOME");
        if (had_xdg) setenv("XDG_DATA_HOME", old_xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(StartFolder, WorkDirFollowsTheDataHome) {
    EXPECT_EQ(work_dir(), dir.path + "/data/davadez/work");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored, as the base directory rules say
    EXPECT_EQ(work_dir(), dir.path + "/home/.local/share/davadez/work");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(work_dir(), dir.path + "/home/.local/share/davadez/work");
}

TEST_F(StartFolder, AWritableFolderStaysWhereItIs) {
    std::string module = "song.mod";
    EXPECT_EQ(enter_start_folder(false, module), "");
    EXPECT_EQ(current_directory(), dir.path);
    EXPECT_EQ(module, "song.mod");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/data")) << "nothing made for a start of one's own";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "the probe file is gone";
}

TEST_F(StartFolder, TheLauncherWorksInAFolderMadeForIt) {
    std::string module = "sub/song.mod", absolute = "/abs/song.mod";
    EXPECT_EQ(enter_start_folder(true, module), "") << "nothing to say about the launcher's own folder";
    EXPECT_EQ(current_directory(), dir.path + "/data/davadez/work");
    EXPECT_EQ(module, dir.path + "/sub/song.mod") << "a relative name still names the same file";
    EXPECT_EQ(enter_start_folder(true, absolute), "") << "the folder is there already";
    EXPECT_EQ(absolute, "/abs/song.mod");
    EXPECT_EQ(current_directory(), dir.path + "/data/davadez/work");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/home")) << "nothing written into HOME";
}

// /proc takes no new file, not even from root, so the test holds for any user.
TEST_F(StartFolder, AFolderThatCannotBeWrittenMovesToTheWorkFolderAndSaysSo) {
    ASSERT_FALSE(folder_writable("/proc"));
    ASSERT_TRUE(folder_writable(dir.path));
    ASSERT_EQ(chdir("/proc"), 0);
    std::string module = "song.mod";
    std::string notice = enter_start_folder(false, module);
    EXPECT_EQ(current_directory(), dir.path + "/data/davadez/work");
    EXPECT_EQ(module, "/proc/song.mod");
    EXPECT_NE(notice.find("cannot be written"), std::string::npos) << notice;
    EXPECT_NE(notice.find(dir.path + "/data/davadez/work"), std::string::npos) << notice;
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(chdir("/proc"), 0);
    notice = enter_start_folder(false, module);
    EXPECT_EQ(current_directory(), dir.path + "/home/.local/share/davadez/work");
    EXPECT_NE(notice.find(" ~/.local/share/davadez/work "), std::string::npos) << "the home folder as ~: " << notice;
}

// The notice goes into a one-line message box (small face, size 5): with
// the usual work folder (the home folder shown as ~) it must fit the
// 640-pixel screen.
TEST_F(StartFolder, TheNoticeFitsTheMessageBox) {
    script_reset();
    graphics_reset_state();
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(chdir("/proc"), 0);
    std::string module;
    const std::string notice = enter_start_folder(false, module);
    ASSERT_FALSE(notice.empty());
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    EXPECT_LE(text_width(notice) + 8, 640) << notice;
}

TEST_F(StartFolder, AWorkFolderThatCannotBeMadeLeavesTheStartAsItWas) {
    setenv("XDG_DATA_HOME", "/proc/davadez-data", 1);
    std::string module = "song.mod";
    const std::string notice = enter_start_folder(true, module);
    EXPECT_EQ(current_directory(), dir.path);
    EXPECT_NE(notice.find("stay here"), std::string::npos) << notice;
    ASSERT_EQ(chdir("/proc"), 0);
    EXPECT_EQ(enter_start_folder(false, module), "") << "the swap area's own check tells why";
    EXPECT_EQ(current_directory(), "/proc");
}

}  // namespace
