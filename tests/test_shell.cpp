// The whole editor driven through the scripted back end: start-up screen,
// menus into commands, Quit, hot keys and the fixed screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "app/commands.h"
#include "app/editor.h"
#include "platform/memory_info.h"
#include "app/screens.h"
#include "config/config.h"
#include "editing/hilight.h"
#include "notation/palette.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "notation/staff_geometry.h"
#include "support/editor_test_support.h"
#include "support/notation_test_support.h"
#include "support/score_test_support.h"
#include "support/screen_test_support.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "platform/platform.h"
#include "playback/player.h"
#include "backends/script.h"
#include "ui/windows.h"

namespace {

using editor_test::item_y;
using editor_test::title_x;

using screen_test::at;
using screen_test::Screen;
Screen grab() { return screen_test::snapshot(); }

// The confirm box for Quit: its buttons lie in the right half of a box
// sized to the question (face 2, size 5; half-width at least 35).
constexpr const char* QUIT_QUESTION = "ARE YOU SURE YOU WANT TO QUIT?";
constexpr int BOX_CX = 319, CONFIRM_BUTTON_Y = 259;
int confirm_half() {
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    int half = std::max(text_width(QUIT_QUESTION) / 2 + BOX_TEXT_MARGIN, 35);
    set_text_style(saved.font, saved.direction, saved.size);
    return half;
}
int yes_x() { return BOX_CX + confirm_half() / 4; }
int no_x() { return BOX_CX + (confirm_half() / 2 + 2 + confirm_half() - 5) / 2; }

bool under_title(int x, int y) {
    return x >= TITLE_X && x < TITLE_X + TITLE_W && y >= TITLE_Y && y < TITLE_Y + TITLE_H;
}

// The two columns that close each grand staff (x 1 and x 638 from its top
// line to its bottom line).
bool on_end_line(int x, int y) {
    for (int t = 1; t <= TRACK_COUNT; ++t)
        if ((x == 1 || x == 638) && y >= staff_top(t) && y <= staff_top(t) + 10 * 8) return true;
    return false;
}

// The empty sheet at (x, y): four grand staves of ten lines 8 apart with a
// gap for middle C, from x 1 to 638, closed by a vertical line at each end.
int empty_sheet_colour(int x, int y) {
    if (on_end_line(x, y)) return BLACK;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int top = staff_top(t);
        const bool line_row = y >= top && y <= top + 10 * 8 && (y - top) % 8 == 0 && y != top + 5 * 8;
        if (line_row && x >= 1 && x <= 638) return BLACK;
    }
    return WHITE;
}

class Shell : public editor_test::EditorScenario {};

TEST_F(Shell, StartUpScreenShowsSheetMenuBarAndTitle) {
    // Nothing scripted: the title picture waits, and the script running dry
    // ends the scenario there.
    EXPECT_THROW(start_up(*ed), ScriptEnded);
    Screen s = grab();

    // Menu bar: cyan band with a white outline over y 0..20.
    EXPECT_EQ(at(s, 0, 0), WHITE);
    EXPECT_EQ(at(s, 639, 20), WHITE);
    EXPECT_EQ(at(s, 320, 2), CYAN);
    // The sheet between the bar and the palette: white paper with exactly
    // the 40 staff lines, except under the picture. (The end lines have a
    // test of their own.)
    for (int y = SHEET_AREA.y1; y < PALETTE_AREA.y1 - 1; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (!under_title(x, y) && !on_end_line(x, y)) {
                ASSERT_EQ(at(s, x, y), empty_sheet_colour(x, y)) << x << "," << y;
            }

    // The title picture sits at (140, 130) exactly as the data file holds it.
    std::vector<uint8_t> picture = file_bytes(data_file_path(TITLE_PICTURE_FILE));
    ASSERT_EQ(picture.size(), image_size(0, 0, TITLE_W - 1, TITLE_H - 1));
    std::vector<uint8_t> shown(picture.size());
    get_image(TITLE_X, TITLE_Y, TITLE_X + TITLE_W - 1, TITLE_Y + TITLE_H - 1, shown.data());
    EXPECT_EQ(shown, picture);
}

// The empty staves are the staff primitive's: each grand staff is closed by
// a vertical line at x 1 and x 638, as a track shows after a redraw.
// Disabled until start-up draws its staves with draw_staff.
TEST_F(Shell, StartUpStavesHaveTheirEndLines) {
    EXPECT_THROW(start_up(*ed), ScriptEnded);
    Screen s = grab();
    for (int y = SHEET_AREA.y1; y < PALETTE_AREA.y1 - 1; ++y)
        for (int x : {1, 638})
            if (on_end_line(x, y)) {
                EXPECT_EQ(at(s, x, y), BLACK) << x << "," << y;
            }
}

TEST_F(Shell, TitlePictureLeavesOnKeyOrClickAndRestoresTheSheet) {
    EXPECT_THROW(start_up(*ed), ScriptEnded);
    const Screen with_title = grab();
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "by key" : "by click");
        reset_toolkit();
        script_reset();
        if (by_key)
            script_key('q');
        else
            script_click(5, 300, BUTTON_RIGHT);
        start_up(*ed);
        Screen s = grab();
        // Under the picture, every pixel is the sheet again; elsewhere the
        // screen is as it was while the picture showed.
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                ASSERT_EQ(at(s, x, y), under_title(x, y) ? empty_sheet_colour(x, y) : at(with_title, x, y))
                    << x << "," << y;
        // The picture takes neither the key nor the press: they are still there.
        if (by_key) {
            EXPECT_TRUE(key_waiting());
            EXPECT_EQ(read_key(), 'q');
        }
    }
}

TEST_F(Shell, QuitAnsweredYesEndsWithConfigAndExitText) {
    start();
    choose(1, 8);
    script_wait(5);
    script_click(yes_x(), CONFIRM_BUTTON_Y, BUTTON_LEFT);
    main_loop(*ed);
    EXPECT_TRUE(ed->quit_requested);

    testing::internal::CaptureStdout();
    shut_down(*ed);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::filesystem::file_size("DAVADEZ.CFG"), 1550u);
    EXPECT_NE(out.find("╔"), std::string::npos);
    EXPECT_NE(out.find("╝"), std::string::npos);
    // Swap files are gone after the run.
    for (auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().string().find(".$$$"), std::string::npos) << e.path();
}

TEST_F(Shell, QuitLeavesOthersFilesAndLinkTargetsAlone) {
    write_file("X.$$$", "another user's");
    write_file("outside.txt", "outside");
    std::filesystem::create_symlink("outside.txt", "TEMPSAMP.$$$");
    start();
    choose(1, 8);
    script_wait(5);
    script_click(yes_x(), CONFIRM_BUTTON_Y, BUTTON_LEFT);
    main_loop(*ed);
    testing::internal::CaptureStdout();
    shut_down(*ed);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file_bytes("X.$$$").size(), 14u);
    EXPECT_EQ(file_bytes("outside.txt").size(), 7u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("TEMPSAMP.$$$")));
    EXPECT_EQ(std::filesystem::file_size("DAVADEZ.CFG"), 1550u);
}

TEST_F(Shell, QuitAnsweredNoKeepsRunningAndRestoresTheScreen) {
    start();
    Screen before = grab();
    choose(1, 8);
    script_wait(5);
    script_click(no_x(), CONFIRM_BUTTON_Y, BUTTON_LEFT);
    script_wait(5);
    run_until_dry();
    EXPECT_FALSE(ed->quit_requested);
    EXPECT_EQ(grab(), before);
}

TEST_F(Shell, ClosingTheWindowAsksTheQuitQuestion) {
    start();
    script_close();
    script_wait(5);
    script_click(yes_x(), CONFIRM_BUTTON_Y, BUTTON_LEFT);
    main_loop(*ed);
    EXPECT_TRUE(ed->quit_requested);
}

TEST_F(Shell, WholeRunEndsWithExitCodeZero) {
    script_key(' ');
    choose(1, 8);
    script_wait(5);
    script_click(yes_x(), CONFIRM_BUTTON_Y, BUTTON_LEFT);
    testing::internal::CaptureStdout();
    int code = run_editor();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::filesystem::file_size("DAVADEZ.CFG"), 1550u);
    EXPECT_NE(out.find("Questions, suggestions and ideas for improvement"), std::string::npos);
}

TEST_F(Shell, PullDownLeftWithoutChoiceRunsNothing) {
    // A plain click on the far right of the bar opens the last title's
    // pull-down and leaves it open; a click on the sheet, or Esc, closes it
    // with no item: nothing runs, no note lands, nothing stays drawn.
    for (bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Esc" : "click on the sheet");
        start();
        Screen before = grab();
        script_move(630, 10);
        script_press(BUTTON_LEFT);
        script_wait(10);
        script_release(BUTTON_LEFT);
        script_wait(5);
        if (by_escape) {
            script_key(KEY_ESCAPE);
        } else {
            script_click(300, 70, BUTTON_LEFT);
        }
        script_wait(5);
        run_until_dry();
        EXPECT_EQ(grab(), before);
        EXPECT_FALSE(ed->quit_requested);
        EXPECT_EQ(window_depth(), 0);
        track_records(ed->score, 1);
        EXPECT_EQ(ed->score.next_index[1], 1) << "the closing click placed no note";
    }
}

TEST_F(Shell, AboutShowsTheTitleAndRestoresTheScreenExactly) {
    start();
    // Put something under the picture's place first so the restore is tested
    // on more than white paper.
    set_colour(LIGHTRED);
    line(150, 140, 480, 290);
    Screen before = grab();
    choose(1, 7);
    script_wait(5);
    script_click(20, 300, BUTTON_LEFT);
    script_wait(5);
    run_until_dry();
    EXPECT_EQ(grab(), before);
}

TEST_F(Shell, HotKeysScreenIgnoresOtherClicksAndClosesOnDone) {
    start();
    Screen before = grab();
    choose(1, 6);
    script_wait(10);
    EXPECT_THROW(main_loop(*ed), ScriptEnded);
    EXPECT_EQ(window_depth(), 1);
    const HotKeysLayout h = hot_keys_layout();
    EXPECT_EQ(screen_pixel(h.window.x1 + 10, h.window.y1 + 10), BLUE);

    // Again, now with clicks that must not close it before DONE does. Had
    // one of them closed the screen, the later ones would land on the staves
    // and mark the score modified.
    init_windows();
    buttons_clear();
    script_reset();
    start();
    choose(1, 6);
    script_wait(10);
    script_click(300, 300, BUTTON_RIGHT);  // right button: ignored
    script_wait(5);
    script_click(100, 100, BUTTON_LEFT);   // outside DONE: ignored
    script_wait(5);
    script_click((h.done.x1 + h.done.x2) / 2, (h.done.y1 + h.done.y2) / 2, BUTTON_LEFT);  // DONE
    script_wait(10);
    run_until_dry();
    EXPECT_EQ(window_depth(), 0);
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(grab(), before);
}

TEST_F(Shell, DisplayMemoryShowsTheFreeBlockWithUnits) {
    start();
    set_free_memory_override(123456789);
    choose(1, 9);
    script_wait(5);
    EXPECT_THROW(main_loop(*ed), ScriptEnded);
    Screen shown = grab();

    // The same box drawn directly with the figure and its unit looks the same.
    close_window();
    buttons_clear();
    script_reset();
    EXPECT_THROW(message_box("117.7 MB free"), ScriptEnded);
    EXPECT_EQ(grab(), shown);

    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes free"},          {1023, "1023 bytes free"},      {1024, "1.0 KB free"},
                 {1536, "1.5 KB free"},        {24051816857ull, "22.4 GB free"}, {123456789, "117.7 MB free"},
                 {5ull << 40, "5.0 TB free"},  {5ull << 50, "5120.0 TB free"}};
    for (const auto& c : cases) EXPECT_EQ(memory_text(c.bytes), c.text) << c.bytes;
}

// The Hot Keys screen names every key of the command table beside its
// command, and the pull-downs show the same keys at the right of the items.
TEST_F(Shell, HotKeysScreenAndMenusShowEveryKey) {
    start();  // defines the menus
    const std::vector<HotKeyLine> lines = hot_key_lines();
    const auto names_key = [](const std::string& keys, const std::string& key) {
        return (" " + keys + " ").find(" " + key + " ") != std::string::npos;
    };
    for (int i = 0; i < HOT_KEY_COUNT; ++i) {
        const HotKey& k = HOT_KEY_TABLE[i];
        std::string name = command_text(k.command);
        for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        bool listed = false;
        for (const HotKeyLine& l : lines) listed = listed || (l.name == name && names_key(l.keys, hot_key_name(k)));
        EXPECT_TRUE(listed) << name << " " << hot_key_name(k);
        EXPECT_TRUE(names_key(menu_item_keys_text(command_menu(k.command), command_item(k.command)), hot_key_name(k)))
            << name << " " << hot_key_name(k);
    }
    for (const char* extra : {"F11", "1..9", "Esc"}) {
        bool listed = false;
        for (const HotKeyLine& l : lines) listed = listed || l.keys.find(extra) != std::string::npos;
        EXPECT_TRUE(listed) << extra;
    }
}

struct HotKeyCase {
    uint8_t key;
    uint8_t second;  // for a key 0
    int16_t menu, item, sample;
};

TEST_F(Shell, HotKeysMapToCommandsInBothCases) {
    const HotKeyCase cases[] = {
        {'L', 0, 1, 1, 1},  {'l', 0, 1, 1, 1},  {'n', 0, 1, 2, 1},  {'S', 0, 1, 3, 1},  {'v', 0, 2, 1, 1},
        {'C', 0, 2, 2, 1},  {'p', 0, 2, 3, 1},  {'x', 0, 2, 4, 1},  {8, 0, 2, 4, 1},    {'a', 0, 4, 1, 1},
        {0, 59, 3, 1, 1},   {0, 60, 3, 2, 1},   {0, 61, 3, 3, 1},   {0, 62, 3, 4, 1},   {0, 63, 3, 5, 1},
        {0, 64, 4, 6, 1},   {0, 65, 3, 7, 1},   {0, 83, 2, 4, 1},   {0, 66, 3, 9, 1},   {0, 67, 0, 0, 1},   {'5', 0, 0, 0, 5},
        {'9', 0, 0, 0, 9},  {'0', 0, 0, 0, 1},  {'z', 0, 0, 0, 1},  {13, 0, 0, 0, 1},
        // The desktop's keys beside them.
        {KEY_CTRL_S, 0, 1, 3, 1}, {KEY_CTRL_O, 0, 1, 1, 1}, {KEY_CTRL_N, 0, 1, 2, 1}, {KEY_CTRL_Q, 0, 1, 8, 1},
        {KEY_CTRL_X, 0, 2, 1, 1}, {KEY_CTRL_C, 0, 2, 2, 1}, {KEY_CTRL_V, 0, 2, 3, 1}, {KEY_CTRL_E, 0, 1, 10, 1},
        {KEY_CTRL_A, 0, 0, 0, 1},
    };
    for (const HotKeyCase& c : cases) {
        script_reset();
        script_on_dry(ScriptDry::Idle);
        EditorState& e = *ed;
        e.choice.sample = 1;
        if (c.key == 0) script_key(c.second);
        uint8_t key = c.key;
        const Command got = map_hot_key(e, key);
        EXPECT_EQ(command_menu(got), c.menu) << int(c.key) << "/" << int(c.second);
        EXPECT_EQ(command_item(got), c.item) << int(c.key) << "/" << int(c.second);
        EXPECT_EQ(e.choice.sample, c.sample) << int(c.key);
    }
}

TEST_F(Shell, WaitForInputIgnoresKeysWhileAModulePlays) {
    script_on_dry(ScriptDry::Throw);
    script_wait(3);  // the wait has begun before the key comes
    script_key('L');
    script_wait(3);
    script_click(300, 300, BUTTON_LEFT);
    Press button;
    uint8_t key;
    int16_t result = -1;
    player_play(result, 0, 10000, 0, PLAYER_LOOP, "/usr/share/games/tecnoballz/musics/high-score.mod");
    ASSERT_EQ(result, PLAYER_OK);
    bool playing = true;
    wait_for_input(playing, button, key);
    player_stop();
    EXPECT_EQ(button, Press::left);
    EXPECT_EQ(key, NO_KEY);
    EXPECT_TRUE(playing);

    // Not playing: the key arrives, and keys typed before the wait began
    // are dropped.
    script_reset();
    script_key('x');
    script_wait(10);
    script_key('L');
    input_feed_key('q');
    bool idle = false;
    wait_for_input(idle, button, key);
    EXPECT_EQ(key, 'L');
    EXPECT_EQ(button, Press::none);

    // Right wins when both buttons are reported in one poll.
    script_reset();
    script_click(300, 300, BUTTON_LEFT);
    input_feed_button(BUTTON_RIGHT, true);
    input_feed_button(BUTTON_RIGHT, false);
    wait_for_input(idle, button, key);
    EXPECT_EQ(button, Press::right);
}

TEST_F(Shell, DigitKeySetsTheSampleAndRunsNoCommand) {
    start();
    Screen before = grab();
    script_wait(10);
    script_key('7');
    script_wait(3);
    run_until_dry();
    EXPECT_EQ(ed->choice.sample, 7);
    EXPECT_EQ(grab(), before);
    EXPECT_FALSE(ed->modified);
}

TEST_F(Shell, LeftClickOnAStaffPlacesANote) {
    start();
    Screen before = grab();
    script_wait(10);
    script_click(19, 52, BUTTON_LEFT);  // track 1, top line area, row 1
    script_wait(10);
    run_until_dry();
    EXPECT_TRUE(ed->modified);
    EXPECT_EQ(ed->score.track_length[1], 1);  // one 32nd note
    EXPECT_EQ(ed->score.track_length[2], 0);
    // The note is drawn on track 1's system and nowhere else.
    Screen after = grab();
    int changed_in_track1 = 0, changed_elsewhere = 0;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (at(before, x, y) != at(after, x, y)) ++(y >= 22 && y < 140 ? changed_in_track1 : changed_elsewhere);
    EXPECT_GT(changed_in_track1, 20);
    EXPECT_EQ(changed_elsewhere, 0);
}

// A click on a staff draws the note under the pointer, on the sheet shown,
// whatever the track holds: nothing, the whole rests a loaded module's
// empty track has, or notes all along.
TEST_F(Shell, ClickedNoteIsDrawnUnderThePointerOnEveryStaff) {
    enum class Holds { nothing, whole_rests, eighths };
    const struct {
        const char* what;
        Holds holds;
        int sheet;
    } fixtures[] = {
        {"empty track", Holds::nothing, 1},
        {"whole rests", Holds::whole_rests, 1},
        {"whole rests, sheet 2", Holds::whole_rests, 2},
        {"eighth notes all along", Holds::eighths, 1},
        {"eighth notes, sheet 2", Holds::eighths, 2},
    };
    const int xs[] = {12, 45, 140, 333, 507, 619};  // the first and last cells' outer edges among them
    constexpr int NEW_SAMPLE = 2, OLD_SAMPLE = 1;
    start();
    ed->choice.sample = NEW_SAMPLE;
    ed->score.sample_colour[NEW_SAMPLE] = RED;
    ed->score.sample_colour[OLD_SAMPLE] = BLUE;
    for (const auto& f : fixtures)
        for (int t = 1; t <= TRACK_COUNT; ++t)
            for (int x : xs) {
                SCOPED_TRACE(std::string(f.what) + ", track " + std::to_string(t) + ", x " + std::to_string(x));
                ScoreStore& score = ed->score;
                clear_all_tracks(score);
                first_sheet(score);
                for (int u = 0; u < 2 * SHEET_UNITS && f.holds != Holds::nothing;) {
                    const bool rests = f.holds == Holds::whole_rests;
                    const uint8_t code = rests ? REST_WHOLE : VALUE_EIGHTH;
                    insert_at_index(score, t, rests ? 0 : uint16_t(period_table[40]), code, OLD_SAMPLE, 0, TRACK_SLOTS);
                    u += value_units(code);
                }
                if (f.sheet == 2) next_sheet(score);
                const int y = staff_top(t) + 20;  // the A in the upper staff's top space but one
                script_click(x, y, BUTTON_LEFT);
                script_wait(10);
                run_until_dry();
                script_reset();
                ASSERT_EQ(score.current_sheet, f.sheet) << "the sheet shown stays";
                // The new note's head is the only red on its row, within the
                // cell under the pointer (a cell is 19 pixels, its column 7
                // from the left edge).
                int left = SCREEN_W, right = -1;
                for (int px = 0; px < SCREEN_W; ++px)
                    if (screen_pixel(px, y) == RED) {
                        left = std::min(left, px);
                        right = std::max(right, px);
                    }
                ASSERT_GE(right, 0) << "no head drawn";
                EXPECT_LT(right - left, CELL_WIDTH) << "one head";
                const int centre = (left + right) / 2;
                EXPECT_GE(centre, x - (CELL_WIDTH - CELL_X_SHIFT - 1));
                EXPECT_LE(centre, x + CELL_X_SHIFT);
            }
}

// Every right drag starts a new hilight: after a first one, a second drag
// leaves the hilight and the screen exactly as that drag alone does.
TEST_F(Shell, EveryRightDragStartsANewHilight) {
    const struct {
        const char* what;
        int x1, x2, y;  // the first drag
        int u1, u2, v;  // the second
    } cases[] = {
        {"same track, elsewhere", 40, 200, 80, 250, 400, 80},
        {"same track, overlapping", 40, 200, 80, 100, 300, 80},
        {"another track", 40, 200, 80, 60, 500, 280},
        {"a band, then a cursor", 40, 200, 80, 300, 300, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](bool first_drag) {
            ed = std::make_unique<EditorState>();
            reset_toolkit();
            script_reset();
            start();
            script_wait(10);
            if (first_drag) right_drag(c.x1, c.x2, c.y);
            right_drag(c.u1, c.u2, c.v);
            script_move(5, 30);  // the pointer off the staves for the picture
            script_wait(10);
            run_until_dry();
            return std::make_pair(g_hilight, grab());
        };
        const auto alone = run(false);
        const auto after_another = run(true);
        EXPECT_EQ(after_another.first.track, alone.first.track);
        EXPECT_EQ(after_another.first.left_x, alone.first.left_x);
        EXPECT_EQ(after_another.first.right_x, alone.first.right_x);
        EXPECT_TRUE(after_another.second == alone.second) << "no trace of the first band";
        EXPECT_NE(alone.first.track, 0);
        EXPECT_FALSE(ed->modified);
    }
}

// A note placed, a band dragged over it with the right button, Edit -> Copy
// and Edit -> Paste from the menu bar: the copy goes in before the note at
// the band's first cell, so the track holds two equal notes and shows them.
TEST_F(Shell, RightDragCopyAndPasteThroughTheMenusGivesTwoNotes) {
    start();
    script_wait(10);
    script_click(19, 52, BUTTON_LEFT);  // track 1, row 1: a 32nd note, E
    script_wait(20);
    right_drag(8, 40, 80);  // cells 1 and 2
    choose(2, 2);
    script_wait(5);
    choose(2, 3);
    script_wait(5);
    script_click(300, 80, BUTTON_RIGHT);  // drops the band
    script_wait(10);
    run_until_dry();

    EXPECT_EQ(window_depth(), 0) << "no message on the way";
    EXPECT_FALSE(hilight_active());
    EXPECT_EQ(clipboard_count(), 1);
    ScoreStore& score = ed->score;
    const TrackBuffer& records = track_records(score, 1);
    ASSERT_EQ(score.next_index[1], 3);
    const NoteRecord& first = records.slot(1);
    const NoteRecord& second = records.slot(2);
    EXPECT_EQ(first.period, uint16_t(period_table[53]));
    EXPECT_TRUE(notation_test::same_record(first, second));
    EXPECT_EQ(score.track_length[1], 2);

    // On screen: both notes, in the first two columns, and no band.
    const Screen shown = grab();
    const int head_y = 54, column1 = 19, column2 = 38;
    EXPECT_NE(at(shown, column1, head_y), WHITE);
    EXPECT_EQ(at(shown, column2, head_y), at(shown, column1, head_y));
    redraw_track(score, 1);
    EXPECT_EQ(grab(), shown) << "the system shows the track's records as they are";
}

// Copy of a band in which no record begins (inside one long note) or of a
// cursor empties the clipboard; a later Paste says so.
TEST_F(Shell, CopyOfNothingThroughTheMenusEmptiesTheClipboardAndPasteSaysSo) {
    const struct {
        const char* name;
        uint8_t value;
        int x1, x2;
        bool band;
    } cases[] = {
        {"band inside one half note", VALUE_HALF, 40, 150, true},
        {"cursor after a 32nd note", VALUE_32ND, 100, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ed = std::make_unique<EditorState>();
        reset_toolkit();
        script_reset();
        start();
        ed->choice.value = c.value;
        g_clipboard.entries[1] = NoteRecord{uint16_t(period_table[40]), VALUE_QUARTER, 1, 0};
        ASSERT_EQ(clipboard_count(), 1);
        script_wait(10);
        script_click(19, 52, BUTTON_LEFT);  // row 1
        script_wait(20);
        right_drag(c.x1, c.x2, 80);
        choose(2, 2);
        script_wait(5);
        choose(2, 3);
        EXPECT_TRUE(notation_test::shows_message(CLIPBOARD_EMPTY_MESSAGE, [&] { main_loop(*ed); }));
        EXPECT_EQ(clipboard_count(), 0);
        EXPECT_EQ(g_hilight.track, 1);
        EXPECT_EQ(g_hilight.right_x > g_hilight.left_x, c.band);
        track_records(ed->score, 1);
        EXPECT_EQ(ed->score.next_index[1], 2) << "nothing was pasted";
    }
}

// A title picture file of the right length whose header gives w x h.
std::string title_file_with_header(int w, int h) {
    std::string bytes(image_size(0, 0, TITLE_W - 1, TITLE_H - 1), '\0');
    bytes[0] = char((w - 1) & 0xFF);
    bytes[1] = char((w - 1) >> 8);
    bytes[2] = char((h - 1) & 0xFF);
    bytes[3] = char((h - 1) >> 8);
    return bytes;
}

TEST_F(Shell, ADamagedTitlePictureFileEndsWithTheRunTimeErrorLine) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"too short", "too short", "Runtime error 100 at read ZUZUVUZA.001\n"},
        {"header far too big", title_file_with_header(4000, 4000), "Runtime error 106 at read ZUZUVUZA.001\n"},
        {"header transposed", title_file_with_header(TITLE_H, TITLE_W), "Runtime error 106 at read ZUZUVUZA.001\n"},
        {"header too small", title_file_with_header(10, 10), "Runtime error 106 at read ZUZUVUZA.001\n"},
        {"one byte too many", title_file_with_header(TITLE_W, TITLE_H) + "x", "Runtime error 106 at read ZUZUVUZA.001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(TITLE_PICTURE_FILE, c.bytes);  // found before the installed one
        script_reset();
        graphics_reset_state();
        testing::internal::CaptureStderr();
        int code = -1;
        try {
            start_up(*ed);
        } catch (const ProgramExit& e) {
            code = e.code;
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

TEST(ExitText, TenFramedLinesOfSeventyNineCharacters) {
    const char* const* lines = exit_text_lines();
    auto code_points = [](const std::string& s) {
        std::vector<char32_t> out;
        for (size_t i = 0; i < s.size();) {
            unsigned char c = s[i];
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            out.push_back(cp);
            i += n;
        }
        return out;
    };
    for (int i = 0; i < EXIT_TEXT_LINES; ++i) {
        std::vector<char32_t> cps = code_points(lines[i]);
        ASSERT_EQ(cps.size(), 79u) << i;
        if (i == 0) {
            EXPECT_EQ(cps.front(), U'╔');
            EXPECT_EQ(cps.back(), U'╗');
        } else if (i == EXIT_TEXT_LINES - 1) {
            EXPECT_EQ(cps.front(), U'╚');
            EXPECT_EQ(cps.back(), U'╝');
        } else {
            EXPECT_EQ(cps.front(), U'║');
            EXPECT_EQ(cps.back(), U'║');
        }
        if (i == 0 || i == EXIT_TEXT_LINES - 1) {
            for (size_t k = 1; k + 1 < cps.size(); ++k) EXPECT_EQ(cps[k], U'═');
        }
    }
}

}  // namespace

namespace {

// The first start (no configuration file) says so in an ordinary
// information box: the confirm box's colours and OK, not the red alarm.
TEST_F(Shell, FirstStartNoticeIsAnInformationBox) {
    std::filesystem::remove(CONFIG_FILE_NAME);
    try {
        start_up(*ed);
    } catch (const ScriptEnded&) {
    }
    bool ok_button = false;
    for (int16_t slot = 1; slot <= BUTTON_SLOTS; ++slot) ok_button = ok_button || button_record(slot).caption == "OK";
    EXPECT_TRUE(ok_button);
    EXPECT_EQ(screen_pixel(319, 230), CYAN) << "the box's face";
    int red = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 100; x < 540; ++x) red += screen_pixel(x, y) == RED;
    EXPECT_EQ(red, 0);
}

}  // namespace
