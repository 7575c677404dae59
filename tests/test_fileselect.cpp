// File selector: wildcard matching, the listing, and the dialog driven by
// the mouse and keyboard in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "ui/fileselect.h"
#include "ui/input_driver.h"
#include "ui/textfield.h"
#include "ui/text_log.h"
#include "config/file_targets.h"
#include "support/widget_test_support.h"
#include "ui/ui_context.h"

using namespace widget_test;
namespace fs = std::filesystem;

namespace {

// Where the dialog's parts are on a 640x480 screen.
const FileSelectorLayout AT = file_selector_layout();
const int16_t LIST_X = AT.list.x1 + 34, LIST_Y1 = AT.list.y1;
const int16_t DIR_FIELD_X = AT.dir_field_x, DIR_FIELD_Y = AT.dir_field_y;
const int16_t DONE_X = AT.done.x1 + 31, CANCEL_X = AT.cancel.x1 + 28, BUTTON_Y = AT.done.y1 + 11;
// Inside the buttons' bevels, left of their captions: bare button face.
const int16_t DONE_FACE_X = AT.done.x1 + 5, CANCEL_FACE_X = AT.cancel.x1 + 5;
const int16_t NAME_FIELD_CLICK_X = AT.name_field_x + 30, NAME_FIELD_CLICK_Y = AT.name_field_y + 6;
const int16_t DIR_FIELD_CLICK_X = AT.dir_field_x + 120, DIR_FIELD_CLICK_Y = AT.dir_field_y + 6;
constexpr const char* TITLE = "-=Load File=-";
const std::string LONG_NAME = "a_very_long_module_file_name_that_is_longer_than_twelve.mod";
constexpr int MANY_FILES = 310;
constexpr int POLLS_PER_KEY = 6;

int16_t list_row_y(int row) { return LIST_Y1 + 1 + row * list_row_pitch(SMALL_FONT, 4) + 5; }

void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Sorted the way the list sorts: by character codes.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    return v;
}

class FileSelectorTest : public ::testing::Test {
protected:
    ScratchDir scratch;

    void SetUp() override {
        fresh_toolkit();
        for (const char* f : {"song.mod", "SONG.MOD", "other.sam", "readme"}) touch(f);
        touch(LONG_NAME);
        fs::create_directory("dir.mod");  // a directory that matches like a file
        fs::create_directory("sub");
        touch("sub/inner.mod");
        touch("sub/B.MOD");
        touch("sub/skip.sam");
        fs::create_directory("many");
        for (int i = 0; i < MANY_FILES; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "many/f%03d.mod", i);
            touch(name);
        }
    }
    void TearDown() override { init_windows(); }

    // The .MOD files of the scratch directory, in list order.
    static std::vector<std::string> mod_files() { return sorted({"song.mod", "SONG.MOD", LONG_NAME}); }
    // What the list of the scratch directory shows for *.MOD: "..", the
    // folders, then the files.
    static std::vector<std::string> mod_rows() {
        std::vector<std::string> rows = {"..", "dir.mod/", "many/", "sub/"};
        for (const std::string& f : mod_files()) rows.push_back(f);
        return rows;
    }
    static int row_of(const std::string& shown) {
        const std::vector<std::string> rows = mod_rows();
        return int(std::find(rows.begin(), rows.end(), shown) - rows.begin());
    }

    // Empties the DIRECTORY field (the caret goes to the end of a short
    // mask) and types a new mask.
    static void type_new_mask(const std::string& old_mask, const std::string& mask) {
        script_click_at(DIR_FIELD_CLICK_X, DIR_FIELD_CLICK_Y, BUTTON_LEFT);
        for (size_t i = 0; i < old_mask.size(); ++i) script_key(KEY_BACKSPACE);
        script_text(mask);
        script_key(KEY_ENTER);
        // Keys are buffered as they come, and the editor polls a few times
        // per key: the next click must wait until all of them are read.
        script_wait(SLACK_POLLS + POLLS_PER_KEY * int(old_mask.size() + mask.size() + 1));
    }

    std::string run(const std::string& mask) {
        std::string result = select_file(mask, TITLE);
        EXPECT_EQ(fs::current_path().string(), scratch.path) << "the current directory must come back";
        EXPECT_EQ(window_depth(), 0);
        return result;
    }
};

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST_F(FileSelectorTest, WildcardsMatchLikeDosWithoutRegardToCase) {
    const MatchCase cases[] = {
        {"*.MOD", "song.mod", true},  {"*.MOD", "SONG.MOD", true},  {"*.mod", "Song.Mod", true},
        {"*.MOD", "song.sam", false}, {"*.MOD", "song.mod.bak", false}, {"*.MO", "song.mod", false},
        {"*.*", "readme", true},      {"*.*", "a.b.c", true},        {"*.*", "..", true},
        {"*", "x.y", true},           {"S?NG.*", "song.mod", true},  {"S?NG.*", "sng.mod", false},
        {"A*.MOD", "b.mod", false},   {"A*.*", "abc", true},         {"song.mod", "SONG.MOD", true},
        {"", "x", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

struct MaskCase {
    const char* mask;
    const char* typed_directory;
    const char* prefix;
};

TEST_F(FileSelectorTest, MaskSplitsIntoDirectoryAndPattern) {
    const MaskCase cases[] = {
        {"/home/user/mods/*.MOD", "/home/user/mods", "/home/user/mods/"},
        {"*.MOD", "", ""},
        {"sub/*.*", "sub", "sub/"},
        {"sub", "sub", ""},
        {"/*.MOD", "", "/"},
        {"sub/S*.MOD", "sub/", "sub/"},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(typed_mask_directory(c.mask), c.typed_directory) << c.mask;
        EXPECT_EQ(mask_directory_prefix(c.mask), c.prefix) << c.mask;
    }
}

TEST_F(FileSelectorTest, ListingFindsEveryMatchingEntry) {
    EXPECT_EQ(sorted(list_matching_entries("*.MOD")), sorted({"song.mod", "SONG.MOD", "dir.mod", LONG_NAME}));
    EXPECT_EQ(sorted(list_matching_entries("sub/*.mod")), sorted({"B.MOD", "inner.mod"}));

    std::vector<std::string> everything = {".", ".."};
    for (const auto& e : fs::directory_iterator(".")) everything.push_back(e.path().filename().string());
    EXPECT_EQ(sorted(list_matching_entries("*.*")), sorted(everything));
    EXPECT_EQ(sorted(list_matching_entries(scratch.path + "/*.*")), sorted(everything));

    // No cap: every one of 310 names.
    std::vector<std::string> many = list_matching_entries("many/*.MOD");
    EXPECT_EQ(int(many.size()), MANY_FILES);
    for (const std::string& n : many) EXPECT_TRUE(fs::exists("many/" + n)) << n;

    EXPECT_TRUE(list_matching_entries("nosuch/*.MOD").empty());
    EXPECT_TRUE(list_matching_entries("").empty());
    EXPECT_TRUE(list_matching_entries("*.XYZ").empty());
}

TEST_F(FileSelectorTest, DialogShowsTheSortedListFieldsAndButtons) {
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.entries, mod_rows());
    EXPECT_EQ(g_ui.listbox.x1, AT.list.x1);
    // Whole rows only: the text area is a number of rows tall.
    EXPECT_EQ((g_ui.listbox.y2 - g_ui.listbox.y1 - 2) % list_row_pitch(SMALL_FONT, 4), 0);
    EXPECT_EQ(screen_pixel(AT.window.x1, 200), WHITE);  // window frame
    EXPECT_EQ(screen_pixel(AT.window.x1 + 11, 170), CYAN);
    EXPECT_EQ(screen_pixel(DONE_FACE_X, BUTTON_Y), LIGHTGRAY);
    EXPECT_EQ(screen_pixel(CANCEL_FACE_X, BUTTON_Y), LIGHTGRAY);
    dump_png("fileselect_dialog");
    init_windows();

    fresh_toolkit();
    EXPECT_TRUE(runs_until_waiting([&] { select_file("many/*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.count, MANY_FILES + 1) << "every file and the way up";
    EXPECT_EQ(g_ui.listbox.entries, sorted(g_ui.listbox.entries));
    dump_png("fileselect_many");
}

TEST_F(FileSelectorTest, DoneWithNothingPickedReturnsTheFirstSortedFile) {
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), mod_files().front());

    fresh_toolkit();
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run(scratch.path + "/sub/*.MOD"), scratch.path + "/sub/B.MOD");
}

// With nothing to choose, Done leaves the dialog open; Cancel ends it.
TEST_F(FileSelectorTest, DoneWithAnEmptyListChoosesNothing) {
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.XYZ", TITLE); }));
    EXPECT_EQ(window_depth(), 1);
    init_windows();

    fresh_toolkit();
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    script_click_at(CANCEL_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.XYZ"), "");
}

TEST_F(FileSelectorTest, CancelReturnsNothing) {
    script_click_at(CANCEL_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), "");
}

// One click on a name picks it and shows it in FILENAME, Done chooses it
// (two clicks in all); a double click chooses at once; a long name comes
// back whole.
TEST_F(FileSelectorTest, OneClickPicksAndDoneOrADoubleClickChooses) {
    for (const std::string& name : {LONG_NAME, std::string("song.mod")}) {
        for (bool double_click : {false, true}) {
            SCOPED_TRACE(name + (double_click ? " double click" : " click, Done"));
            fresh_toolkit();
            script_click_at(LIST_X, list_row_y(row_of(name)), BUTTON_LEFT);
            if (double_click)
                script_click_at(LIST_X, list_row_y(row_of(name)), BUTTON_LEFT);
            else
                script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
            EXPECT_EQ(run(scratch.path + "/*.MOD"), scratch.path + "/" + name);
        }
    }
    // The name picked is in FILENAME before Done: the same pixels as a
    // field made with that text.
    fresh_toolkit();
    script_click_at(LIST_X, list_row_y(row_of("song.mod")), BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.selected, row_of("song.mod"));
    auto field_pixels = [] {
        std::vector<int> px;
        for (int y = AT.name_field_y; y <= AT.name_field_y + 12; ++y)
            for (int x = AT.name_field_x; x <= AT.name_field_x + 124; ++x) px.push_back(screen_pixel(x, y));
        return px;
    };
    const std::vector<int> shown = field_pixels();
    TextField expected{};
    create_text_field(expected, AT.name_field_x, AT.name_field_y, SMALL_FONT, 4, WHITE, AT.field_width, "song.mod");
    draw_text_field(expected);
    EXPECT_EQ(shown, field_pixels());
}

// A click on a folder opens it; ".." goes back up; the list then shows the
// folder's own entries and Done returns a path in it.
TEST_F(FileSelectorTest, AClickOpensAFolderAndDotDotGoesBack) {
    script_click_at(LIST_X, list_row_y(row_of("sub/")), BUTTON_LEFT);
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), "sub/B.MOD");

    fresh_toolkit();
    script_click_at(LIST_X, list_row_y(row_of("sub/")), BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.entries, (std::vector<std::string>{"..", "B.MOD", "inner.mod"}));
    init_windows();

    fresh_toolkit();
    script_click_at(LIST_X, list_row_y(row_of("sub/")), BUTTON_LEFT);
    script_click_at(LIST_X, list_row_y(0), BUTTON_LEFT);  // ".."
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.entries, mod_rows());
    init_windows();

    struct UpCase {
        const char* folder;
        const char* up;
    } ups[] = {{".", ".."}, {"sub", "."}, {"/a/b", "/a"}, {"/a", "/"}, {"/", "/"}, {"..", "../.."}, {"a/..", "a/../.."}};
    for (const UpCase& u : ups) EXPECT_EQ(folder_after(u.folder, ".."), u.up) << u.folder;
    EXPECT_EQ(folder_after(".", "sub"), "sub");
    EXPECT_EQ(folder_after("/", "sub"), "/sub");
}

// Names are drawn whole in ASCII: a Latin letter with a mark as its plain
// letter, anything else as '?', never a blank; the path keeps the bytes.
TEST_F(FileSelectorTest, NamesInUtf8AreShownWithTheNearestLetter) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"caf\xc3\xa9.mod", "cafe.mod"}, {"\xc3\x84rger.mod", "Arger.mod"}, {"\xc5\x81\xc3\xb3" "d\xc5\xba", "Lodz"},
                 {"\xe6\x97\xa5.mod", "?.mod"}, {"bad\xff.mod", "bad?.mod"}, {"plain.mod", "plain.mod"}};
    for (const auto& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.shown;

    fs::create_directory("utf");
    touch("utf/caf\xc3\xa9.mod");
    script_click_at(LIST_X, list_row_y(1), BUTTON_LEFT);
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("utf/*.MOD"), "utf/caf\xc3\xa9.mod");

    // FILENAME holds the name as it is on disk: edited, it keeps the é (and
    // the folder shown).
    fresh_toolkit();
    script_click_at(LIST_X, list_row_y(1), BUTTON_LEFT);
    script_click_at(NAME_FIELD_CLICK_X, NAME_FIELD_CLICK_Y, BUTTON_LEFT);
    script_extended(SCAN_END);
    for (int i = 0; i < 4; ++i) script_key(KEY_BACKSPACE);
    script_text("2.mod");
    script_key(KEY_ENTER);
    script_wait(SLACK_POLLS);
    EXPECT_EQ(run("utf/*.MOD"), "utf/caf\xc3\xa9" "2.mod");
}

TEST_F(FileSelectorTest, RightPressOnTheListChoosesNothing) {
    script_click_at(LIST_X, list_row_y(2), BUTTON_RIGHT);
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), mod_files().front());
}

// A typed name is in the folder shown; a path from the root is kept.
TEST_F(FileSelectorTest, TypedNameIsInTheFolderShown) {
    const struct {
        const char* mask;
        std::string typed, expected;
    } cases[] = {
        {"sub/*.MOD", "new.mod", "sub/new.mod"},
        {"*.MOD", "new.mod", "new.mod"},
        {"sub/*.MOD", scratch.path + "/x.mod", scratch.path + "/x.mod"},
        {"many/*.MOD", "../sub/y.mod", "many/../sub/y.mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fresh_toolkit();
        script_click_at(NAME_FIELD_CLICK_X, NAME_FIELD_CLICK_Y, BUTTON_LEFT);
        script_text(c.typed);
        script_key(KEY_ENTER);
        script_wait(SLACK_POLLS);
        EXPECT_EQ(run(c.mask), c.expected);
    }
}

// Keys work as in every dialog: typing goes into the name field at once,
// Enter there chooses the name, Esc cancels, and Enter away from the field
// is Done.
TEST_F(FileSelectorTest, KeysChooseOrCancelWithoutAClickOnTheField) {
    struct KeyCase {
        const char* what;
        bool click_list_first;  // a press on the list ends the typing first
        const char* typed;
        uint8_t last_key;
        std::string expected;
    };
    const KeyCase cases[] = {
        {"typed at once, Enter", false, "new.mod", KEY_ENTER, "new.mod"},
        {"Esc at once", false, "", KEY_ESCAPE, ""},
        {"typed, then Esc", false, "new.mod", KEY_ESCAPE, ""},
        {"Esc after the list", true, "", KEY_ESCAPE, ""},
        {"Enter after the list is Done", true, "", KEY_ENTER, mod_files().front()},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        if (c.click_list_first) {
            script_click_at(LIST_X, list_row_y(0), BUTTON_RIGHT);
            script_wait(SLACK_POLLS);
        }
        script_text(c.typed);
        script_key(c.last_key);
        script_wait(SLACK_POLLS);
        EXPECT_EQ(run("*.MOD"), c.expected);
    }
}

// Once a name is typed, a press away from the field chooses it, as the
// field always has; only Cancel throws it away.
TEST_F(FileSelectorTest, TypedNameIsChosenByAPressButCancel) {
    script_text("new.mod");
    script_wait(SLACK_POLLS + POLLS_PER_KEY * 7);
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), "new.mod");

    fresh_toolkit();
    script_text("new.mod");
    script_wait(SLACK_POLLS + POLLS_PER_KEY * 7);
    script_click_at(CANCEL_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), "");
}

// The same once the field was clicked: Cancel throws the typed name away,
// and a field left empty hands its key or press on to the dialog.
TEST_F(FileSelectorTest, AClickedNameFieldEndsAsTheOpenOneDoes) {
    struct Case {
        const char* what;
        const char* typed;
        bool then_cancel;  // else Enter
        std::string expected;
    };
    const Case cases[] = {
        {"typed, Cancel", "new.mod", true, ""},
        {"typed, Enter", "new.mod", false, "new.mod"},
        {"nothing typed, Enter is Done", "", false, mod_files().front()},
        {"nothing typed, the press on Cancel acts", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        script_click_at(LIST_X, list_row_y(0), BUTTON_RIGHT);  // ends the typing the dialog opened with
        script_wait(SLACK_POLLS);
        script_click_at(NAME_FIELD_CLICK_X, NAME_FIELD_CLICK_Y, BUTTON_LEFT);
        script_text(c.typed);
        script_wait(SLACK_POLLS + POLLS_PER_KEY * 7);
        if (c.then_cancel)
            script_click_at(CANCEL_X, BUTTON_Y, BUTTON_LEFT);
        else
            script_key(KEY_ENTER);
        script_wait(SLACK_POLLS);
        EXPECT_EQ(run("*.MOD"), c.expected);
    }
    fresh_toolkit();
    script_key(KEY_ENTER);  // at once, into the empty field
    script_wait(SLACK_POLLS);
    EXPECT_EQ(run("*.MOD"), mod_files().front()) << "Enter in the empty field at once is Done";
}

TEST_F(FileSelectorTest, TypedMaskInAnotherDirectoryListsThatDirectory) {
    type_new_mask("*.MOD", "sub/*.MOD");
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), "sub/B.MOD");

    fresh_toolkit();
    type_new_mask("*.MOD", "sub/*.*");
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.entries, (std::vector<std::string>{"..", "B.MOD", "inner.mod", "skip.sam"}));
    EXPECT_EQ(fs::current_path().string(), scratch.path);
    dump_png("fileselect_sub");
}

// A folder typed without a pattern keeps the one shown: the folder's
// modules are listed, not an empty list.
TEST_F(FileSelectorTest, TypedFolderKeepsThePattern) {
    for (const std::string& typed : {std::string("sub"), std::string("sub/"), scratch.path + "/sub"}) {
        SCOPED_TRACE(typed);
        fresh_toolkit();
        type_new_mask("*.MOD", typed);
        script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
        std::string ended;
        EXPECT_EQ(select_file("*.MOD", TITLE, &ended), (typed[0] == '/' ? typed : std::string("sub")) + "/B.MOD");
        EXPECT_EQ(file_name_of(ended), "*.MOD");
        EXPECT_EQ(fs::current_path().string(), scratch.path);
    }
}

TEST_F(FileSelectorTest, BadDirectoryShowsTheCurrentOneAndKeepsTheList) {
    type_new_mask("*.MOD", "nosuch/*.MOD");
    EXPECT_TRUE(runs_until_waiting([&] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.entries, mod_rows());
    EXPECT_EQ(fs::current_path().string(), scratch.path);
    dump_png("fileselect_bad_directory");
    // The field shows the mask as it was: the same pixels as a field made
    // with that text.
    auto field_pixels = [] {
        std::vector<int> px;
        for (int y = DIR_FIELD_Y; y <= DIR_FIELD_Y + 12; ++y)
            for (int x = DIR_FIELD_X; x <= DIR_FIELD_X + 124; ++x) px.push_back(screen_pixel(x, y));
        return px;
    };
    std::vector<int> shown = field_pixels();
    TextField expected{};
    create_text_field(expected, DIR_FIELD_X, DIR_FIELD_Y, SMALL_FONT, 4, WHITE, AT.field_width, "*.MOD");
    draw_text_field(expected);
    EXPECT_EQ(shown, field_pixels());
    init_windows();

    // The mask stays as it was: Done still picks from the first list.
    fresh_toolkit();
    type_new_mask("*.MOD", "nosuch/*.MOD");
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("*.MOD"), mod_files().front());
}

// Saving: a click on a folder or ".." only opens it, whatever FILENAME
// holds (the offered name stays, marked); Enter or Done then write into
// the folder shown, a name typed after the click too.
TEST_F(FileSelectorTest, AFolderClickOnlyOpensAndTheNameGoesIntoTheFolderShown) {
    const struct {
        const char* what;
        std::vector<int> rows;  // clicked one after another
        std::string typed;      // then typed ("" none)
        bool enter;             // then Enter, else Cancel
        std::string expected, ended_folder;
    } cases[] = {
        {"a folder, Cancel", {row_of("sub/")}, "", false, "", "sub"},
        {"a folder and up, Cancel", {row_of("sub/"), 0}, "", false, "", "."},
        {"a folder, Enter", {row_of("sub/")}, "", true, "sub/song.mod", "sub"},
        {"a folder, a name, Enter", {row_of("sub/")}, "new2", true, "sub/new2", "sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        for (int row : c.rows) {
            script_click_at(LIST_X, list_row_y(row), BUTTON_LEFT);
            script_wait(SLACK_POLLS * 30);  // slower than a double click
        }
        script_text(c.typed);
        script_wait(SLACK_POLLS + POLLS_PER_KEY * int(c.typed.size()));
        if (c.enter)
            script_key(KEY_ENTER);
        else
            script_click_at(CANCEL_X, BUTTON_Y, BUTTON_LEFT);
        script_wait(SLACK_POLLS);
        std::string ended;
        EXPECT_EQ(select_file_to_write("*.MOD", TITLE, "song.mod", &ended), c.expected);
        EXPECT_EQ(mask_directory_prefix(ended), c.ended_folder + "/");
        EXPECT_EQ(window_depth(), 0);
    }
    // A double click on a folder opens it; its second click picks nothing
    // in the folder it opened.
    fresh_toolkit();
    script_click_at(LIST_X, list_row_y(row_of("sub/")), BUTTON_LEFT);
    script_click_at(LIST_X, list_row_y(row_of("sub/")), BUTTON_LEFT);
    script_key(KEY_ENTER);
    script_wait(SLACK_POLLS);
    EXPECT_EQ(select_file_to_write("*.MOD", TITLE, "song.mod"), "sub/song.mod");
}

// The program's own files are never listed; a recovery module is, where a
// file is read, and is refused where one is written, as the others are.
TEST_F(FileSelectorTest, OwnFilesAreNeverListedAndRefusedAsTargets) {
    const std::string recovery = "recovery-2026-01-02-030405.mod";
    for (const std::string& f : {std::string("DAVADEZ.CFG"), std::string("davadez.cfg"), std::string("TRACK1.$$$"),
                                 std::string("autosave-4242.mod"), recovery, std::string("recovery-notes.mod")})
        touch(f);
    const auto names = [](HiddenName rule) {
        std::vector<std::string> out;
        for (const FileEntry& e : list_folder_entries("*.*", rule))
            if (!e.folder) out.push_back(e.name);
        return out;
    };
    const std::vector<std::string> reading = names(hidden_when_reading), writing = names(hidden_when_writing);
    for (const char* own : {"DAVADEZ.CFG", "davadez.cfg", "TRACK1.$$$", "autosave-4242.mod"}) {
        EXPECT_EQ(std::count(reading.begin(), reading.end(), own), 0) << own;
        EXPECT_EQ(std::count(writing.begin(), writing.end(), own), 0) << own;
    }
    EXPECT_EQ(std::count(reading.begin(), reading.end(), recovery), 1) << "Load brings a recovery module back";
    EXPECT_EQ(std::count(writing.begin(), writing.end(), recovery), 0);
    EXPECT_EQ(std::count(writing.begin(), writing.end(), "recovery-notes.mod"), 1) << "a name of the user's own";
    EXPECT_EQ(names(nullptr).size(), reading.size() + 4);

    const struct {
        std::string path;
        const char* why;
    } targets[] = {
        {"DAVADEZ.CFG", OWN_SETTINGS_FILE_MESSAGE},
        {"sub/Davadez.Cfg", OWN_SETTINGS_FILE_MESSAGE},
        {"sub/TRACK3.$$$", OWN_SWAP_FILE_MESSAGE},
        {"autosave-17.mod", OWN_AUTOSAVE_FILE_MESSAGE},
        {"sub/" + recovery, OWN_RECOVERY_FILE_MESSAGE},
        {"recovery-notes.mod", ""},
        {"autosave.mod", ""},
        {"davadez.cfg.mod", ""},
    };
    for (const auto& t : targets) EXPECT_EQ(unwritable_target_reason(t.path), t.why) << t.path;
    EXPECT_EQ(std::string(OWN_SETTINGS_FILE_MESSAGE), "That is DavaDez's own settings file");
}

// The list: PgUp/PgDn, Home/End and the arrows move the selection (from
// FILENAME the arrows and pages go to the list), the wheel scrolls, a
// letter jumps to the next name with it, Enter chooses a file.
TEST_F(FileSelectorTest, KeysWheelAndTypeAheadMoveThroughTheList) {
    const int v = [] {
        fresh_toolkit();
        EXPECT_TRUE(runs_until_waiting([] { select_file("many/*.MOD", TITLE); }));
        const int rows = list_selectable(g_ui.listbox);
        init_windows();
        return rows;
    }();
    ASSERT_GT(v, 2);
    auto name = [](int i) {
        char n[32];
        std::snprintf(n, sizeof n, "many/f%03d.mod", i);
        return std::string(n);
    };
    const struct {
        const char* what;
        std::vector<uint8_t> scans;  // extended keys, typed in FILENAME first
        std::string letters;         // then typed in the list
        std::string expected;        // Enter
    } cases[] = {
        // ".." first; the first file is the one selected as the list opens.
        {"Down from FILENAME", {SCAN_DOWN}, "", name(1)},
        {"Down twice", {SCAN_DOWN, SCAN_DOWN}, "", name(2)},
        {"Page Down", {SCAN_PGDN}, "", name(v - 1)},
        {"Page Down, Up", {SCAN_PGDN, SCAN_UP}, "", name(v - 2)},
        {"End", {SCAN_DOWN, SCAN_END}, "", name(MANY_FILES - 1)},
        {"End, Page Up", {SCAN_DOWN, SCAN_END, SCAN_PGUP}, "", name(MANY_FILES - 1 - (v - 1))},
        {"End, Home, Down", {SCAN_DOWN, SCAN_END, SCAN_HOME, SCAN_DOWN}, "", name(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        for (uint8_t scan : c.scans) {
            script_extended(scan);
            script_wait(POLLS_PER_KEY);
        }
        script_text(c.letters);
        script_key(KEY_ENTER);
        script_wait(SLACK_POLLS);
        EXPECT_EQ(run("many/*.MOD"), c.expected);
    }

    // Type-ahead, after a click on a file: the next name with the letter,
    // folders too, round to the first (SONG.MOD, song.mod, sub/, SONG.MOD).
    const struct {
        const char* letters;
        std::string expected;
    } ahead[] = {{"a", LONG_NAME}, {"s", "song.mod"}, {"sss", "SONG.MOD"}, {"S", "song.mod"}, {"z", "SONG.MOD"}};
    for (const auto& a : ahead) {
        SCOPED_TRACE(a.letters);
        fresh_toolkit();
        script_click_at(LIST_X, list_row_y(row_of("SONG.MOD")), BUTTON_LEFT);
        script_text(a.letters);
        script_key(KEY_ENTER);
        script_wait(SLACK_POLLS);
        EXPECT_EQ(run("*.MOD"), a.expected);
    }

    // The wheel: three rows a step, never past either end.
    for (const auto& [steps, top] : {std::pair{2, 6}, std::pair{1000, MANY_FILES + 1 - v}, std::pair{-3, 0}}) {
        fresh_toolkit();
        script_wait(SLACK_POLLS);
        script_wheel(steps);
        script_wait(SLACK_POLLS);
        EXPECT_TRUE(runs_until_waiting([] { select_file("many/*.MOD", TITLE); }));
        EXPECT_EQ(g_ui.listbox.top, top) << steps;
        init_windows();
    }
}

// Every folder change shows the new list from its top, even when its
// first file lies below the rows shown.
TEST_F(FileSelectorTest, EveryFolderChangeShowsTheListFromTheTop) {
    fs::create_directory("deep");
    for (int i = 0; i < 30; ++i) fs::create_directory("deep/d" + std::to_string(100 + i));
    touch("deep/z.mod");
    script_wait(SLACK_POLLS);
    script_wheel(100);
    script_wait(SLACK_POLLS);
    type_new_mask("*.MOD", "deep");
    EXPECT_TRUE(runs_until_waiting([] { select_file("*.MOD", TITLE); }));
    EXPECT_EQ(g_ui.listbox.top, 0);
    EXPECT_EQ(g_ui.listbox.entries.back(), "z.mod");
    init_windows();

    // Done with nothing picked still takes that first file.
    fresh_toolkit();
    script_click_at(DONE_X, BUTTON_Y, BUTTON_LEFT);
    EXPECT_EQ(run("deep/*.MOD"), "deep/z.mod");
}

// What the dialog draws: DIRECTORY shows the end of a long path after
// "...", every field lies inside the window with a margin, and the list's
// rows are whole, each row's letters clear of the next row's.
TEST_F(FileSelectorTest, LongPathsShowTheirEndAndRowsAreWholeAndApart) {
    std::string deep = "a_rather_long_folder_name/and_another_long_one";
    fs::create_directories(deep);
    for (const char* n : {"Mdgjpqy(1).mod", "|bracket[s].mod", "QUIET_.mod"}) touch(deep + "/" + n);
    for (int i = 0; i < 40; ++i) touch(deep + "/more" + std::to_string(i) + "_gy.mod");
    text_log_start();
    EXPECT_TRUE(runs_until_waiting([&] { select_file(scratch.path + "/" + deep + "/*.MOD", TITLE); }));
    text_log_stop();
    std::string field_text;
    std::vector<LoggedBox> rows;
    const ListBox& l = g_ui.listbox;
    for (const LoggedText& t : g_text_log.texts) {
        if (t.field_content && t.ink.y1 < AT.dir_field_y + 14) field_text += t.text;
        if (t.list_row && t.has_ink) rows.push_back(t.ink);
    }
    ASSERT_GT(field_text.size(), 10u);
    EXPECT_EQ(field_text.substr(0, 3), "...") << field_text;
    EXPECT_EQ(field_text.substr(field_text.size() - 10), "_one/*.MOD") << field_text;
    for (const LoggedField& f : g_text_log.fields) {
        EXPECT_GE(f.frame.x1, AT.window.x1 + 2);
        EXPECT_LE(f.frame.x2, AT.window.x2 - 2);
        EXPECT_LE(f.frame.y2, AT.window.y2 - 2);
    }
    const int pitch = list_row_pitch(SMALL_FONT, 4);
    ASSERT_EQ(int(rows.size()), list_selectable(l));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(rows[i].y1, l.y1 + 1 + int(i) * pitch) << "inside its row";
        EXPECT_LE(rows[i].y2, l.y1 + (int(i) + 1) * pitch) << "one blank pixel row before the next";
        EXPECT_LE(rows[i].y2, l.y2 - 1) << "whole";
    }
    init_windows();
}

}  // namespace
