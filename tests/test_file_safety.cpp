// Nothing the user made is lost: the file layer's writes (permissions,
// links, long names, stray files, a full disk), the checks on the names the
// user gives, and the Save dialog's questions, driven through the editor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/editor.h"
#include "app/recovery.h"
#include "backends/script.h"
#include "config/config.h"
#include "config/file_targets.h"
#include "editing/hilight.h"
#include "editing/undo.h"
#include "module/mod_file.h"
#include "platform/end_request.h"
#include "platform/file_transfer.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/editor_test_support.h"
#include "support/score_test_support.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/fileselect.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const std::string& path) {
    const std::vector<uint8_t> b = file_bytes(path);
    return std::string(b.begin(), b.end());
}

// Writes `text` as a user's file through the file layer's writer.
bool write_through_layer(const std::string& path, const std::string& text, PendingFile* out = nullptr) {
    PendingFile local;
    PendingFile& p = out ? *out : local;
    if (!pending_open_beside(p, path)) return false;
    if (!write_exactly(p.file, text.data(), text.size())) {
        pending_discard(p);
        return false;
    }
    return pending_commit(p);
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileLayer : public ::testing::Test {
protected:
    ScratchDir dir;
    void TearDown() override { inject_write_failure(0); }
};

// A file with no write bit is not replaced (also for root, who could);
// one the user may write keeps its mode, its owner and its links.
TEST_F(FileLayer, PermissionsAndLinksOfTheTargetAreKept) {
    write_file("ro.mod", "old");
    ASSERT_EQ(chmod("ro.mod", 0444), 0);
    PendingFile p;
    EXPECT_FALSE(write_through_layer("ro.mod", "new", &p));
    EXPECT_TRUE(p.read_only);
    EXPECT_EQ(read_text("ro.mod"), "old");
    EXPECT_EQ(unwritable_target_reason("ro.mod"), READ_ONLY_TEXT);

    write_file("private.mod", "old");
    ASSERT_EQ(chmod("private.mod", 0640), 0);
    ASSERT_TRUE(write_through_layer("private.mod", "new"));
    struct stat st {};
    ASSERT_EQ(stat("private.mod", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(read_text("private.mod"), "new");

    // A link (to a link) is followed: the file it names gets the new
    // contents and the links stay links.
    fs::create_directory("real");
    write_file("real/song.mod", "old");
    fs::create_symlink("real/song.mod", "link1.mod");
    fs::create_symlink("link1.mod", "link2.mod");
    ASSERT_TRUE(write_through_layer("link2.mod", "new"));
    EXPECT_TRUE(fs::is_symlink("link1.mod"));
    EXPECT_TRUE(fs::is_symlink("link2.mod"));
    EXPECT_EQ(read_text("real/song.mod"), "new");
    EXPECT_TRUE(fs::equivalent(follow_links("link2.mod"), "real/song.mod"));
}

// Names up to the system's 255 bytes are written (the temporary name is
// short), and a write that fails, or a process killed midway, leaves no
// file behind: the new file has no name until it is complete.
TEST_F(FileLayer, LongNamesAndNoStrayFiles) {
    const std::string long_name = std::string(251, 'n') + ".mod";
    ASSERT_EQ(long_name.size(), 255u);
    ASSERT_TRUE(write_through_layer(long_name, "tune"));
    EXPECT_EQ(read_text(long_name), "tune");

    const std::vector<std::string> before = names_in(".");
    PendingFile open_one;
    ASSERT_TRUE(pending_open_beside(open_one, "pending.mod"));
    EXPECT_EQ(names_in("."), before) << "a file being written has no name yet";
    pending_discard(open_one);

    for (long long budget : {0LL, 3LL}) {
        inject_write_failure(ENOSPC, budget);
        PendingFile p;
        EXPECT_FALSE(write_through_layer(long_name, "longer than three", &p));
        inject_write_failure(0);
        EXPECT_EQ(names_in("."), before);
        EXPECT_EQ(read_text(long_name), "tune");
    }

    // Hidden temporary files of a process that is gone are removed at the
    // next start; those of a running one stay.
    const std::string dead = ".davadez-2147483646-1.tmp";
    const std::string alive = ".davadez-" + std::to_string(getpid()) + "-99.tmp";
    write_file(dead, "x");
    write_file(alive, "x");
    write_file(".davadez-notes.tmp", "the user's own");
    EXPECT_EQ(remove_stale_temporaries("."), 1);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(".davadez-notes.tmp"));
}

// What Load and Load Sample are told about names that are no file: a FIFO
// (which would wait for a writer for ever), a folder named like a module.
TEST_F(FileLayer, NoFilesAreRefusedWithoutBeingOpened) {
    ASSERT_EQ(mkfifo("pipe.mod", 0600), 0);
    fs::create_directory("folder.mod");
    EXPECT_EQ(unreadable_file_reason("pipe.mod"), "Not a plain file");
    EXPECT_EQ(module_file_problem("pipe.mod"), "cannot open: Not a plain file");
    EXPECT_EQ(module_file_problem("folder.mod"), "it is a folder, not a file");
    EXPECT_EQ(module_file_problem("absent.mod"), "there is no such file");
    EXPECT_FALSE(file_exists("pipe.mod"));
    EXPECT_EQ(unwritable_target_reason("folder.mod"), "folder.mod: Is a folder");
    EXPECT_EQ(file_error_text(ENOSPC), DISK_FULL_TEXT);
}

// A message longer than the screen is broken into lines that fit; a short
// one stays one line.
TEST(MessageWrap, LongMessagesWrapInsideTheScreen) {
    graphics_reset_state();
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    EXPECT_EQ(wrap_text("Disk full", 600), std::vector<std::string>{"Disk full"});
    const std::string path = "/home/someone/.local/share/davadez/recovery-2026-03-04-050607-12345.mod";
    const std::string text = "The last run ended unexpectedly. Its score was saved as " + path;
    const std::vector<std::string> lines = wrap_text(text, 300);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(text_width(l), 300) << l;
        joined += l;
    }
    // Nothing is lost but the spaces the lines broke at.
    std::string without_spaces = text;
    without_spaces.erase(std::remove(without_spaces.begin(), without_spaces.end(), ' '), without_spaces.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, without_spaces);
}

// The selector is left as it was entered however deep the current folder
// lies (a path past 4,096 bytes cannot be entered by name).
TEST_F(FileLayer, ADeepCurrentFolderSurvivesTheFileSelector) {
    const std::string part(200, 'd');
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
    }
    ASSERT_GT(current_directory().size(), 4096u);
    struct stat here {};
    ASSERT_EQ(stat(".", &here), 0);
    script_reset();
    script_on_dry(ScriptDry::Throw);
    graphics_reset_state();
    mouse_init();
    script_key(KEY_ESCAPE);
    script_wait(20);
    EXPECT_EQ(select_file("*.MOD", "-=Load File=-"), "");
    struct stat after {};
    ASSERT_EQ(stat(".", &after), 0);
    EXPECT_EQ(after.st_ino, here.st_ino);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

// --- the editor ---------------------------------------------------------------

constexpr int NAME_FIELD_X = 350, NAME_FIELD_Y = 265;
constexpr int SLACK = 40;
constexpr int NOTE_X = 19, NOTE_Y = 66;  // track 1, the first row of sheet 1

class SaveSafety : public editor_test::EditorScenario {
protected:
    void SetUp() override {
        EditorScenario::SetUp();
        start();
    }
    void TearDown() override {
        inject_write_failure(0);
        set_running_editor(nullptr);
        EditorScenario::TearDown();
    }
    // A hot key, then time for what it opens.
    void hot_key(char key) {
        EditorScenario::hot_key(key);
        script_wait(SLACK);
    }
    void key(uint8_t code) {
        script_key(code);
        script_wait(SLACK);
    }
    void place_note() {
        script_click(NOTE_X, NOTE_Y, BUTTON_LEFT);
        script_wait(SLACK);
        run_script();
    }
    // S, then a name typed over whatever the field offers, then Enter.
    void save_as(const std::string& name) {
        hot_key('S');
        script_text(name);
        key(KEY_ENTER);
    }
};

// Enter in Save's empty name field chooses nothing (the first file of the
// list stays as it was); once the score has a file, Save offers its name,
// marked, so Enter saves it again without a question.
TEST_F(SaveSafety, AnEmptyNameChoosesNothingAndSaveOffersTheOpenName) {
    write_file("a-precious.mod", "precious");
    place_note();
    hot_key('S');
    key(KEY_ENTER);
    run_script();  // the selector still waits
    EXPECT_EQ(read_text("a-precious.mod"), "precious");
    EXPECT_TRUE(ed->modified);

    // The script ran dry inside the selector: start the save anew.
    save_as("tune");  // ".mod" is added
    run_script();
    ASSERT_TRUE(fs::exists("tune.mod"));
    EXPECT_FALSE(ed->modified);
    EXPECT_TRUE(same_file(ed->open_file, "tune.mod")) << ed->open_file;  // in the folder shown

    place_note();
    hot_key('S');
    key(KEY_ENTER);  // the offered name
    run_script();
    EXPECT_FALSE(ed->modified) << "saved over its own file without a question";
}

// Another existing file is replaced only after YES; NO comes back to the
// selector. A read-only file and the program's own swap files are refused
// with a message and never written.
TEST_F(SaveSafety, ReplacingAFileAsksAndUnwritableTargetsAreRefused) {
    write_file("other.mod", "other");
    place_note();
    save_as("other.mod");
    key(KEY_ESCAPE);  // NO
    key(KEY_ESCAPE);  // the selector again: Cancel
    run_script();
    EXPECT_EQ(read_text("other.mod"), "other");
    EXPECT_TRUE(ed->modified);

    write_file("ro.mod", "read only");
    ASSERT_EQ(chmod("ro.mod", 0444), 0);
    write_file("SAMPFILE.$$$", "");
    for (const char* refused : {"ro.mod", "SAMPFILE.$$$", "sampfile.$$$"}) {
        SCOPED_TRACE(refused);
        const std::vector<uint8_t> before = file_bytes(refused);
        save_as(refused);
        key(KEY_ENTER);   // the message: Continue
        key(KEY_ESCAPE);  // the selector again: Cancel
        run_script();
        EXPECT_EQ(file_bytes(refused), before);
        EXPECT_TRUE(ed->modified);
    }
    EXPECT_TRUE(is_own_swap_file("SAMPFILE.$$$"));
    EXPECT_TRUE(is_own_swap_file("Track1.$$$"));
    fs::create_directory("elsewhere");
    EXPECT_FALSE(is_own_swap_file("elsewhere/SAMPFILE.$$$"));

    save_as("other.mod");
    key(KEY_ENTER);  // YES
    run_script();
    EXPECT_NE(read_text("other.mod"), "other");
    EXPECT_FALSE(ed->modified);
}

// A typed name keeps its non-ASCII characters: "café.mod" is saved as
// café.mod and leaves a caf.mod alone.
TEST_F(SaveSafety, ANonAsciiNameIsSavedAsTyped) {
    const std::string name = "caf\xc3\xa9.mod";
    write_file("caf.mod", "other");
    place_note();
    save_as(name);
    run_script();
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(read_text("caf.mod"), "other");
    EXPECT_EQ(file_name_of(ed->open_file), name);
    EXPECT_TRUE(same_file(ed->open_file, name));
    EXPECT_FALSE(ed->modified);
}

// Another editor saved the open module meanwhile: Save asks before it
// writes over that work.
TEST_F(SaveSafety, SaveWarnsWhenTheFileChangedOnDisk) {
    place_note();
    save_as("song.mod");
    run_script();
    ASSERT_FALSE(ed->modified);
    place_note();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write_file("song.mod", "another editor's work");
    hot_key('S');
    key(KEY_ENTER);   // the offered name
    key(KEY_ESCAPE);  // "... CHANGED ON DISK ...": NO
    key(KEY_ESCAPE);  // Cancel
    run_script();
    EXPECT_EQ(read_text("song.mod"), "another editor's work");
    EXPECT_TRUE(ed->modified);
}

// A full disk says so, and the score still counts as changed.
TEST_F(SaveSafety, AFullDiskIsToldAndTheScoreStaysChanged) {
    place_note();
    inject_write_failure(ENOSPC, 100);
    save_as("full.mod");
    run_script();  // runs dry on "Error Saving Module: Disk full"
    inject_write_failure(0);
    EXPECT_FALSE(fs::exists("full.mod"));
    EXPECT_TRUE(ed->modified);
}

// Every change to what Save writes marks the score; turning sheets does not.
TEST_F(SaveSafety, EveryChangeMarksTheScore) {
    place_note();
    save_as("marks.mod");
    run_script();
    ASSERT_FALSE(ed->modified);
    // The note hilighted, then Clear (X).
    g_hilight = Hilight{12, 620, 1};
    ASSERT_NE(track_records(ed->score, 1).slot(1).period, 0);
    hot_key('X');
    run_script();
    track_records(ed->score, 1);
    ASSERT_EQ(ed->score.next_index[1], 1) << "the note was cleared";
    EXPECT_TRUE(ed->modified) << "Clear";

    save_as("marks.mod");
    key(KEY_ENTER);  // YES? no: the offered name is the open file, saved at once
    run_script();
    ed->modified = false;
    script_wheel(1);  // a turn of the sheet
    script_wait(SLACK);
    run_script();
    EXPECT_FALSE(ed->modified) << "a sheet turned";
}

// Only an edit marks the score; Undo and Redo back to the state last saved
// clear the mark, and a turn of the sheet never sets it.
TEST_F(SaveSafety, OnlyAnEditMarksTheScoreAndUndoToTheSavedStateClearsIt) {
    enum Step { RIGHT_PRESS_IN_PALETTE, RIGHT_DRAG_ON_STAFF, SAVE_SAMPLE_CANCELLED, LOAD_SAMPLE_CANCELLED,
                NOTE, UNDO, REDO, SAVE, SHEET_TURN };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool marked;
    } cases[] = {
        {"a right press outside the staves", {RIGHT_PRESS_IN_PALETTE}, false},
        {"a right drag over the staff", {RIGHT_DRAG_ON_STAFF}, false},
        {"Save Sample cancelled", {SAVE_SAMPLE_CANCELLED}, false},
        {"Load Sample cancelled", {LOAD_SAMPLE_CANCELLED}, false},
        {"a note", {NOTE}, true},
        {"a note undone", {NOTE, UNDO}, false},
        {"a note undone and redone", {NOTE, UNDO, REDO}, true},
        {"saved, then a note undone", {NOTE, SAVE, NOTE, UNDO}, false},
        {"saved, then undone past it", {NOTE, SAVE, UNDO}, true},
        {"saved, undone past it, redone to it", {NOTE, SAVE, UNDO, REDO}, false},
        {"saved, a sheet turned, a note undone", {NOTE, SAVE, SHEET_TURN, NOTE, UNDO}, false},
        {"saved, a sheet turned and turned back by Undo", {NOTE, SAVE, SHEET_TURN, UNDO}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ed->modified = false;  // a fresh score each time, without the question
        dispatch_command(*ed, CMD_NEW);
        for (Step s : c.steps) {
            switch (s) {
                case RIGHT_PRESS_IN_PALETTE: script_click(300, 465, BUTTON_RIGHT); break;
                case RIGHT_DRAG_ON_STAFF: right_drag(40, 200, 80); break;
                case SAVE_SAMPLE_CANCELLED:
                case LOAD_SAMPLE_CANCELLED:
                    choose(4, s == SAVE_SAMPLE_CANCELLED ? 3 : 2);
                    script_wait(SLACK);
                    key(KEY_ESCAPE);  // the sample list
                    break;
                case NOTE: place_note(); break;
                case UNDO:
                case REDO:
                    script_wait(2);  // the main loop drops keys typed before it waits
                    key(s == UNDO ? KEY_CTRL_Z : KEY_CTRL_Y);
                    break;
                case SAVE: save_as("marks.mod"); break;
                case SHEET_TURN: script_click(80, 465, BUTTON_LEFT); break;  // the palette's next-sheet button
            }
            script_wait(SLACK);
            run_script();
        }
        EXPECT_EQ(window_depth(), 0) << "nothing left open";
        EXPECT_EQ(ed->modified, c.marked);
        std::error_code gone;
        fs::remove("marks.mod", gone);
    }
}

// Two editors ending in the same second keep two recovery modules, each
// created without replacing the other; the autosave comes every two
// minutes and goes with the orderly end.
TEST_F(SaveSafety, RecoveryNeverOverwritesRecoveryAndTheAutosaveComesAndGoes) {
    place_note();
    const std::string first = write_recovery_module(*ed);
    const std::string second = write_recovery_module(*ed);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(module_file_check(second));

    set_running_editor(ed.get());
    autosave_if_due();  // starts the clock
    EXPECT_EQ(autosave_path(), "");
    platform_sleep(int(AUTOSAVE_EVERY_MS));
    autosave_if_due();
    ASSERT_NE(autosave_path(), "");
    const std::string kept = autosave_path();
    EXPECT_TRUE(module_file_check(kept));
    ed->modified = false;  // as after Save
    autosave_if_due();
    EXPECT_FALSE(fs::exists(kept));

    // A folder that takes nothing: the swap directory stands in.
    ed->modified = true;
    const std::string recovery = dir.path + "/data/davadez";
    fs::remove_all(recovery);
    write_file(dir.path + "/data/davadez", "a file where the folder belongs");
    const std::string fallback = write_recovery_module(*ed);
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(fallback.rfind(configured_swap_dir(), 0), 0u) << fallback;
}

// A run-time error ends with the program's own swap files deleted, as an
// orderly end does.
TEST_F(SaveSafety, ARunTimeErrorDeletesTheSwapFiles) {
    set_running_editor(ed.get());
    ASSERT_TRUE(fs::exists(swap_file_path(SAMPLE_SWAP_FILE)));
    int code = -1;
    try {
        runtime_error_report(EIO, "read", "somewhere");
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE);
    EXPECT_FALSE(fs::exists(swap_file_path(SAMPLE_SWAP_FILE)));
    EXPECT_FALSE(fs::exists(swap_file_path(SAMPLE_SCRATCH_FILE)));
    end_request_reset();
}

// DAVADEZ.CFG keeps what another editor wrote there unless this run changed
// that setting itself.
TEST(ConfigMerge, SettingsAnotherEditorWroteAreKept) {
    ScratchDir dir;
    script_reset();
    script_on_dry(ScriptDry::Throw);
    AppConfig start{};
    config_defaults(start);
    ASSERT_EQ(write_config(start), "");
    AppConfig mine{};
    ASSERT_TRUE(read_config(mine));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    AppConfig other = mine;
    set_config_text(other.module_ext, "*.XM");
    other.mixing_speed = 22000;
    uint8_t bytes[CONFIG_BYTES];
    config_to_bytes(other, bytes);
    write_file(CONFIG_FILE_NAME, std::string(bytes, bytes + CONFIG_BYTES));  // the other editor's end
    mine.mixing_speed = 15000;  // changed here: ours wins
    ASSERT_EQ(write_config(mine), "");
    AppConfig back{};
    ASSERT_TRUE(read_config(back));
    EXPECT_EQ(config_text(back.module_ext), "*.XM");
    EXPECT_EQ(back.mixing_speed, 15000);
}

// SIGTERM while the first-run box waits ends the program in order: the new
// configuration written, exit code 0.
TEST(StartUp, AnEndSignalDuringTheFirstRunBoxEndsInOrder) {
    ScratchDir dir;
    script_reset();
    script_on_dry(ScriptDry::Throw);
    graphics_reset_state();
    undo_reset();
    auto ed = std::make_unique<EditorState>();
    script_wait(10);
    script_end_signal();
    int code = -1;
    try {
        start_up(*ed);
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const EndRequested&) {
        code = -2;
    }
    end_request_reset();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(CONFIG_FILE_NAME));
}

}  // namespace
