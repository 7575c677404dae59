// Where the editor works: the launcher's folder of its own, and a start in a
// folder that cannot be written.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/start_folder.h"
#include "config/config.h"
#include "config/file_targets.h"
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

// The music folder and where each kind of selector opens: the variables
// they read set in the scratch folder, the configuration put back after.
class SelectorFolders : public StartFolder {
protected:
    std::string old_music, old_config;
    bool had_music = false, had_config = false;
    AppConfig saved_config = g_config;
    void SetUp() override {
        StartFolder::SetUp();
        if (const char* m = std::getenv("XDG_MUSIC_DIR")) had_music = true, old_music = m;
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) had_config = true, old_config = c;
        unsetenv("XDG_MUSIC_DIR");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(dir.path + "/home/.config");
        forget_selector_folders();
    }
    void TearDown() override {
        if (had_music) setenv("XDG_MUSIC_DIR", old_music.c_str(), 1); else unsetenv("XDG_MUSIC_DIR");
        if (had_config) setenv("XDG_CONFIG_HOME", old_config.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
        g_config = saved_config;
        set_own_work_folder("");
        forget_selector_folders();
        StartFolder::TearDown();
    }
    void user_dirs(const std::string& line) { std::ofstream(dir.path + "/home/.config/user-dirs.dirs") << line << "\n"; }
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

// $XDG_MUSIC_DIR, else the one user-dirs.dirs names, else HOME; a folder
// that is not there is passed over.
TEST_F(SelectorFolders, TheMusicFolderComesFromTheUsersSettings) {
    const std::string home = dir.path + "/home";
    std::filesystem::create_directories(dir.path + "/music");
    std::filesystem::create_directories(home + "/Tunes");
    const struct {
        const char* what;
        std::string music_env;  // "": unset
        const char* user_dirs;  // nullptr: no file
        std::string expected;
    } cases[] = {
        {"the variable", dir.path + "/music", "XDG_MUSIC_DIR=\"$HOME/Tunes\"", dir.path + "/music"},
        {"user-dirs.dirs", "", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"", home + "/Tunes"},
        {"a variable naming nothing", dir.path + "/nowhere", "XDG_MUSIC_DIR=\"$HOME/Tunes\"", home + "/Tunes"},
        {"user-dirs.dirs naming nothing", "", "XDG_MUSIC_DIR=\"$HOME/Gone\"", home},
        {"neither", "", nullptr, home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.music_env.empty()) unsetenv("XDG_MUSIC_DIR");
        else setenv("XDG_MUSIC_DIR", c.music_env.c_str(), 1);
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        if (c.user_dirs) user_dirs(c.user_dirs);
        EXPECT_EQ(music_folder(), c.expected);
    }
}

// A launcher's start opens every selector among the user's music rather
// than in the program's own work folder; each kind then opens where its
// last selector was left, the others as they were. A start of one's own
// opens in the configured folders.
TEST_F(SelectorFolders, EachKindOpensInTheMusicFolderThenWhereItWasLeft) {
    std::filesystem::create_directories(dir.path + "/home/Music");
    user_dirs("XDG_MUSIC_DIR=\"$HOME/Music\"");
    const std::string music = dir.path + "/home/Music";
    std::string module;
    ASSERT_EQ(enter_start_folder(true, module), "");
    config_defaults(g_config);  // a first start: every folder the work folder
    EXPECT_EQ(start_mask(FileKind::modules, "*.MOD"), music + "/*.MOD");
    EXPECT_EQ(start_mask(FileKind::samples, "*.SAM"), music + "/*.SAM");
    EXPECT_EQ(start_mask(FileKind::exports, "*.*"), music + "/*.*");

    remember_mask(FileKind::exports, dir.path + "/out/*.*");
    remember_mask(FileKind::samples, dir.path + "/kits/*.WAV");
    EXPECT_EQ(start_mask(FileKind::exports, "*.*"), dir.path + "/out/*.*");
    EXPECT_EQ(start_mask(FileKind::samples, "*.SAM"), dir.path + "/kits/*.WAV") << "a typed pattern is kept too";
    EXPECT_EQ(start_mask(FileKind::modules, "*.MOD"), music + "/*.MOD");
    EXPECT_EQ(start_mask(FileKind::scores, "*.*"), music + "/*.*");

    // A module folder set in Environment is the user's own: used as it is.
    set_config_text(g_config.module_dir, dir.path);
    EXPECT_EQ(start_mask(FileKind::modules, "*.MOD"), dir.path + "/*.MOD");
    EXPECT_EQ(start_mask(FileKind::exports, "*.*"), dir.path + "/*.*") << "a changed folder starts anew";

    forget_selector_folders();
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    ASSERT_EQ(enter_start_folder(false, module), "");
    config_defaults(g_config);
    EXPECT_EQ(start_mask(FileKind::modules, "*.MOD"), dir.path + "/*.MOD");
}

}  // namespace
