// The play cursor: rows of the played module mapped to sheet and unit, and
// the line that follows the player through the main loop's looks, turning
// the sheet without adding anything to the score.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/editor.h"
#include "app/file_commands.h"
#include "app/play_cursor.h"
#include "editing/hilight.h"
#include "ui/input_driver.h"
#include "app/sound_commands.h"
#include "backends/script.h"
#include "config/config.h"
#include "module/import.h"
#include "platform/platform.h"
#include "playback/audio.h"
#include "support/editor_test_support.h"
#include "playback/player.h"
#include "support/score_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";

TEST(PlayCursorPlace, RowsMapToSheetAndUnit) {
    struct Case {
        CursorSource source;
        int16_t first_sheet;
        int pattern, row;
        bool placed;
        int16_t sheet, unit;
    };
    const Case cases[] = {
        {CursorSource::whole_score, 1, 0, 0, true, 1, 1},
        {CursorSource::whole_score, 1, 0, 31, true, 1, 32},
        {CursorSource::whole_score, 1, 0, 32, true, 2, 1},
        {CursorSource::whole_score, 1, 1, 0, true, 3, 1},
        {CursorSource::whole_score, 1, 63, 63, true, 128, 32},
        {CursorSource::whole_score, 1, 64, 0, false, 0, 0},
        {CursorSource::whole_score, 1, 0, 64, false, 0, 0},
        // Play Pattern: the module's one pattern is the sheet pair shown.
        {CursorSource::one_pattern, 5, 0, 0, true, 5, 1},
        {CursorSource::one_pattern, 5, 0, 40, true, 6, 9},
        {CursorSource::none, 1, 0, 0, false, 0, 0},
        // Play HiLighted: row 0 is the first hilighted note, here unit 20 of sheet 3.
        {CursorSource::hilighted, 3, 0, 0, true, 3, 20},
        {CursorSource::hilighted, 3, 0, 12, true, 3, 32},
        {CursorSource::hilighted, 3, 0, 13, true, 4, 1},
    };
    for (const Case& c : cases) {
        int16_t sheet = 0, unit = 0;
        const int16_t first_unit = c.source == CursorSource::hilighted ? 20 : 1;
        EXPECT_EQ(play_cursor_place(c.source, c.first_sheet, c.pattern, c.row, sheet, unit, first_unit), c.placed)
            << "pattern " << c.pattern << " row " << c.row;
        if (!c.placed) continue;
        EXPECT_EQ(sheet, c.sheet) << "pattern " << c.pattern << " row " << c.row;
        EXPECT_EQ(unit, c.unit) << "pattern " << c.pattern << " row " << c.row;
    }
}

class PlayCursor : public editor_test::EditorScenario {
protected:
    std::vector<int16_t> buffer = std::vector<int16_t>(2 * BUFFER_FRAMES);
    static constexpr int BUFFER_FRAMES = 512;

    void SetUp() override {
        if (!fs::exists(SHORT_MOD)) GTEST_SKIP() << SHORT_MOD << " is not installed";
        EditorScenario::SetUp();
        start_past_title();
        ASSERT_EQ(load_and_show(SHORT_MOD, ed->song, ed->score, ed->read_sharps_as, ed->optimize_up_to), LoadResult::Loaded);
    }
    void TearDown() override {
        play_cursor_forget();
        stop_playing(*ed);
        EditorScenario::TearDown();
    }
    // The device pulls one buffer; the clock moves on by about as long.
    void one_buffer() {
        audio_mix(buffer.data(), BUFFER_FRAMES);
        platform_sleep(BUFFER_FRAMES * 1000 / audio_rate() + 1);
        play_cursor_poll();
    }
    std::vector<uint8_t> column(int16_t unit) {
        std::vector<uint8_t> out;
        for (int y = PLAY_CURSOR_TOP; y <= PLAY_CURSOR_BOTTOM; ++y)
            out.push_back(uint8_t(screen_pixel(play_cursor_x(unit), y)));
        return out;
    }
    std::vector<uint8_t> xored(std::vector<uint8_t> pixels) {
        for (uint8_t& p : pixels) p = uint8_t(p ^ PLAY_CURSOR_XOR);
        return pixels;
    }
};

TEST_F(PlayCursor, TheLineFollowsTheMusicAndTurnsTheSheet) {
    int records_before[TRACK_COUNT + 1] = {};
    for (int t = 1; t <= TRACK_COUNT; ++t) records_before[t] = ed->score.next_index[t];
    const std::vector<uint8_t> first_column = column(1);
    dispatch_command(*ed, CMD_PLAY_MODULE);
    ASSERT_TRUE(ed->module_playing);
    EXPECT_TRUE(script_animating());  // the back end keeps its waits short

    one_buffer();
    int16_t sheet = 0, unit = 0;
    ASSERT_TRUE(play_cursor_shown(sheet, unit));
    EXPECT_EQ(sheet, 1);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(column(1), xored(first_column));

    // Row by row to the second sheet: the unit never goes back on a sheet.
    int16_t last_unit = unit;
    for (int i = 0; i < 200 && ed->score.current_sheet == 1; ++i) {
        one_buffer();
        ASSERT_TRUE(play_cursor_shown(sheet, unit));
        if (sheet == 1) {
            EXPECT_GE(unit, last_unit);
        }
        last_unit = unit;
    }
    EXPECT_EQ(ed->score.current_sheet, 2);
    EXPECT_LE(unit, 2);  // the turn comes with the sheet's first rows
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(ed->score.next_index[t], records_before[t]) << t;

    // Stop Module takes the line away: the column is the sheet's again.
    const std::vector<uint8_t> with_line = column(unit);
    stop_playing(*ed);
    EXPECT_FALSE(play_cursor_shown(sheet, unit));
    EXPECT_EQ(column(unit), xored(with_line));
    EXPECT_FALSE(script_animating());  // idle waits are long again
}

TEST_F(PlayCursor, TheEndOfTheMusicLetsTheProgramIdle) {
    dispatch_command(*ed, CMD_PLAY_MODULE);
    one_buffer();
    int16_t sheet, unit;
    ASSERT_TRUE(play_cursor_shown(sheet, unit));
    ASSERT_TRUE(script_animating());
    player_stop();  // as when a song played once has ended
    one_buffer();
    EXPECT_FALSE(play_cursor_shown(sheet, unit));
    EXPECT_FALSE(script_animating());
}

TEST_F(PlayCursor, ALateFirstBufferDoesNotEndTheLine) {
    dispatch_command(*ed, CMD_PLAY_MODULE);
    // The device has not asked for anything yet when the loop first looks.
    platform_sleep(PLAY_CURSOR_LOOK_MS + 1);
    play_cursor_poll();
    int16_t sheet, unit;
    EXPECT_FALSE(play_cursor_shown(sheet, unit));
    EXPECT_TRUE(script_animating()) << "the line still waits for the music";
    one_buffer();
    EXPECT_TRUE(play_cursor_shown(sheet, unit));
}

// The music plays on, but the line belonged to the score that went.
TEST_F(PlayCursor, NewAndLoadTakeTheLineAway) {
    for (const bool by_load : {false, true}) {
        SCOPED_TRACE(by_load ? "Load" : "New");
        ed->modified = false;
        dispatch_command(*ed, CMD_PLAY_MODULE);
        one_buffer();
        int16_t sheet, unit;
        ASSERT_TRUE(play_cursor_shown(sheet, unit));
        if (by_load)
            open_module_file(*ed, SHORT_MOD);
        else
            new_command(*ed);
        EXPECT_FALSE(play_cursor_shown(sheet, unit));
        one_buffer();
        EXPECT_FALSE(play_cursor_shown(sheet, unit)) << "nothing turns the new score's sheets";
        stop_playing(*ed);
    }
}

TEST_F(PlayCursor, ThePlayerIsAskedOnlyWhileSomethingPlays) {
    const std::vector<uint8_t> before = screen_copy();
    for (int i = 0; i < 10; ++i) one_buffer();
    int16_t sheet, unit;
    EXPECT_FALSE(play_cursor_shown(sheet, unit));
    EXPECT_EQ(screen_copy(), before);
    EXPECT_FALSE(script_animating());
}

}  // namespace

namespace {

// While the score, a pattern, a track or the hilight plays, F7, Esc and
// Space stop it and leave the screen as Sound, Stop Module does; other keys
// change nothing meanwhile. Ctrl+Q stops, then asks the Quit question.
TEST_F(PlayCursor, StopKeysWorkWhilePlaying) {
    constexpr int TRACK_1_BUTTON_X = 320, TRACK_1_BUTTON_Y = 200;  // in the Play Track dialog
    enum Key { F7, ESC, SPACE, CTRL_Q };
    const Command plays[] = {CMD_PLAY_MODULE, CMD_PLAY_PATTERN, CMD_PLAY_TRACK, CMD_PLAY_HILIGHTED};
    const auto run_script = [this] {
        run_until_dry();
        script_reset();
    };
    script_wait(5);
    run_script();  // the status line drawn
    const std::vector<uint8_t> still = screen_copy();
    for (Command play : plays)
        for (Key k : {F7, ESC, SPACE, CTRL_Q}) {
            SCOPED_TRACE(std::string(command_text(play)) + ", key " + std::to_string(int(k)));
            g_hilight = Hilight{12, 620, 1};  // not drawn: Play HiLighted reads it only
            if (play == CMD_PLAY_TRACK) script_click(TRACK_1_BUTTON_X, TRACK_1_BUTTON_Y, BUTTON_LEFT);
            dispatch_command(*ed, play);
            script_reset();
            g_hilight = Hilight{};
            one_buffer();
            int16_t sheet, unit;
            ASSERT_TRUE(player_is_playing());
            ASSERT_TRUE(play_cursor_shown(sheet, unit));
            // A key that is no stop key first: nothing happens.
            script_wait(2);
            script_key('7');
            script_wait(5);
            run_script();
            if (play != CMD_PLAY_TRACK) {
                EXPECT_EQ(ed->choice.sample, 1) << "a digit while playing";
            }
            ed->choice.sample = 1;  // a track plays with the keys free
            ASSERT_TRUE(player_is_playing());
            script_wait(2);
            switch (k) {
                case F7: script_extended(SCAN_F7); break;
                case ESC: script_key(KEY_ESCAPE); break;
                case SPACE: script_key(' '); break;
                case CTRL_Q:
                    script_key(KEY_CTRL_Q);
                    script_wait(20);
                    script_key(KEY_ESCAPE);  // NO to the Quit question
                    break;
            }
            script_wait(20);
            run_script();
            EXPECT_FALSE(player_is_playing());
            EXPECT_FALSE(ed->module_playing);
            EXPECT_FALSE(play_cursor_shown(sheet, unit));
            EXPECT_FALSE(ed->quit_requested);
            const std::vector<uint8_t> now = screen_copy();
            int first = -1;
            for (size_t i = 0; i < now.size() && first < 0; ++i)
                if (now[i] != still[i]) first = int(i);
            EXPECT_EQ(first, -1) << "the screen as before the music; first change at (" << first % SCREEN_W << ", "
                                 << first / SCREEN_W << ")";
        }
}

}  // namespace
