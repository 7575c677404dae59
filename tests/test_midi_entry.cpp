// Step entry from a MIDI keyboard through the scripted MIDI system: keys
// as they arrive from the MIDI thread's queue, the notes they leave on the
// staff, chords, Undo, the toggle, the queue's limit, and the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "app/midi_entry.h"
#include "config/midi_settings.h"
#include "editing/hilight.h"
#include "platform/midi_queue.h"
#include "playback/player.h"
#include "score/note_entry.h"
#include "score/track_storage.h"
#include "support/dialog_test_support.h"
#include "support/editor_test_support.h"
#include "support/text_layout_support.h"
#include "ui/text_log.h"

namespace {

using editor_test::EditorScenario;

// Key 60 and the period the table is expected to hold for it, checked as a literal so that a shift
// in key_table_index shows up instead of matching itself through period_of.
constexpr int MIDDLE_C = 60;
constexpr uint16_t MIDDLE_C_PERIOD = 214;
// play() waits this long after each release, so the next key falls outside the chord window and
// becomes a step of its own.
constexpr int QUIET_POLLS = 40;  // more than the chord window of scripted milliseconds

// --- the queue ---------------------------------------------------------------

TEST(MidiQueue, OnlyNoteMessagesBecomeEvents) {
    // Each case gives the raw bytes, whether an event is expected, and the key and velocity it
    // must carry; a note-off comes out as velocity 0, the same as a note-on at velocity 0.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool event;
        uint8_t key, velocity;
    } cases[] = {
        {"note-on", {0x90, 60, 100}, true, 60, 100},
        {"note-on on channel 10", {0x99, 38, 1}, true, 38, 1},
        {"note-off", {0x80, 61, 64}, true, 61, 0},
        {"note-on at velocity 0 is a note-off", {0x93, 62, 0}, true, 62, 0},
        {"controller", {0xB0, 64, 127}, false, 0, 0},
        {"pitch bend", {0xE0, 0, 64}, false, 0, 0},
        {"clock", {0xF8}, false, 0, 0},
        {"active sensing", {0xFE}, false, 0, 0},
        {"system exclusive", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, false, 0, 0},
        {"system exclusive of three bytes", {0xF0, 0x7D, 0xF7}, false, 0, 0},
        {"short note-on", {0x90, 60}, false, 0, 0},
        {"data byte with the top bit", {0x90, 0x90, 100}, false, 0, 0},
        {"running status (no status byte)", {60, 100, 0}, false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MidiEvent e;
        // ASSERT stops a case whose accept or reject is wrong before its fields are read; 77 is an
        // arbitrary tick count that must pass through unchanged into e.ticks.
        ASSERT_EQ(midi_message_event(c.bytes.data(), c.bytes.size(), 77, e), c.event);
        if (!c.event) continue;
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.velocity, c.velocity);
        EXPECT_EQ(e.ticks, 77u);
    }
}

// 10000 pushes into an emptied ring: only MIDI_QUEUE_CAPACITY are accepted, every other push is
// counted as dropped, and the wake flag is raised on only one push of the whole burst.
TEST(MidiQueue, AFloodIsCutAtTheRingsSizeAndWakesTheLoopOnce) {
    midi_queue_reset();
    int wakes = 0, accepted = 0;
    for (int i = 0; i < 10000; ++i) {
        bool wake = false;
        // The bool result adds as 0 or 1, and ticks carries i so the drain below can check arrival
        // order.
        accepted += midi_queue_push(MidiEvent{uint8_t(i % 128), 100, uint32_t(i)}, wake);
        wakes += wake;
    }
    EXPECT_EQ(accepted, int(MIDI_QUEUE_CAPACITY));
    // Each rejected push is counted exactly once: 10000 minus the accepted capacity.
    EXPECT_EQ(midi_queue_dropped(), uint64_t(10000 - MIDI_QUEUE_CAPACITY));
    EXPECT_EQ(wakes, 1);
    // Drained in the order they came; the next push wakes the loop again.
    midi_queue_rearm();
    MidiEvent e;
    for (size_t i = 0; i < MIDI_QUEUE_CAPACITY; ++i) {
        ASSERT_TRUE(midi_queue_pop(e));
        EXPECT_EQ(e.ticks, uint32_t(i));
    }
    EXPECT_FALSE(midi_queue_pop(e));
    bool wake = false;
    // With the ring drained and rearmed, a single push is accepted and sets wake to true.
    EXPECT_TRUE(midi_queue_push(MidiEvent{60, 1, 0}, wake));
    EXPECT_TRUE(wake);
    // Resetting leaves an empty ring and a zero drop count, so later tests do not see this flood.
    midi_queue_reset();
}

// One thread pushes while this one drains concurrently. Every push is either popped here or
// counted in midi_queue_dropped, so the loop ends once the two sum to SENT.
TEST(MidiQueue, ASenderThreadNeverWaitsAndNothingIsLostOrDoubled) {
    midi_queue_reset();
    constexpr int SENT = 10000;
    std::thread sender([] {
        for (int i = 0; i < SENT; ++i) {
            bool wake;
            midi_queue_push(MidiEvent{60, 100, uint32_t(i)}, wake);
        }
    });
    int received = 0;
    uint32_t last = 0;
    bool ordered = true;
    MidiEvent e;
    // Spins until every push is accounted for; a lost event would keep the sum below SENT and the
    // loop would never end.
    while (received + int(midi_queue_dropped()) < SENT) {
        // Rearm before each drain, as the test expects the editor's loop to do, so a push arriving
        // mid-drain can raise a wake again.
        midi_queue_rearm();
        while (midi_queue_pop(e)) {
            // Ticks must strictly increase: an equal value would be a doubled event, and a smaller
            // one would be reordering.
            if (received > 0 && e.ticks <= last) ordered = false;
            last = e.ticks;
            ++received;
        }
    }
    // After the join, the leftover events are drained so the final count sees everything the
    // sender got in.
    sender.join();
    while (midi_queue_pop(e)) ++received;
    EXPECT_TRUE(ordered);
    // Received plus dropped must equal SENT exactly, which catches both losses and duplicates.
    EXPECT_EQ(received + int(midi_queue_dropped()), SENT);
    midi_queue_reset();
}

// --- pitch, spelling, volume, the keyboard found -------------------------------

TEST(MidiPitch, KeysMapAsTheScoreImportMapsThem) {
    // key_table_index and period_of read the period table, so it is loaded first.
    load_period_table();
    // Keys above the table's in-tune part come down by octaves, as the
    // import brings them.
    const int top = in_tune_top();
    // In-tune keys map to key minus 23 (60 to 37, 24 to 1, 61 to 38), so top + 23 is the highest
    // key that lands on top without moving.
    const int top_key = top + 23;
    const struct {
        int key;
        int index;
        bool moved;
    } cases[] = {
        {60, 37, false},      {24, 1, false},  {top_key, top, false}, {61, 38, false},
        {23, 12, true},       {0, 1, true},    {top_key + 1, top + 1 - 12, true},
        {top_key + 12, top, true},
    };
    for (const auto& c : cases) {
        // moved starts at the opposite of the expected value, so the check proves key_table_index
        // writes it.
        bool moved = !c.moved;
        EXPECT_EQ(key_table_index(c.key, moved), c.index) << c.key;
        EXPECT_EQ(moved, c.moved) << c.key;
    }
}

TEST(MidiPitch, BlackKeysFollowTheKeySignature) {
    // Index 38 is key 61 and 47 is key 70. A nonzero written accidental overrides the key
    // signature (-1 with two sharps gives flat); with 0, flat keys spell flat and sharp or no key
    // spell sharp.
    const struct {
        int index;
        int written, fifths;
        uint16_t spelling;
    } cases[] = {
        {38, 0, 0, ACCIDENTAL_SHARP},  // C#/Db, no key
        {38, 0, 2, ACCIDENTAL_SHARP},  {38, 0, -3, ACCIDENTAL_FLAT}, {47, 0, -1, ACCIDENTAL_FLAT},
        {38, -1, 2, ACCIDENTAL_FLAT},  {38, 1, -2, ACCIDENTAL_SHARP},
        {37, 0, -5, ACCIDENTAL_NONE},  {42, 0, 4, ACCIDENTAL_NONE},  // white keys stay plain
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_spelling(c.index, c.written, c.fifths), c.spelling) << c.index << " " << c.fifths;
}

// A volume of about half the velocity, kept within 1..64: 127 gives 64, 100 gives 50, 0 gives 1
// and 200 gives 64.
TEST(MidiPitch, VelocityGivesTheVolumeTheExportTurnsBackIntoIt) {
    const struct {
        int velocity, volume;
    } cases[] = {{127, 64}, {1, 1}, {0, 1}, {64, 32}, {100, 50}, {200, 64}};
    for (const auto& c : cases) EXPECT_EQ(volume_of_velocity(c.velocity), c.volume) << c.velocity;
    // Every volume survives a round trip through velocity: for v = 32, 32*127/64 = 63, which must
    // come back as 32.
    for (int v = 1; v <= 64; ++v) EXPECT_EQ(volume_of_velocity(v * 127 / 64), v) << v;
}

// The bool marks hardware: the first flagged source is returned, and an empty string when no
// source is flagged.
TEST(MidiPitch, TheFirstHardwareSourceIsTheKeyboard) {
    EXPECT_EQ(first_keyboard({}), "");
    EXPECT_EQ(first_keyboard({{"Midi Through", false}, {"qsynth", false}}), "");
    EXPECT_EQ(first_keyboard({{"Sequencer", false}, {"Keystation 49", true}, {"Second", true}}), "Keystation 49");
}

// --- the settings file -------------------------------------------------------

TEST(MidiSettingsFile, ReadsBackWhatItWritesAndSkipsWhatItDoesNotKnow) {
    // The name holds colons, spaces and '=', so the round trip below shows it is kept whole.
    const MidiSettings chosen{MidiInputChoice::source, "Keystation 49:Keystation 49 MIDI 1 20:0 =x", true};
    const MidiSettings none{MidiInputChoice::none, "", false};
    const MidiSettings automatic{MidiInputChoice::automatic, "", true};
    for (const MidiSettings& s : {chosen, none, automatic}) {
        const MidiSettings back = midi_settings_from_text(midi_settings_text(s));
        EXPECT_EQ(back.choice, s.choice);
        EXPECT_EQ(back.source, s.source);
        EXPECT_EQ(back.velocity_sets_volume, s.velocity_sets_volume);
    }
    // Unknown lines and CR LF endings are tolerated; values that are unrecognised, and a chosen
    // input without a source name, fall back to automatic; bytes that are not the format at all
    // give the defaults.
    const struct {
        const char* what;
        std::string text;
        MidiInputChoice choice;
        std::string source;
        bool velocity;
    } cases[] = {
        {"empty", "", MidiInputChoice::automatic, "", false},
        {"a chosen source without its name", "input=chosen\nvelocity=volume\n", MidiInputChoice::automatic, "", true},
        {"damaged values", "input=sometimes\nvelocity=loud\n", MidiInputChoice::automatic, "", false},
        {"lines of a later copy, CR LF", "future=1\r\ninput=chosen\r\nsource=Pad\r\n", MidiInputChoice::source, "Pad",
         false},
        {"not this file at all", std::string("\0\xff\x10", 3), MidiInputChoice::automatic, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MidiSettings s = midi_settings_from_text(c.text);
        EXPECT_EQ(s.choice, c.choice);
        EXPECT_EQ(s.source, c.source);
        EXPECT_EQ(s.velocity_sets_volume, c.velocity);
    }
}

// --- the editor --------------------------------------------------------------

class MidiEntry : public EditorScenario {
protected:
    // The entry state is reset on both sides of each test, so held keys or a pending chord cannot
    // carry into the next test.
    void SetUp() override {
        EditorScenario::SetUp();
        midi_entry_reset();
    }
    void TearDown() override {
        midi_entry_reset();
        EditorScenario::TearDown();
    }
    // The scripted clock starts again at 0 with each script: a step's time
    // means nothing to the next script's keys.
    void run_script() {
        EditorScenario::run_script();
        // Called after every run, so the following script's keys, timed from 0 again, are not
        // measured against this one's.
        midi_entry_interrupted();
    }
    // Copies slots 1 up to next_index[t] - 1; a next_index of 1 gives an empty track.
    std::vector<NoteRecord> track(int t) {
        std::vector<NoteRecord> out;
        const TrackBuffer& r = track_records(ed->score, t);
        for (int i = 1; i < ed->score.next_index[t]; ++i) out.push_back(r.slot(i));
        return out;
    }
    // A key struck, held a moment and let go, then a pause.
    static void play(int key, int velocity = 100) {
        script_midi_note_on(key, velocity);
        script_wait(3);
        // The release comes 3 ticks after the strike, well inside one step, then the quiet wait
        // closes the chord window.
        script_midi_note_off(key);
        script_wait(QUIET_POLLS);
    }
    // Uses the same key-to-period mapping as entry; whether the key moved an octave is ignored
    // here.
    static uint16_t period_of(int key) {
        bool moved;
        return uint16_t(period_table[key_table_index(key, moved)]);
    }
    // One-based cell under the cursor's left edge, or 0 without a cursor: left_x = 12 * CELL_WIDTH
    // gives cell 13.
    int cursor_cell() const { return hilight_active() ? g_hilight.left_x / CELL_WIDTH + 1 : 0; }
};

// Entry takes its value and sample from the palette choice, and each note gets an empty effect
// word when the velocity setting is off.
TEST_F(MidiEntry, KeysPutTheirNotesInOneAfterAnotherWithThePalettesValueAndSample) {
    start();
    ed->choice.value = VALUE_EIGHTH;
    ed->choice.sample = 3;
    play(MIDDLE_C);
    play(62);
    play(64);
    run_script();
    const std::vector<NoteRecord> t1 = track(1);
    ASSERT_EQ(t1.size(), 3u);
    const uint16_t periods[] = {MIDDLE_C_PERIOD, period_of(62), period_of(64)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t1[i].period, periods[i]);
        EXPECT_EQ(t1[i].value_code, VALUE_EIGHTH);
        EXPECT_EQ(t1[i].sample, 3);
        EXPECT_EQ(t1[i].effect_word, 0);
    }
    // Only track 1, the track with no cursor, receives notes.
    for (int t = 2; t <= TRACK_COUNT; ++t) EXPECT_TRUE(track(t).empty()) << t;
    // The cursor waits after the last note: three eighths on.
    EXPECT_EQ(g_hilight.track, 1);
    // An eighth spans 4 cells, so three of them put the cursor at 1 + 12 = 13.
    EXPECT_EQ(cursor_cell(), 1 + 3 * 4);
    EXPECT_TRUE(ed->modified);
}

// Undo removes only the last key's note and Redo brings it back, so each key is recorded as its
// own step.
TEST_F(MidiEntry, EachKeyIsOneStepOfUndoAndRedo) {
    start();
    play(MIDDLE_C);
    play(67);
    run_script();
    ASSERT_EQ(track(1).size(), 2u);
    hot_key(KEY_CTRL_Z);
    run_script();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_EQ(track(1)[0].period, MIDDLE_C_PERIOD);
    hot_key(KEY_CTRL_Y);
    run_script();
    ASSERT_EQ(track(1).size(), 2u);
    EXPECT_EQ(track(1)[1].period, period_of(67));
}

// A sixteenth spans 2 cells here: the three notes sit at cells 1, 3 and 5.
TEST_F(MidiEntry, KeysAtTheCursorGoInThereOnItsTrack) {
    start();
    ed->choice.value = VALUE_16TH;
    // Three notes on track 2, then the cursor put on the second (cell 3).
    right_drag(CELL_WIDTH * 1 + 2, CELL_WIDTH * 1 + 2, staff_top(2) + 20);
    play(50);
    play(52);
    play(53);
    run_script();
    ASSERT_EQ(track(2).size(), 3u);
    right_drag(CELL_WIDTH * 3 + 2, CELL_WIDTH * 3 + 2, staff_top(2) + 20);  // drops the cursor
    // The first drag at cell 3 clears the existing cursor and this second one sets it on the
    // second note.
    right_drag(CELL_WIDTH * 3 + 2, CELL_WIDTH * 3 + 2, staff_top(2) + 20);
    run_script();
    ASSERT_EQ(cursor_cell(), 3);
    play(72);
    run_script();
    const std::vector<NoteRecord> t2 = track(2);
    ASSERT_EQ(t2.size(), 4u);
    EXPECT_EQ(t2[0].period, period_of(50));
    // Key 72 is inserted before the note at the cursor, and the cursor moves on one sixteenth from
    // 3 to 5.
    EXPECT_EQ(t2[1].period, period_of(72));
    EXPECT_EQ(t2[2].period, period_of(52));
    EXPECT_EQ(cursor_cell(), 5);
    EXPECT_TRUE(track(1).empty());
}

// A whole note fills a sheet, so each key moves the cursor to the first cell of the next sheet.
TEST_F(MidiEntry, WithoutACursorEntryStartsAtTheFirstRowOfTheSheetShownOnTrackOne) {
    start();
    ed->choice.value = VALUE_WHOLE;
    // A whole note fills the sheet: the cursor moves on to the next one.
    play(MIDDLE_C);
    run_script();
    EXPECT_EQ(ed->score.current_sheet, 2);
    EXPECT_EQ(cursor_cell(), 1);
    // With the cursor cleared, the next key starts at the shown sheet (2) on track 1, and its
    // whole note again moves the sheet on, to 3.
    drop_hilight();
    g_hilight = Hilight{};
    play(62);
    run_script();
    ASSERT_EQ(track(1).size(), 2u);
    EXPECT_EQ(track(1)[1].period, period_of(62));
    EXPECT_EQ(ed->score.current_sheet, 3);
}

TEST_F(MidiEntry, KeysPlayedTogetherOrHeldMakeOneStepThatKeepsTheTopNote) {
    start();
    // Three keys in one moment: a chord.
    script_midi_messages({0x90, 60, 90, 0x90, 67, 90, 0x90, 64, 90});
    script_wait(3);
    script_midi_messages({0x80, 60, 0, 0x80, 67, 0, 0x80, 64, 0});
    script_wait(QUIET_POLLS);
    run_script();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_EQ(track(1)[0].period, period_of(67));
    EXPECT_EQ(midi_status_text(), MIDI_CHORD_TEXT);
    // A key held while a higher one comes long after: still one chord.
    script_midi_note_on(62);
    script_wait(QUIET_POLLS * 3);
    script_midi_note_on(71);
    script_wait(QUIET_POLLS * 3);
    script_midi_note_on(65);  // lower than the kept note: dropped
    script_wait(3);
    script_midi_messages({0x80, 62, 0, 0x80, 71, 0, 0x80, 65, 0});
    script_wait(QUIET_POLLS);
    // Every key of the chord is released before 69 comes, so 69 opens a new step.
    play(69);  // let go before: a step of its own
    run_script();
    const std::vector<NoteRecord> t1 = track(1);
    ASSERT_EQ(t1.size(), 3u);
    EXPECT_EQ(t1[1].period, period_of(71));
    EXPECT_EQ(t1[2].period, period_of(69));
    EXPECT_EQ(cursor_cell(), 4);
    // Said once: the next step clears the note and it does not come back.
    EXPECT_EQ(midi_status_text(), MIDI_ENTRY_ON_TEXT);
    // One Undo takes the whole held chord away, and the cursor stays where it was.
    hot_key(KEY_CTRL_Z);
    script_wait(20);
    hot_key(KEY_CTRL_Z);
    run_script();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_EQ(track(1)[0].period, period_of(67));
}

TEST_F(MidiEntry, TheToggleStopsEntryButKeysStillSound) {
    start();
    EXPECT_EQ(midi_status_text(), MIDI_ENTRY_ON_TEXT);
    script_wait(2);
    // F8 turns entry off; the wait lets the command finish before the key comes.
    script_extended(SCAN_F8);
    script_wait(QUIET_POLLS);  // keys played while the command runs are dropped
    script_midi_note_on(MIDDLE_C);
    script_wait(5);
    run_until_dry();  // the script goes on from here: the key is still held
    EXPECT_FALSE(midi_step_entry_on());
    EXPECT_EQ(midi_status_text(), MIDI_ENTRY_OFF_TEXT);
    EXPECT_TRUE(track(1).empty());
    // With entry off, the key still plays through the player while held, and nothing is written to
    // the staff.
    EXPECT_TRUE(player_is_playing()) << "the held key sounds";
    script_midi_note_off(MIDDLE_C);
    script_wait(5);
    run_script();
    EXPECT_FALSE(player_is_playing()) << "let go, it stops";
    // On again from the Sound menu.
    choose(3, command_item(CMD_MIDI_STEP_ENTRY));
    script_wait(QUIET_POLLS);
    play(MIDDLE_C);
    run_script();
    EXPECT_TRUE(midi_step_entry_on());
    EXPECT_EQ(track(1).size(), 1u);
}

// Each case writes the settings file and builds a new editor, so start() reads the setting fresh.
TEST_F(MidiEntry, VelocitySetsTheVolumeOnlyWhenTurnedOn) {
    const struct {
        bool velocity;
        uint16_t effect;
    } cases[] = {{false, 0}, {true, make_effect_word(0xC, 3, 2, ACCIDENTAL_SHARP)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity);
        midi_entry_reset();
        MidiSettings s;
        s.velocity_sets_volume = c.velocity;
        ASSERT_EQ(write_midi_settings(s), "");
        ed = std::make_unique<EditorState>();
        start();
        play(61, 100);  // C#: velocity 100 is volume 50 (0x32)
        run_script();
        ASSERT_EQ(track(1).size(), 1u);
        EXPECT_EQ(track(1)[0].effect_word, c.velocity ? c.effect : ACCIDENTAL_SHARP);
    }
}

// The same key 63 is spelled flat under three flats and sharp under two sharps, with one period
// for both.
TEST_F(MidiEntry, NotesAreSpelledWithTheKeySignature) {
    start();
    ed->score.key_flats = 3;
    play(63);  // D# / Eb
    play(64);  // E, white
    run_script();
    ed->score.key_flats = 0;
    ed->score.key_sharps = 2;
    play(63);
    run_script();
    const std::vector<NoteRecord> t1 = track(1);
    ASSERT_EQ(t1.size(), 3u);
    EXPECT_EQ(t1[0].effect_word, ACCIDENTAL_FLAT);
    EXPECT_EQ(t1[1].effect_word, ACCIDENTAL_NONE);
    EXPECT_EQ(t1[2].effect_word, ACCIDENTAL_SHARP);
    EXPECT_EQ(t1[0].period, t1[2].period);
}

// 10000 note-on/off pairs flood the ring; only what fits is kept, and the rest counts as dropped.
TEST_F(MidiEntry, AFloodNeitherStopsTheEditorNorPilesUp) {
    start();
    std::vector<uint8_t> flood;
    for (int i = 0; i < 10000; ++i) {
        const uint8_t key = uint8_t(40 + i % 40);
        const uint8_t on[] = {0x90, key, 100, 0x80, key, 0};
        flood.insert(flood.end(), on, on + 6);
    }
    script_midi_messages(flood);
    script_wait(QUIET_POLLS);
    play(MIDDLE_C);  // the editor still takes a key after it
    // The flood raises one wake, and the later key's two messages raise at most one each, hence 2
    // to 3.
    run_until_dry();
    // A wake for the flood and at most one for each of the key's two
    // messages, not one for every event.
    EXPECT_GE(script_midi_wakes(), 2);
    EXPECT_LE(script_midi_wakes(), 3);
    EXPECT_GT(midi_queue_dropped(), 0u);
    EXPECT_FALSE(midi_events_waiting());
    const std::vector<NoteRecord> t1 = track(1);
    // What the ring held came in one moment: one chord, then the key.
    ASSERT_EQ(t1.size(), 2u);
    EXPECT_EQ(t1[1].period, MIDDLE_C_PERIOD);
}

// Keys played while the Hot Keys dialog waits for Enter are dropped rather than entered after it
// closes.
TEST_F(MidiEntry, KeysPlayedWhileADialogWasOpenAreNotEnteredAfter) {
    start();
    // Hot Keys waits for Enter meanwhile.
    choose(1, command_item(CMD_HOT_KEYS));
    script_wait(20);
    script_midi_note_on(MIDDLE_C);
    script_midi_note_off(MIDDLE_C);
    script_wait(100);
    script_key(KEY_ENTER);
    script_wait(QUIET_POLLS);
    script_midi_note_on(62);
    run_until_dry();
    // The keys dropped, the next one wakes the loop again: a wait that
    // blocks would otherwise never see it.
    EXPECT_EQ(script_midi_wakes(), 2);
    script_midi_note_off(62);
    run_script();
    ASSERT_EQ(track(1).size(), 1u);
    EXPECT_EQ(track(1)[0].period, period_of(62));
}

// Start-up connects the first hardware source when automatic, nothing for none, and the chosen
// name even when it is not hardware; the platform side stays open in every case.
TEST_F(MidiEntry, StartConnectsTheFirstKeyboardUnlessAnotherWasChosen) {
    const std::vector<MidiSource> sources = {{"Midi Through:Port-0 14:0", false},
                                             {"Keystation 49:MIDI 1 20:0", true},
                                             {"nanoKEY2:MIDI 1 24:0", true}};
    const struct {
        const char* what;
        MidiInputChoice choice;
        std::string source;
        std::string connected;
    } cases[] = {
        {"nothing chosen", MidiInputChoice::automatic, "", "Keystation 49:MIDI 1 20:0"},
        {"None chosen", MidiInputChoice::none, "", ""},
        {"another chosen", MidiInputChoice::source, "nanoKEY2:MIDI 1 24:0", "nanoKEY2:MIDI 1 24:0"},
        {"a program chosen", MidiInputChoice::source, "Midi Through:Port-0 14:0", "Midi Through:Port-0 14:0"},
        {"the chosen one is unplugged", MidiInputChoice::source, "Oxygen 25", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        midi_entry_reset();
        // Each case writes its settings and rebuilds the script, the sources, the editor and Undo
        // before start_up reads them.
        ASSERT_EQ(write_midi_settings(MidiSettings{c.choice, c.source, false}), "");
        script_reset();
        script_midi_sources(sources);
        ed = std::make_unique<EditorState>();
        undo_reset();
        script_key(' ');
        start_up(*ed);
        EXPECT_EQ(platform_midi_connected(), c.connected);
        EXPECT_TRUE(platform_midi_is_open());
    }
}

TEST_F(MidiEntry, WithoutAMidiSystemNothingIsSaidAndTheDialogSaysNoInput) {
    // script_reset clears this, so it is set again before each phase of the test.
    script_midi_system(false);
    script_key(' ');
    undo_reset();
    start_up(*ed);
    script_reset();
    script_midi_system(false);
    run_until_dry();  // no box waits at the start
    EXPECT_FALSE(platform_midi_is_open());
    EXPECT_EQ(midi_status_text(), "");
    script_reset();
    script_midi_system(false);
    script_wait(10);
    script_key(KEY_ESCAPE);
    text_log_start();
    dispatch_command(*ed, CMD_MIDI_INPUT);
    text_log_stop();
    bool said = false;
    // The dialog reports NO_MIDI_INPUT_MESSAGE as text, and Escape leaves no window open.
    for (const auto& t : g_text_log.texts) said = said || t.text == NO_MIDI_INPUT_MESSAGE;
    EXPECT_TRUE(said);
    EXPECT_TRUE(g_ui.windows.empty());
}

// The dialog connects each choice at once and stores it both on disk and in midi_settings(),
// leaving the main configuration file alone.
TEST_F(MidiEntry, TheDialogsChoiceIsConnectedAndKeptInItsOwnFile) {
    script_midi_sources({{"Keystation 49:MIDI 1 20:0", true}, {"VMPK Output:out 128:0", false}});
    start();
    ASSERT_EQ(platform_midi_connected(), "Keystation 49:MIDI 1 20:0");
    const struct {
        int entry;  // 0 None, then the sources
        MidiInputChoice choice;
        std::string connected;
    } cases[] = {
        {2, MidiInputChoice::source, "VMPK Output:out 128:0"},
        {0, MidiInputChoice::none, ""},
        {1, MidiInputChoice::source, "Keystation 49:MIDI 1 20:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        script_reset();
        script_midi_sources({{"Keystation 49:MIDI 1 20:0", true}, {"VMPK Output:out 128:0", false}});
        script_wait(10);
        // A click on the entry's row of the list, then Enter.
        const int row = line_height(SMALL_FONT, 4);
        dialog_test::click({300, 152 + row * c.entry + row / 2});
        script_key(KEY_ENTER);
        script_wait(10);
        // ScriptEnded means the script ran out while the dialog was still waiting, so Enter did
        // not close it.
        try {
            dispatch_command(*ed, CMD_MIDI_INPUT);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the dialog stayed open";
        }
        EXPECT_EQ(platform_midi_connected(), c.connected);
        EXPECT_EQ(read_midi_settings().choice, c.choice);
        EXPECT_EQ(midi_settings().choice, c.choice);
    }
    // The configuration record is untouched by all this.
    std::ifstream cfg(CONFIG_FILE_NAME, std::ios::binary | std::ios::ate);
    // The configuration file must still be exactly CONFIG_BYTES long, as the MIDI choice is
    // written to its own file.
    EXPECT_EQ(size_t(cfg.tellg()), CONFIG_BYTES);
}

}  // namespace
