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

}  // namespace
