// File, Export...: the name's extension picks MusicXML, MIDI or an audio
// render of the score; a score export first asks which samples are drums;
// the render takes the playback settings' track volumes, and Cancel in its
// progress window leaves no file behind.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/editor.h"
#include "app/drum_dialog.h"
#include "app/export_command.h"
#include "backends/script.h"
#include "config/config.h"
#include "module/import.h"
#include "module/midi_export.h"
#include "module/mod_file.h"
#include "module/musicxml.h"
#include "playback/playback.h"
#include "samples/sample_bank.h"
#include "support/dialog_test_support.h"
#include "support/editor_test_support.h"
#include "support/mod_test_support.h"
#include "support/score_test_support.h"
#include "ui/fileselect.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"

namespace {

namespace fs = std::filesystem;

const std::string SHORT_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
// The file selector's name field.
const int NAME_FIELD_X = file_selector_layout().name_field_x + 30, NAME_FIELD_Y = file_selector_layout().name_field_y + 6;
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

// libopenmpt's own render of a module file: sub-song 0, played once, no
// dither, read in the export's step size. Interleaved 16-bit stereo.
std::vector<int16_t> reference_render(const std::string& module) {
    const std::vector<uint8_t> data = file_bytes(module);
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, ctls);
    std::vector<int16_t> out;
    if (!mod) return out;
    openmpt_module_select_subsong(mod, 0);
    openmpt_module_set_repeat_count(mod, 0);
    std::vector<int16_t> chunk(2 * 2205);
    size_t got;
    while ((got = openmpt_module_read_interleaved_stereo(mod, 44100, 2205, chunk.data())) > 0)
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(2 * got));
    openmpt_module_destroy(mod);
    return out;
}

std::vector<int16_t> sound_samples(const std::string& path) {
    SF_INFO info{};
    std::vector<int16_t> out;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return out;
    out.resize(size_t(info.frames) * size_t(info.channels));
    out.resize(size_t(sf_readf_short(f, out.data(), info.frames)) * size_t(info.channels));
    sf_close(f);
    return out;
}

// One looping tone whose volume only rows with a sample and no note bring
// back up: a play file that dropped those sample numbers stays quiet.
mod_fixture::RawModule sample_only_rows_module() {
    mod_fixture::RawModule m(2, 2);
    m.name("sample-only rows");
    m.sample(1, "square", 32, 0, 64, 0, 32);
    m.order(0, 0);
    m.order(1, 1);
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < 64; row += 16) {
            m.cell(p, row, 0, 0x01, 0xAC, 0x1C, 0x08);      // note 428, sample 1, volume 8
            m.cell(p, row + 8, 0, 0x00, 0x00, 0x10, 0x00);  // sample 1 alone: volume 64 again
        }
    std::vector<uint8_t> square(64);
    for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 0x60 : 0xA0;
    m.append(square);
    return m;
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
    script_key(KEY_ENTER);  // the drums as the rule has them
    script_wait(SLACK);
    try {
        dispatch_command(*ed, CMD_EXPORT);
    } catch (const ScriptEnded&) {
    }
    EXPECT_TRUE(fs::exists("menu.musicxml"));
}

// The drum dialog of a MusicXML or MIDI export: every sample the score
// plays, set as the rule decides; a flipped choice reaches the file, Esc
// writes nothing. A render asks nothing.
TEST_F(ExportCommand, AScoreExportAsksWhichSamplesAreDrums) {
    // An arpeggio, so that the effects choice shows in the file.
    track_records(ed->score, 4);
    ASSERT_TRUE(insert_at_index(ed->score, 4, uint16_t(period_table[37]), VALUE_QUARTER, 1, 0x0047, 1));
    ScoreReading reading;
    const SampleBrightness brightness = heard_brightness(ed->song);
    ASSERT_TRUE(read_score(ed->score, ed->song, brightness, reading));
    int first = 0;  // the dialog's first row
    for (int s = SAMPLE_COUNT; s >= 1; --s)
        if (reading.samples[size_t(s)].used) first = s;
    ASSERT_GT(first, 0);
    const bool rule = reading.samples[size_t(first)].drum_by_rule;
    DrumMarks flipped{};
    flipped[size_t(first)] = rule ? DrumMark::pitched : DrumMark::drum;
    const dialog_test::Point row0{DRUM_COLUMN_X[0] + DRUM_SELECTOR_DX, DRUM_LIST_Y};
    const dialog_test::Point ok{(DRUM_OK.x1 + DRUM_OK.x2) / 2, (DRUM_OK.y1 + DRUM_OK.y2) / 2};

    const dialog_test::Point effects{EFFECTS_SELECTOR_X, EFFECTS_Y};
    const struct Case {
        const char* name;
        std::function<void()> answer;  // in the dialog
        bool written;
        DrumMarks marks;
        EffectMode effects = EffectMode::reading;
    } cases[] = {
        {"keep.mid", [] { script_key(KEY_ENTER); }, true, DrumMarks{}},
        {"flip.mid", [&] { dialog_test::pick(row0, rule ? 1 : 0, rule ? 0 : 1); dialog_test::click(ok); }, true, flipped},
        {"flip.musicxml", [&] { dialog_test::pick(row0, rule ? 1 : 0, rule ? 0 : 1); script_key(KEY_ENTER); }, true,
         flipped},
        {"study.musicxml", [&] { dialog_test::pick(effects, 0, 1); script_key(KEY_ENTER); }, true, DrumMarks{},
         EffectMode::study},
        {"cancel.mid", [] { script_key(KEY_ESCAPE); }, false, DrumMarks{}},
        // Esc would cancel a drum dialog; the render takes no key.
        {"render.wav", [] { script_key(KEY_ESCAPE); }, true, DrumMarks{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        script_reset();
        // The render runs on when the script is over; a dialog must not.
        script_on_dry(name.ends_with(".wav") ? ScriptDry::Idle : ScriptDry::Throw);
        script_wait(2);
        script_click(NAME_FIELD_X, NAME_FIELD_Y, BUTTON_LEFT);
        script_text(c.name);
        script_key(KEY_ENTER);
        script_wait(SLACK);
        script_wait(int(DOUBLE_CLICK_MS));  // a press sooner would be the second half of the name field's click
        c.answer();
        script_wait(SLACK);
        try {
            dispatch_command(*ed, CMD_EXPORT);
        } catch (const ScriptEnded&) {
        }
        ASSERT_EQ(fs::exists(c.name), c.written);
        if (!c.written) continue;
        const std::vector<uint8_t> bytes = file_bytes(c.name);
        const std::string text(bytes.begin(), bytes.end());
        if (name.ends_with(".mid")) {
            EXPECT_TRUE(text == score_to_midi(ed->score, ed->song, brightness, c.marks, c.effects));
        } else if (name.ends_with(".musicxml")) {
            EXPECT_TRUE(text == score_to_musicxml(ed->score, ed->song, brightness, c.marks, c.effects));
        }
    }
    EXPECT_NE(score_to_musicxml(ed->score, ed->song, brightness, {}, EffectMode::study),
              score_to_musicxml(ed->score, ed->song, brightness))
        << "the effects choice shows";
    EXPECT_NE(score_to_midi(ed->score, ed->song, brightness, flipped), score_to_midi(ed->score, ed->song, brightness)) << "the flip shows";
}

// The menu's WAV of a module just loaded, at full track volumes, is
// libopenmpt's render of the module itself: the play file carries every
// cell Save would write, rows with a sample and no note included.
TEST_F(ExportCommand, TheWavOfAJustLoadedModuleIsTheModulesOwnRender) {
    std::vector<std::string> modules;
    for (const auto& entry : fs::directory_iterator(fs::path(SHORT_MOD).parent_path()))
        // (area1-game2.mod is no MOD module: Load refuses it.)
        if (entry.path().extension() == ".mod" && module_file_check(entry.path().string()))
            modules.push_back(entry.path().string());
    std::sort(modules.begin(), modules.end());
    const std::vector<uint8_t> fixture = sample_only_rows_module().bytes;
    write_file("sample-only.mod", std::string(fixture.begin(), fixture.end()));
    modules.push_back(fs::absolute("sample-only.mod").string());
    for (const std::string& module : modules) {
        SCOPED_TRACE(module);
        ASSERT_EQ(load_module(module, ed->song, ed->score, ed->read_sharps_as, ed->optimize_up_to, keep_sample_31).result,
                  LoadResult::Loaded);
        ASSERT_TRUE(quiet_export("module.wav"));
        const std::vector<int16_t> ours = sound_samples("module.wav"), theirs = reference_render(module);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs) << "first difference at sample "
                                    << std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end()).first -
                                           ours.begin();
    }
}

}  // namespace
