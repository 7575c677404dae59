// Every dialog, box, pull-down and pop-up list of the editor, opened through
// the scripted back end with the text log on: no string may run off the
// screen, be cut by what clips it, spill out of its window or lie under a
// text field; long messages wrap inside their box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/drum_dialog.h"
#include "app/edit_history.h"
#include "app/editor.h"
#include "app/file_commands.h"
#include "app/import_command.h"
#include "app/load_dialogs.h"
#include "module/import.h"
#include "playback/playback.h"
#include "playback/playback_dialogs.h"
#include "samples/sample_edit_dialog.h"
#include "samples/sample_preview.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"
#include "support/editor_test_support.h"
#include "support/program_state.h"
#include "support/text_layout_support.h"
#include "ui/boxes.h"
#include "ui/input_driver.h"
#include "ui/text_log.h"

using editor_test::EditorScenario;
using editor_test::title_x;
using text_layout::layout_faults;

namespace {

// The module loaded for every case with with_module set; it is read from this absolute path, so
// those cases need that file installed where the tests run.
const std::string REAL_MOD = "/usr/share/games/tecnoballz/musics/high-score.mod";
// A sample list dialog's Select button.
constexpr int SAMPLE_SELECT_X = 274, SAMPLE_SELECT_Y = 345;

// One dialog of the walk. A case either sends command through dispatch_command or, with CMD_NONE,
// calls direct. Its name picks the screenshot file and begins the test's instantiated name.
struct WalkCase {
    const char* name;
    Command command;            // run through dispatch; CMD_NONE: `direct` runs
    bool with_module;           // a real module loaded first
    std::function<void()> script;  // input given before the command runs
    // Called with the editor in place of dispatch whenever command is CMD_NONE, so each such case
    // gives one.
    std::function<void(EditorState&)> direct;
};

// Queues a whole click: a move so the press lands at (x, y), the press, 5 waits, the release, then
// 20 waits so the program acts on the click before the script's next input.
void click_at(int x, int y) {
    script_move(x, y);
    script_press(BUTTON_LEFT);
    script_wait(5);
    script_release(BUTTON_LEFT);
    script_wait(20);
}

// Leaves the button down with no release queued, so a pull-down or pop-up list opened by the press
// is still open while the text log records it.
void press_and_hold(int x, int y) {
    script_move(x, y);
    script_press(BUTTON_LEFT);
    script_wait(30);
}

// Picks the sample the list shows first by clicking Select as soon as the list opens.
void select_first_sample() { click_at(SAMPLE_SELECT_X, SAMPLE_SELECT_Y); }

// A score as a notation program writes one: more parts than the list shows,
// the long names such programs give them (one longer than a list line), and
// a drum part.
NotationScore many_parts_score() {
    // Twelve voices, more than the list shows; the second is the one longer than a list line, and
    // "Drum Set" is matched by name below to make the drum part.
    const char* const names[] = {
        "Violoncello and Contrabass (divisi a 3, con sordino)",
        "Solo Violin I (con sordino, sul ponticello from bar 12), doubling Viola d'amore in scordatura tuning",
        "Piano, right hand", "Piano, left hand", "Soprano Saxophone in B-flat", "Acoustic Guitar (steel strings)",
        "Electric Bass (finger)", "Drum Set", "Flute 1", "Oboe", "Clarinet in A", "Bassoon"};
    NotationScore score;
    score.end = 4;
    // Each voice starts 5 above the one before: the first plays 24, 54, 24, 54, the second 29, 59,
    // 29, 59, and so on.
    int key = 24;
    for (const char* name : names) {
        NotationVoice v;
        v.name = name;
        // Only the drum part goes on channel 10; every other voice uses channel 1.
        v.drums = v.name == "Drum Set";
        v.channel = v.drums ? 10 : 1;
        // Four notes at times 0 to 3, each of length 1, alternating between key and key + 30.
        for (int k = 0; k < 4; ++k) v.notes.push_back(NotationNote{double(k), 1, key + 30 * (k % 2)});
        score.voices.push_back(v);
        key += 5;
    }
    return score;
}

// Sources as ALSA names them: client, port, and their numbers.
std::vector<MidiSource> long_midi_sources() {
    // Three sources, and only the first has its flag set.
    return {{"Keystation 88 MkII:Keystation 88 MkII MIDI 1 20:0", true},
            {"Midi Through:Midi Through Port-0 14:0", false},
            {"Virtual MIDI Piano Keyboard:VMPK Output 128:0", false}};
}

// Builds the long score and its default mapping and opens the mapping dialog on them; the editor
// is not used.
void run_import_mapping(EditorState&) {
    const NotationScore score = many_parts_score();
    ImportMapping mapping = default_mapping(score);
    import_mapping_dialog(score, mapping);
}

std::vector<WalkCase> walk_cases() {
    // A case with a script queues its input before the command runs, for example a held press on a
    // list field so its pop-up is open when the log reads it.
    std::vector<WalkCase> cases = {
        {"Load", CMD_LOAD, false, nullptr, nullptr},
        {"Save", CMD_SAVE, false, nullptr, nullptr},
        {"FileSettings", CMD_FILE_SETTINGS, false, nullptr, nullptr},
        {"FileSettingsSpellingList", CMD_FILE_SETTINGS, false, [] { press_and_hold(385, 223); }, nullptr},
        {"FileSettingsOptimiseList", CMD_FILE_SETTINGS, false, [] { press_and_hold(396, 243); }, nullptr},
        {"Environment", CMD_ENVIRONMENT, false, nullptr, nullptr},
        {"HotKeys", CMD_HOT_KEYS, false, nullptr, nullptr},
        {"DisplayMemory", CMD_DISPLAY_MEMORY, false, nullptr, nullptr},
        {"Quit", CMD_QUIT, false, nullptr, nullptr},
        {"Export", CMD_EXPORT, false, nullptr, nullptr},
        {"Import", CMD_IMPORT, false, nullptr, nullptr},
        {"ImportMapping", CMD_NONE, false, nullptr, run_import_mapping},
        {"ImportMappingPartList", CMD_NONE, false,
         [] { press_and_hold(IMPORT_SOURCE_SELECTOR_X + 10, IMPORT_TRACK_Y + 5); }, run_import_mapping},
        {"ImportReport", CMD_NONE, false, nullptr, [](EditorState&) {
             // Every line the report has, with large counts.
             ImportCounts c;
             // Five-digit counts give every report line its widest number.
             c.chord_notes_dropped = c.octave_moves = c.rounded = c.grace_notes = c.past_end = 40960;
             c.volumes_dropped = c.tempo_changes_lost = c.unmarked_notes = c.arpeggios_dropped = 40960;
             c.first_dropped_bar = 1024;
             c.key_fifths_unshown = -7;
             c.as_written = true;
             // Every sample from 1 to SAMPLE_COUNT is listed as empty, the longest list this line
             // can get.
             for (int s = 1; s <= SAMPLE_COUNT; ++s) c.empty_samples.push_back(s);
             const std::vector<std::string> lines = import_report(c);
             EXPECT_LE(lines.size(), IMPORT_REPORT_LINES_SHOWN) << "a line would not be shown";
             import_report_window(lines);
         }},
        {"Transpose", CMD_TRANSPOSE, false, nullptr, nullptr},
        {"KeySignature", CMD_KEY_SIGNATURE, false, nullptr, nullptr},
        {"GotoPage", CMD_GOTO_PAGE, false, nullptr, nullptr},
        {"SongName", CMD_SONG_NAME, false, nullptr, nullptr},
        {"PlayDiskModule", CMD_PLAY_DISK_MODULE, false, nullptr, nullptr},
        {"PlaybackSettings", CMD_PLAYBACK_SETTINGS, false, nullptr, nullptr},
        {"PlaybackOrderList", CMD_PLAYBACK_SETTINGS, false, [] { press_and_hold(330, 213); }, nullptr},
        {"OutputDeviceList", CMD_PLAYBACK_SETTINGS, false, [] { press_and_hold(324, 233); }, nullptr},
        {"EveryOutputDevice", CMD_NONE, false, nullptr, [](EditorState&) {
             // Opens the playback settings once for each device number 1 to 11. Each run gets a
             // fresh script that only waits, so the dialog draws and the script then ends it.
             for (int16_t device = 1; device <= 11; ++device) {
                 g_playback.output_device = device;
                 script_reset();
                 script_wait(10);
                 // ScriptEnded is caught per device so the loop goes on to the next number instead
                 // of ending the case at the first dialog.
                 try {
                     playback_settings_dialog();
                 } catch (const ScriptEnded&) {
                 }
                 // Called after each device so the next dialog opens from the toolkit's reset
                 // state.
                 reset_toolkit();
             }
         }},
        {"PlayTrack", CMD_PLAY_TRACK, false, nullptr, nullptr},
        {"MidiInputNone", CMD_MIDI_INPUT, false, nullptr, nullptr},
        {"MidiInput", CMD_MIDI_INPUT, false, [] { script_midi_sources(long_midi_sources()); }, nullptr},
        {"MidiInputVelocityList", CMD_MIDI_INPUT, false, [] { press_and_hold(185, 283); }, nullptr},
        {"SetCurrentSample", CMD_SET_CURRENT_SAMPLE, true, nullptr, nullptr},
        {"LoadSample", CMD_LOAD_SAMPLE, false, [] { select_first_sample(); }, nullptr},
        {"SaveSample", CMD_SAVE_SAMPLE, true, [] { select_first_sample(); }, nullptr},
        {"EditSample", CMD_EDIT_SAMPLE, true, [] { select_first_sample(); }, nullptr},
        {"RemoveSample", CMD_REMOVE_SAMPLE, true, nullptr, nullptr},
        {"PlaySample", CMD_PLAY_SAMPLE, true, [] { select_first_sample(); }, nullptr},
        {"Sample31", CMD_NONE, false, nullptr, [](EditorState&) { sample_31_dialog(); }},
        {"ExportDrums", CMD_NONE, true, nullptr, [](EditorState& ed) {
             // Value-initialised, so the dialog opens with no drum marked.
             DrumMarks marks{};
             export_drums_dialog(ed.score, ed.song, marks);
         }},
        // Every sample played, each with a name as long as a name can be.
        {"ExportDrumsFull", CMD_NONE, false, nullptr, [](EditorState&) {
             SampleRoles roles{};
             // Every sample gets a role whose first flag is true and whose second is true only for
             // even numbers; the run of W gives the name a wide drawn width.
             for (int s = 1; s <= SAMPLE_COUNT; ++s) roles[size_t(s)] = {true, s % 2 == 0, false, 0, "WWWWWWWWWWWWWWWWWWWWWW", "", false, false};
             DrumMarks marks{};
             drum_marks_dialog(roles, marks);
         }},
        {"NewQuestion", CMD_NONE, false, nullptr, [](EditorState& ed) {
             // Set so the new command finds unsaved work to ask about.
             ed.modified = true;
             new_command(ed);
         }},
    };
    // Every note the history can show: the two "Nothing to" notes, plus Undo and Redo for each
    // command text, 2 + 2 × COMMAND_COUNT notes in one case.
    cases.push_back({"HistoryNotes", CMD_NONE, false, nullptr, [](EditorState&) {
                         std::vector<std::string> notes = {"Nothing to Undo", "Nothing to Redo"};
                         for (int i = 0; i < COMMAND_COUNT; ++i) {
                             notes.push_back(std::string("Undo ") + COMMAND_TABLE[i].text);
                             notes.push_back(std::string("Redo ") + COMMAND_TABLE[i].text);
                         }
                         for (const std::string& n : notes) show_history_note(n);
                     }});
    // One case per menu title, all named "Menu". The instantiation appends the index to keep the
    // names apart. The held press at y 10 on the title leaves menu_choose with that pull-down
    // open.
    for (int16_t m = 1; m <= MENU_COUNT_BAR; ++m) {
        cases.push_back({"Menu", CMD_NONE, false, [m] { press_and_hold(title_x(m), 10); },
                         [](EditorState&) {
                             int16_t menu = 0, item = 0;
                             menu_choose(menu, item);
                         }});
    }
    return cases;
}

// The parameter is an index into walk_cases(). TearDown stops the log even when a test body ends
// early.
class TextLayout : public EditorScenario, public ::testing::WithParamInterface<size_t> {
protected:
    void TearDown() override {
        text_log_stop();
        EditorScenario::TearDown();
    }
};

TEST_P(TextLayout, EveryStringFitsItsWindowAndClearsTheFields) {
    // The table is built anew for each test and the case copied out by its index.
    const WalkCase c = walk_cases()[GetParam()];
    SCOPED_TRACE(c.name);
    // A name longer than any list row of the old layout.
    std::ofstream(dir.path + "/a very long module file name, longer than the list.mod") << "x";
    start();
    if (c.with_module) {
        // After the load, script_reset empties the script, so the case's own input starts from a
        // clean one.
        open_module_file(*ed, REAL_MOD);
        script_reset();
    }
    script_wait(10);
    if (c.script) c.script();
    // Started only after the module load and the case's queued input, so the log records only the
    // dialog under test.
    text_log_start();
    // The dialog runs until the script runs out. ScriptEnded is the expected way out, so it is
    // caught and the checks go on.
    try {
        if (c.command != CMD_NONE)
            dispatch_command(*ed, c.command);
        else
            c.direct(*ed);
    } catch (const ScriptEnded&) {
    }
    text_log_stop();
    // When LAYOUT_PNG names a folder, each case also saves its screen there as <name>.png, for a
    // look by eye.
    if (getenv("LAYOUT_PNG")) save_screen_png(std::string(getenv("LAYOUT_PNG")) + "/" + c.name + ".png");
    // A case that drew nothing would give no layout faults, so some drawn text is required.
    EXPECT_GT(g_text_log.texts.size(), 0u) << "nothing was drawn";
    for (const std::string& f : layout_faults(g_text_log)) ADD_FAILURE() << f;
}

// One test per case. The index is added to the name because the menu cases share one, and
// parameterised names must differ.
INSTANTIATE_TEST_SUITE_P(EveryDialog, TextLayout, ::testing::Range<size_t>(0, walk_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(walk_cases()[info.param].name) + std::to_string(info.param);
                         });

// Each pull-down of the program shows the items the program defines, whole
// ("Play Current Module", not "Play Current Mod"), each with its keys.
TEST_F(TextLayout, EveryMenuItemIsShownWhole) {
    start();
    for (int16_t m = 1; m <= MENU_COUNT_BAR; ++m) {
        SCOPED_TRACE(m);
        script_reset();
        press_and_hold(title_x(m), 10);
        text_log_start();
        try {
            int16_t menu = 0, item = 0;
            menu_choose(menu, item);
        } catch (const ScriptEnded&) {
        }
        text_log_stop();
        std::vector<std::string> shown;
        for (const LoggedText& t : g_text_log.texts)
            if (t.in_popup) shown.push_back(t.text);
        // Each command the table files under menu m must appear whole as one pop-up text, and its
        // key text, when there is one, as another.
        for (int i = 0; i < COMMAND_COUNT; ++i) {
            const CommandEntry& e = COMMAND_TABLE[i];
            if (command_menu(e.command) != m) continue;
            EXPECT_NE(std::find(shown.begin(), shown.end(), std::string(e.text)), shown.end()) << e.text;
            const std::string keys = command_keys_text(e.command);
            if (!keys.empty()) {
                EXPECT_NE(std::find(shown.begin(), shown.end(), keys), shown.end()) << keys;
            }
        }
        for (const std::string& f : layout_faults(g_text_log)) ADD_FAILURE() << f;
        // Called after each menu, before the next title is pressed.
        init_windows();
    }
}

// A message too long for one line wraps inside its box, every word shown
// once and in order; a path without blanks is broken where it must be. A
// short message keeps its one line.
TEST_F(TextLayout, LongMessagesWrapInsideTheirBox) {
    const std::string sentence =
        "The module could not be written because the directory it names does not exist any more or cannot "
        "be written by this user; nothing was changed.";
    // A path with no blank: "/" plus twelve parts of 31 characters each
    // ("a-rather-long-directory-name-0/" and so on), 373 characters in all.
    std::string path = "/";
    for (int i = 0; i < 12; ++i) path += "a-rather-long-directory-name-" + std::to_string(i) + "/";
    const struct {
        std::string text;
        bool wraps;
    } cases[] = {{"Nothing to Copy!!!", false}, {sentence, true}, {path, true}};
    start();
    set_viewport(0, 0, SCREEN_W - 1, SCREEN_H - 1, false);  // the main loop ran dry in the middle of its drawing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is shown twice: as a message box when question is 0, as a confirm box when it
        // is 1.
        for (int question = 0; question < 2; ++question) {
            script_reset();
            script_wait(10);
            text_log_start();
            try {
                if (question) confirm_box(c.text);
                else message_box(c.text);
            } catch (const ScriptEnded&) {
            }
            text_log_stop();
            for (const std::string& f : layout_faults(g_text_log)) ADD_FAILURE() << f;
            std::string shown, joined;
            int lines = 0;
            // Only unclipped text in the first window counts as the message. Lines are joined with
            // a blank when the text has blanks, since a wrap at a blank drops it. The path, broken
            // inside a word, is joined with nothing. The joined text must equal the original, and
            // more than one line means it wrapped.
            for (const LoggedText& t : g_text_log.texts) {
                if (t.window_depth != 1 || t.clipped) continue;  // the buttons' captions are clipped
                shown += (lines++ && c.text.find(' ') != std::string::npos ? " " : "") + t.text;
            }
            EXPECT_EQ(shown, c.text);
            EXPECT_EQ(lines > 1, c.wraps) << lines << " lines";
            // Called before the next box so each one opens from the toolkit's reset state.
            reset_toolkit();
        }
    }
}

}  // namespace
