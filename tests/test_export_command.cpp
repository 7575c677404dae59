// File, Export...: the name's extension picks MusicXML or an audio render of
// the score; the render takes the playback settings' track volumes, and
// Cancel in its progress window leaves no file behind.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/editor.h"
#include "app/export_command.h"
#include "backends/script.h"
#include "config/config.h"
#include "module/import.h"
#include "playback/playback.h"
#include "support/editor_test_support.h"
#include "support/score_test_support.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"

namespace {

namespace fs = std::filesystem;

const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
constexpr int NAME_FIELD_X = 350, NAME_FIELD_Y = 265;  // the file selector's name field
constexpr int SLACK = 40;

struct SoundFile {
    SF_INFO info{};
    bool silent = true;
};

SoundFile read_sound(const std::string& path) {
    SoundFile s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!f) return s;
    std::vector<short> block(4096);
    sf_count_t got;
    while ((got = sf_read_short(f, block.data(), sf_count_t(block.size()))) > 0)
        for (sf_count_t i = 0; i < got; ++i)
            if (block[size_t(i)] != 0) s.silent = false;
    sf_close(f);
    return s;
}

class ExportCommand : public editor_test::EditorScenario {
protected:
    std::vector<std::string> messages;

    void SetUp() override {
        if (!fs::exists(SHORT_MOD)) GTEST_SKIP() << SHORT_MOD << " is not installed";
        EditorScenario::SetUp();
        start_past_title();
        // A render looks for Cancel now and then; with nothing scripted
        // those looks find nothing and the render goes on.
        script_on_dry(ScriptDry::Idle);
        ASSERT_EQ(load_and_show(SHORT_MOD, ed->song, ed->score, ed->read_sharps_as, ed->optimize_up_to), LoadResult::Loaded);
        for (int16_t& v : g_playback.track_volume) v = 255;
    }
    void TearDown() override {
        collect_box_messages(nullptr);
        EditorScenario::TearDown();
    }

    // The boxes say what they would have shown instead of waiting.
    bool quiet_export(const std::string& name) {
        collect_box_messages(&messages);
        const bool ok = export_score_to(*ed, name);
        collect_box_messages(nullptr);
        return ok;
    }
};

TEST_F(ExportCommand, TheExtensionChoosesTheFormat) {
    struct Case {
        const char* name;
        int sound_format;  // 0 for MusicXML, -1 for MIDI
    };
    const Case cases[] = {
        {"score.musicxml", 0},
        {"SCORE.XML", 0},
        {"score.MID", -1},
        {"score.wav", SF_FORMAT_WAV},
        {"score.FLAC", SF_FORMAT_FLAC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(quiet_export(c.name));
        EXPECT_TRUE(messages.empty());
        ASSERT_TRUE(fs::exists(c.name));
        if (c.sound_format <= 0) {
            const std::vector<uint8_t> bytes = file_bytes(c.name);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), c.sound_format == 0 ? "<?xml" : std::string("MThd\0", 5));
            continue;
        }
        const SoundFile s = read_sound(c.name);
        EXPECT_EQ(s.info.format & SF_FORMAT_TYPEMASK, c.sound_format);
        EXPECT_EQ(s.info.samplerate, 44100);
        EXPECT_EQ(s.info.channels, 2);
        // The whole song: high-score.mod lasts a little over a minute.
        EXPECT_GT(s.info.frames, 60 * 44100);
        EXPECT_FALSE(s.silent);
        EXPECT_FALSE(fs::exists(std::string(c.name) + ".part"));
    }
}

TEST_F(ExportCommand, AnyOtherExtensionNamesTheChoicesAndWritesNothing) {
    for (const char* name : {"score.mp3", "score", "score.wav.txt", "score.mid.txt"}) {
        messages.clear();
        EXPECT_FALSE(quiet_export(name));
        EXPECT_EQ(messages, std::vector<std::string>{EXPORT_CHOICES_MESSAGE}) << name;
        EXPECT_FALSE(fs::exists(name)) << name;
    }
}

TEST_F(ExportCommand, TheRenderTakesThePlaybackTrackVolumes) {
    for (int16_t& v : g_playback.track_volume) v = 0;
    ASSERT_TRUE(quiet_export("muted.wav"));
    const SoundFile s = read_sound("muted.wav");
    EXPECT_GT(s.info.frames, 0);
    EXPECT_TRUE(s.silent);
}

TEST_F(ExportCommand, CancelInTheProgressWindowLeavesTheOldFileAlone) {
    write_file("old.wav", "keep me");
    const int x = (RENDER_CANCEL_BUTTON.x1 + RENDER_CANCEL_BUTTON.x2) / 2;
    const int y = (RENDER_CANCEL_BUTTON.y1 + RENDER_CANCEL_BUTTON.y2) / 2;
    // The window opens after half a second of the clock; the click is
    // only taken once it is there, so an unopened window would let the
    // render run to its end and replace the file.
    script_wait(int(RENDER_PROGRESS_AFTER_MS) + 100);
    script_click(x, y, BUTTON_LEFT);
    const std::vector<uint8_t> before = screen_copy();
    EXPECT_FALSE(quiet_export("old.wav"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(script_remaining(), 0);
    EXPECT_EQ(file_bytes("old.wav"), std::vector<uint8_t>({'k','e','e','p',' ','m','e'}));
    EXPECT_FALSE(fs::exists("old.wav.part"));
    EXPECT_EQ(screen_copy(), before);  // the window put the sheet back
}

TEST_F(ExportCommand, FileMenuItemTenAsksForTheName) {
    script_on_dry(ScriptDry::Throw);
    script_wait(2);
    script_click(NAME_FIELD_X, NAME_FIELD_Y, BUTTON_LEFT);
    script_text("menu.musicxml");
    script_key(KEY_ENTER);
    script_wait(SLACK);
    try {
        dispatch_command(*ed, CMD_EXPORT);
    } catch (const ScriptEnded&) {
    }
    EXPECT_TRUE(fs::exists("menu.musicxml"));
}

}  // namespace
