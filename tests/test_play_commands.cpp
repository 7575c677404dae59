// The Sound menu's play commands as the main program runs them: what each
// writes for the player (read back with libopenmpt), where it writes it,
// and whether the keyboard then waits for Stop Module.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/export_command.h"
#include "app/file_commands.h"
#include "editing/hilight.h"
#include "module/export.h"
#include "playback/playback.h"
#include "playback/player.h"
#include "score/track_storage.h"
#include "support/editor_test_support.h"
#include "support/score_test_support.h"
#include "ui/boxes.h"

namespace {

constexpr uint16_t C_PERIOD = 428;  // libopenmpt's note 61
constexpr uint16_t E_PERIOD = 339;  // note 65
constexpr uint16_t G_PERIOD = 285;  // note 68
constexpr int C_NOTE = 61, E_NOTE = 65, G_NOTE = 68;
constexpr int SLACK = 40;

class PlayCommands : public editor_test::EditorScenario {
protected:
    std::string swap_dir;
    std::vector<uint8_t> bytes;
    openmpt_module* mod = nullptr;

    void SetUp() override {
        EditorScenario::SetUp();
        // A swap directory apart from the current one, so that where each
        // command writes shows.
        swap_dir = dir.path + "/swap";
        std::filesystem::create_directory(swap_dir);
        set_config_text(g_config.swap_dir, swap_dir);
        set_config_text(g_config.next_swap_dir, swap_dir);
        write_config(g_config);
        start();
    }
    void TearDown() override {
        if (mod) openmpt_module_destroy(mod);
        player_stop();
        EditorScenario::TearDown();
    }
    void put(int track, uint16_t period, uint8_t value) {
        track_records(ed->score, track);
        insert_at_index(ed->score, track, period, value, period ? 1 : 0, 0, ed->score.next_index[track]);
        ed->score.track_length[track] = int16_t(ed->score.track_length[track] + value_units(value));
    }
    void run(int menu, int item) {
        try {
            dispatch_command(*ed, command_of(int16_t(menu), int16_t(item)));
        } catch (const ScriptEnded&) {
        }
        script_reset();
    }
    // The module handed to the player, as another player reads it.
    void read_back(const std::string& path) {
        bytes = file_bytes(path);
        ASSERT_FALSE(bytes.empty()) << path;
        mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
        ASSERT_NE(mod, nullptr);
    }
    int note(int pattern, int row, int channel) const {
        return openmpt_module_get_pattern_row_channel_command(mod, pattern, row, channel, OPENMPT_MODULE_COMMAND_NOTE);
    }
    int patterns() const { return openmpt_module_get_num_patterns(mod); }
};

TEST_F(PlayCommands, PlayCurrentModuleWritesTheWholeScoreToTheSwapDirectoryAndPlaysIt) {
    put(1, C_PERIOD, VALUE_QUARTER);
    put(1, 0, REST_WHOLE);
    put(1, 0, REST_WHOLE);
    put(1, E_PERIOD, VALUE_WHOLE);  // unit 73: pattern 1, row 8
    put(3, G_PERIOD, VALUE_HALF);
    run(3, 1);
    read_back(swap_dir + "/TEMPMOD.$$$");
    EXPECT_EQ(patterns(), 2);
    EXPECT_EQ(note(0, 0, 0), C_NOTE);
    EXPECT_EQ(note(1, 8, 0), E_NOTE);
    EXPECT_EQ(note(0, 0, 2), G_NOTE);
    EXPECT_TRUE(ed->module_playing) << "keys wait for Stop Module";
    EXPECT_TRUE(player_is_playing());
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/TEMPMOD.$$$"));
}

TEST_F(PlayCommands, PlayPatternOnSheetThreePlaysTheSecondPatternAlone) {
    put(1, C_PERIOD, VALUE_WHOLE);
    put(1, 0, REST_WHOLE);
    put(1, E_PERIOD, VALUE_WHOLE);  // unit 65: sheet 3, pattern index 1
    put(1, G_PERIOD, VALUE_WHOLE);
    ed->score.current_sheet = 3;
    run(3, 3);
    read_back(swap_dir + "/TEMPMOD.$$$");
    EXPECT_EQ(patterns(), 1);
    EXPECT_EQ(note(0, 0, 0), E_NOTE);
    EXPECT_EQ(note(0, 32, 0), G_NOTE);
    EXPECT_TRUE(ed->module_playing);
}

TEST_F(PlayCommands, PlayTrackWritesToTheCurrentDirectoryAndLeavesTheKeysFree) {
    put(1, C_PERIOD, VALUE_WHOLE);
    put(2, E_PERIOD, VALUE_WHOLE);
    script_wait(10);
    script_click(320, 201 + 20, BUTTON_LEFT);  // the dialog's "Track 2"
    script_wait(SLACK);
    run(3, 4);
    read_back(dir.path + "/TEMPMOD.$$$");
    EXPECT_EQ(note(0, 0, 1), E_NOTE);
    EXPECT_LE(note(0, 0, 0), 0) << "the other tracks write nothing";
    EXPECT_FALSE(ed->module_playing);
    EXPECT_TRUE(player_is_playing());
}

TEST_F(PlayCommands, PlayHiLightedPutsTheHilightedNotesOnChannelOne) {
    put(2, C_PERIOD, VALUE_EIGHTH);
    put(2, E_PERIOD, VALUE_EIGHTH);
    put(2, G_PERIOD, VALUE_HALF);
    refresh_staff(ed->score, 2, false);
    // A band over the first eight units of track 2's sheet: the two eighths.
    right_drag(14, 160, 160);
    run_until_dry();
    script_reset();
    ASSERT_TRUE(hilight_active());
    run(3, 5);
    read_back(swap_dir + "/TEMPMOD.$$$");
    EXPECT_EQ(note(0, 0, 0), C_NOTE);
    EXPECT_EQ(note(0, 4, 0), E_NOTE);
    EXPECT_LE(note(0, 0, 1), 0);
    EXPECT_LE(note(0, 8, 0), 0) << "only the hilighted notes";
    EXPECT_TRUE(ed->module_playing);
}

// The player starts from the bytes the export wrote, not from the file:
// what it plays must be what any player makes of the play file.
TEST_F(PlayCommands, ThePlayerPlaysWhatThePlayFileHolds) {
    const std::string real_mod = "/usr/share/games/tecnoballz/musics/high-score.mod";
    if (!std::filesystem::exists(real_mod)) GTEST_SKIP() << real_mod << " is not installed";
    open_module_file(*ed, real_mod);
    ed->score.current_sheet = 3;
    const struct {
        const char* command;
        int item;
        bool in_current_directory;
    } cases[] = {
        {"Play Current Module", 1, false},
        {"Play Pattern", 3, false},
        {"Play Track", 4, true},
    };
    constexpr int FRAMES = 100000;  // ten seconds at the default mixing speed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        player_stop();
        if (c.item == 4) {
            script_wait(10);
            script_click(320, 201 + 20 * 2, BUTTON_LEFT);  // the dialog's "Track 3"
            script_wait(SLACK);
        }
        run(3, c.item);
        ASSERT_TRUE(player_is_playing());
        std::vector<int16_t> played(2 * FRAMES);
        player_render(played.data(), FRAMES);

        bytes = file_bytes((c.in_current_directory ? dir.path : swap_dir) + "/TEMPMOD.$$$");
        const openmpt_module_initial_ctl no_dither[] = {{"dither", "0"}, {nullptr, nullptr}};
        openmpt_module* file = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, no_dither);
        ASSERT_NE(file, nullptr);
        openmpt_module_set_repeat_count(file, -1);  // the default Continuous Loop
        std::vector<int16_t> heard(2 * FRAMES);
        openmpt_module_read_interleaved_stereo(file, g_playback.mixing_speed, FRAMES, heard.data());
        openmpt_module_destroy(file);

        EXPECT_GT(*std::max_element(played.begin(), played.end()), 1000) << "music, not silence";
        EXPECT_TRUE(played == heard);
    }
}

// A play file that cannot be written is told: in place of the file stands
// a directory, which no rename replaces (not even for root).
TEST_F(PlayCommands, APlayFileThatCannotBeWrittenIsToldAndNothingPlays) {
    put(1, C_PERIOD, VALUE_WHOLE);
    const struct {
        const char* command;
        int menu, item;
        bool in_current_directory;  // Play Track writes there
    } cases[] = {
        {"Play Current Module", 3, 1, false},
        {"Play Pattern", 3, 3, false},
        {"Play Track", 3, 4, true},
        {"Play HiLighted", 3, 5, false},
        {"Export to WAV", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string blocked = (c.in_current_directory ? dir.path : swap_dir) + "/TEMPMOD.$$$";
        std::filesystem::create_directory(blocked);
        player_stop();
        ed->module_playing = false;
        std::vector<std::string> messages;
        collect_box_messages(&messages);
        if (c.menu == 0) {
            EXPECT_FALSE(export_score_to(*ed, "out.wav"));
            EXPECT_FALSE(std::filesystem::exists("out.wav"));
        } else {
            if (c.item == 4) {
                script_wait(10);
                script_click(320, 201, BUTTON_LEFT);  // the dialog's "Track 1"
                script_wait(SLACK);
            }
            run(c.menu, c.item);
        }
        collect_box_messages(nullptr);
        EXPECT_EQ(messages, std::vector<std::string>{PLAY_MODULE_ERROR_MESSAGE});
        EXPECT_FALSE(player_is_playing());
        EXPECT_FALSE(ed->module_playing);
        std::filesystem::remove(blocked);
    }
}

}  // namespace
