// The edit history: each change one step, Undo and Redo restoring every
// track, table and name exactly, at least 100 steps, compact records; and
// the editor's Ctrl+Z / Ctrl+Y, Edit menu items and the mouse wheel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/edit_history.h"
#include "editing/undo.h"
#include "notation/palette.h"
#include "support/editor_test_support.h"
#include "support/notation_test_support.h"
#include "ui/input_driver.h"

namespace {

using notation_test::same_record;

// Everything a step may change, read the slow, obvious way.
struct WholeScore {
    std::vector<std::vector<NoteRecord>> tracks;
    ScoreFields fields;
    std::vector<uint8_t> colours;
};

class History : public notation_test::ScoreScreen {
protected:
    std::string song_name = "song";
    void SetUp() override {
        ScoreScreen::SetUp();
        undo_reset();
    }
    void TearDown() override {
        undo_reset();
        ScoreScreen::TearDown();
    }
    WholeScore whole() {
        WholeScore w;
        for (int t = 1; t <= TRACK_COUNT; ++t) w.tracks.push_back(records_of(t));
        for (int t = 0; t <= TRACK_COUNT; ++t) {
            w.fields.next_index[t] = score.next_index[t];
            w.fields.track_length[t] = score.track_length[t];
            w.fields.sheet_first[t] = score.sheet_first[t];
        }
        w.fields.key_flats = score.key_flats;
        w.fields.key_sharps = score.key_sharps;
        w.fields.song_name = song_name;
        w.colours.assign(score.sample_colour, score.sample_colour + SCORE_SAMPLES + 1);
        return w;
    }
    void expect_same(const WholeScore& a, const WholeScore& b) {
        for (int t = 0; t < TRACK_COUNT; ++t) {
            ASSERT_EQ(a.tracks[t].size(), b.tracks[t].size()) << "track " << t + 1;
            for (size_t i = 0; i < a.tracks[t].size(); ++i)
                EXPECT_TRUE(same_record(a.tracks[t][i], b.tracks[t][i])) << "track " << t + 1 << " record " << i + 1;
        }
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            EXPECT_EQ(a.fields.next_index[t], b.fields.next_index[t]);
            EXPECT_EQ(a.fields.track_length[t], b.fields.track_length[t]);
            EXPECT_EQ(a.fields.sheet_first[t], b.fields.sheet_first[t]);
        }
        EXPECT_EQ(a.fields.key_flats, b.fields.key_flats);
        EXPECT_EQ(a.fields.key_sharps, b.fields.key_sharps);
        EXPECT_EQ(a.fields.song_name, b.fields.song_name);
        EXPECT_EQ(a.colours, b.colours);
    }
    bool edit(const std::string& label, const std::function<void()>& change) {
        undo_begin(score, song_name);
        change();
        return undo_commit(score, song_name, label);
    }
    NoteRecord note(int index, uint8_t code = VALUE_QUARTER) {
        return NoteRecord{uint16_t(period_table[index]), code, 2, 0};
    }
};

TEST_F(History, UndoAndRedoRestoreEveryKindOfChangeExactly) {
    struct Case {
        const char* label;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"note on the resident track", [this] { append(1, {note(40)}); }},
        {"note on a waiting track", [this] { append(3, {note(30, VALUE_HALF)}); }},
        {"first record removed", [this] { delete_at_index(score, 2, 1); }},
        {"key signature", [this] { score.key_sharps = 3; }},
        {"song name", [this] { song_name = "new name"; }},
        {"sample colour", [this] { score.sample_colour[7] = uint8_t(score.sample_colour[7] ^ 5); }},
        {"two tracks at once", [this] {
             append(2, {note(50)});
             append(4, {note(20), note(21)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        init_store(score);
        undo_reset();
        song_name = "song";
        append(2, {note(44), note(45, VALUE_EIGHTH)});
        track_records(score, 1);
        const WholeScore before = whole();
        ASSERT_TRUE(edit(c.label, [&] { c.change(); }));
        const WholeScore after = whole();
        track_records(score, 1);
        EXPECT_EQ(undo_step(score, song_name), c.label);
        expect_same(whole(), before);
        track_records(score, 3);  // residency must not matter
        EXPECT_EQ(redo_step(score, song_name), c.label);
        expect_same(whole(), after);
        EXPECT_FALSE(can_redo());
        score.sample_colour[7] = before.colours[7];
    }
}

TEST_F(History, CommandsThatChangeNothingLeaveNoStep) {
    append(1, {note(40)});
    EXPECT_FALSE(edit("Copy", [] {}));
    EXPECT_FALSE(edit("Goto Page", [&] { score.current_sheet = 2; })) << "moving alone is no edit";
    EXPECT_FALSE(can_undo());
    EXPECT_EQ(undo_step(score, song_name), "") << "nothing to undo";
}

TEST_F(History, ANewEditForgetsWhatWasUndone) {
    edit("a", [&] { append(1, {note(40)}); });
    edit("b", [&] { append(1, {note(41)}); });
    undo_step(score, song_name);
    EXPECT_TRUE(can_redo());
    edit("c", [&] { append(1, {note(42)}); });
    EXPECT_FALSE(can_redo());
    EXPECT_EQ(undo_step(score, song_name), "c");
    EXPECT_EQ(undo_step(score, song_name), "a");
    EXPECT_TRUE(records_of(1).empty());
}

TEST_F(History, KeepsAtLeastAHundredStepsInOrder) {
    constexpr int EDITS = 250;
    for (int i = 0; i < EDITS; ++i) edit(std::to_string(i), [&] { append(1 + i % TRACK_COUNT, {note(10 + i % 60)}); });
    EXPECT_GE(undo_step_count(), UNDO_MIN_STEPS);
    EXPECT_LE(undo_step_count(), UNDO_MAX_STEPS);
    const int kept = undo_step_count();
    for (int i = EDITS - 1; i >= EDITS - kept; --i) ASSERT_EQ(undo_step(score, song_name), std::to_string(i));
    EXPECT_FALSE(can_undo());
    int left = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) left += int(records_of(t).size());
    EXPECT_EQ(left, EDITS - kept) << "exactly the kept steps were taken back";
}

// Whole-track edits on a full track: each step holds the track twice, so
// the byte budget, not the step count, bounds the history, and still at
// least 100 steps stay. Prints the facts the README quotes.
TEST_F(History, FullTrackEditsStayCompactAndUndoFast) {
    for (int i = 0; i < MAX_TRACK_UNITS; ++i) append(1, {note(10 + i % 60, VALUE_32ND)});
    constexpr int EDITS = 1000;
    for (int i = 0; i < EDITS; ++i)
        edit("Transpose", [&] {
            TrackBuffer& records = edit_track_records(score, 1);
            for (int j = 1; j <= TRACK_SLOTS; ++j) records.slot(j).sample = uint8_t(1 + i % 30);
        });
    EXPECT_GE(undo_step_count(), UNDO_MIN_STEPS);
    EXPECT_LE(undo_history_bytes(), UNDO_MAX_BYTES + 2 * sizeof(TrackBuffer) * UNDO_MIN_STEPS);
    const auto t0 = std::chrono::steady_clock::now();
    undo_step(score, song_name);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ history ] 1000 full-track edits: %d steps kept, %zu bytes; one Undo of a full track: %.3f ms\n",
                undo_step_count(), undo_history_bytes(), ms);

    undo_reset();
    for (int i = 0; i < EDITS; ++i) edit("Note", [&] { append(2, {note(30)}); delete_at_index(score, 2, 1); append(2, {note(31 + i % 20)}); });
    std::printf("[ history ] 1000 note edits: %d steps kept, %zu bytes\n", undo_step_count(), undo_history_bytes());
}

// --- in the editor ---------------------------------------------------------------

class EditorHistory : public editor_test::EditorScenario {
protected:
    int records_in(int track) {
        track_records(ed->score, track);
        return ed->score.next_index[track] - 1;
    }
    // The main loop drops keys already waiting when it starts to wait, so
    // a key comes after a few polls of its own.
    void key(uint8_t code) {
        script_wait(5);
        script_key(code);
        script_wait(10);
    }
};

TEST_F(EditorHistory, UndoAndRedoAreTheLastItemsOfTheEditMenu) {
    EXPECT_EQ(menu_item_texts(2), "Cut;Copy;Paste;Clear;Transpose;Key Signature;Goto Page;Undo;Redo");
    EXPECT_EQ(hot_key_command(KEY_CTRL_Z, 0), CMD_UNDO);
    EXPECT_EQ(hot_key_command(KEY_CTRL_Y, 0), CMD_REDO);
    // The note about a step sits between the last title and the status line.
    start();
    set_text_style(SMALL_FONT, HORIZ_DIR, menu_settings().text_size);
    EXPECT_LT(menu_title_left(MENU_COUNT_BAR) + text_width(menu_title_text(MENU_COUNT_BAR)), HISTORY_NOTE_X1);
    EXPECT_LT(HISTORY_NOTE_X2, STATUS_BOX.x1);
}

TEST_F(EditorHistory, ThreeNotesTwoUndosOneRedoLeaveTwo) {
    start();
    for (int x : {19, 38, 57}) {  // rows 1, 2 and 3
        script_click(x, 62, BUTTON_LEFT);
        script_wait(int(DOUBLE_CLICK_MS));
    }
    key(KEY_CTRL_Z);
    key(KEY_CTRL_Z);
    run_until_dry();
    EXPECT_EQ(records_in(1), 1);
    EXPECT_EQ(history_note(), "Undo Note");
    key(KEY_CTRL_Y);
    run_until_dry();
    EXPECT_EQ(records_in(1), 2);
    EXPECT_EQ(history_note(), "Redo Note");
    // Through the menu as well.
    choose(2, 8);
    script_wait(10);
    run_until_dry();
    EXPECT_EQ(records_in(1), 1);
    EXPECT_TRUE(ed->modified);
}

TEST_F(EditorHistory, RestsFilledByMovingForwardAreOneStep) {
    start();
    script_move(300, 200);
    script_wait(5);
    script_wheel(1);
    script_wait(10);
    run_until_dry();
    ASSERT_EQ(ed->score.current_sheet, 1) << "an empty score has no sheet after the first to turn to";
    insert_at_index(ed->score, 1, uint16_t(period_table[40]), VALUE_WHOLE, 1, 0, TRACK_SLOTS + 1);
    insert_at_index(ed->score, 1, uint16_t(period_table[40]), VALUE_WHOLE, 1, 0, TRACK_SLOTS + 1);
    ed->score.track_length[1] = 2 * SHEET_UNITS;
    script_wheel(1);
    script_wait(10);
    run_until_dry();
    ASSERT_EQ(ed->score.current_sheet, 2);
    EXPECT_EQ(ed->score.track_length[2], SHEET_UNITS) << "the sheet left behind was filled with rests";
    key(KEY_CTRL_Z);
    run_until_dry();
    EXPECT_EQ(ed->score.current_sheet, 1);
    EXPECT_EQ(ed->score.track_length[2], 0);
    EXPECT_EQ(records_in(2), 0);
    EXPECT_EQ(records_in(1), 2);
}

// The time of one Undo the user sees: the step applied and all four systems
// repainted, after an edit of a whole, full track.
// Prints how long it takes for the README; timing is checked by hand.
TEST_F(EditorHistory, UndoOfAFullTrackPutsItBack) {
    start();
    for (int i = 0; i < MAX_TRACK_UNITS; ++i)
        insert_at_index(ed->score, 1, uint16_t(period_table[10 + i % 60]), VALUE_32ND, 1, 0, TRACK_SLOTS + 1);
    ed->score.track_length[1] = MAX_TRACK_UNITS;
    history_before(*ed);
    TrackBuffer& records = edit_track_records(ed->score, 1);
    for (int j = 1; j <= TRACK_SLOTS; ++j) records.slot(j).sample = 2;
    history_after(*ed, "Transpose");
    const auto t0 = std::chrono::steady_clock::now();
    undo_command(*ed);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ history ] one Undo of a full track, with the repaint: %.2f ms\n", ms);
    EXPECT_EQ(track_records(ed->score, 1).slot(TRACK_SLOTS).sample, 1);
}

TEST_F(EditorHistory, NothingToUndoSaysSo) {
    start();
    key(KEY_CTRL_Z);
    run_until_dry();
    EXPECT_EQ(history_note(), "Nothing to Undo");
    script_click(60, 62, BUTTON_LEFT);
    script_wait(20);
    run_until_dry();
    EXPECT_EQ(history_note(), "") << "the next edit clears the note";
}

// The wheel over the staves turns sheets; forward it stops at the last
// sheet holding notes, so no rests are added past the end.
TEST_F(EditorHistory, WheelTurnsSheetsWithinTheScore) {
    const struct {
        const char* what;
        int x, y;
        std::vector<int> turns;
        int sheet;
        int furthest;  // the furthest sheet shown on the way
    } cases[] = {
        {"one notch down", 300, 200, {1}, 2, 2},
        {"far down stops at the last sheet with notes", 300, 200, {1, 1, 1, 1, 1}, 3, 3},
        {"down then up", 300, 200, {2, -1}, 2, 3},
        {"up on the first sheet stays", 300, 200, {-1}, 1, 1},
        {"over the palette nothing turns", 300, 465, {1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ed = std::make_unique<EditorState>();
        start();
        // Whole notes on track 1 fill sheets 1 to 3 (three per sheet is
        // 96 units: a whole note is 32).
        for (int i = 0; i < 3; ++i)
            insert_at_index(ed->score, 1, uint16_t(period_table[40]), VALUE_WHOLE, 1, 0, TRACK_SLOTS + 1);
        ed->score.track_length[1] = 3 * SHEET_UNITS;
        int16_t lengths[TRACK_COUNT + 1];
        std::copy(ed->score.track_length, ed->score.track_length + TRACK_COUNT + 1, lengths);
        script_move(c.x, c.y);
        script_wait(5);
        for (int t : c.turns) {
            script_wheel(t);
            script_wait(10);
        }
        run_until_dry();
        EXPECT_EQ(ed->score.current_sheet, c.sheet);
        EXPECT_EQ(window_depth(), 0) << "no message on the way";
        EXPECT_LE(ed->score.track_length[1], lengths[1]) << "no rests past the end";
        // The other tracks got rests up to the furthest sheet left behind.
        for (int t = 2; t <= TRACK_COUNT; ++t) EXPECT_EQ(ed->score.track_length[t], (c.furthest - 1) * SHEET_UNITS);
    }
}

}  // namespace

// Edit Sample's attributes and the colours are steps like any edit, mixed
// with the score's; names keep their characters exactly.
TEST_F(EditorHistory, SampleAttributesAndColoursAreUndoneAndRedone) {
    start();
    ed->song.samples[5] = SampleInfo{"five", 4000, 2, 20, 100, 200};
    const uint8_t colour_before = ed->score.sample_colour[5];
    const uint8_t colour_after = uint8_t(colour_before == 3 ? 4 : 3);

    history_before(*ed);
    ed->song.samples[5].name = "a name of 22 chars ...";
    ed->song.samples[5].volume = 33;
    ed->song.samples[5].fine_tune = -7;
    ed->song.samples[5].loop_start = 1000;
    ed->song.samples[5].loop_length = 2000;
    ed->score.sample_colour[5] = colour_after;
    history_after(*ed, "Edit Sample");
    history_before(*ed);
    ed->song.song_name = "later";
    history_after(*ed, "Song Name");

    undo_command(*ed);
    EXPECT_EQ(ed->song.samples[5].name, "a name of 22 chars ...") << "only the song name was undone";
    undo_command(*ed);
    EXPECT_EQ(history_note(), "Undo Edit Sample");
    const SampleInfo& s = ed->song.samples[5];
    EXPECT_EQ(s.name, "five");
    EXPECT_EQ(s.volume, 20);
    EXPECT_EQ(s.fine_tune, 2);
    EXPECT_EQ(s.loop_start, 100u);
    EXPECT_EQ(s.loop_length, 200u);
    EXPECT_EQ(s.length, 4000u);
    EXPECT_EQ(ed->score.sample_colour[5], colour_before);

    redo_command(*ed);
    EXPECT_EQ(s.name, "a name of 22 chars ...");
    EXPECT_EQ(s.volume, 33);
    EXPECT_EQ(s.fine_tune, -7);
    EXPECT_EQ(s.loop_start, 1000u);
    EXPECT_EQ(s.loop_length, 2000u);
    EXPECT_EQ(ed->score.sample_colour[5], colour_after);
}

// Load Sample and Remove Sample rewrite the sample swap file, which the
// history does not hold: once they changed the table, no earlier step may
// put old attributes over the new data, so the history starts afresh. A
// Load that was cancelled keeps it.
TEST_F(EditorHistory, ChangingTheSampleDataStartsAFreshHistory) {
    const struct {
        const char* what;
        bool changes_table;
    } cases[] = {{"loaded", true}, {"cancelled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        history_before(*ed);
        ed->song.samples[2] = SampleInfo{"old", 400, 0, 64, 0, 0};
        history_after(*ed, "Edit Sample");
        ASSERT_TRUE(can_undo());

        history_before(*ed);
        if (c.changes_table) ed->song.samples[2] = SampleInfo{"new.sam", 1200, 0, 64, 0, 0};
        history_forget_if_samples_changed(*ed);
        history_after(*ed, "Load Sample");
        EXPECT_EQ(can_undo(), !c.changes_table);
        EXPECT_FALSE(can_redo());
    }
}
