// The two dialogs of Load: the sample that takes over sample 31's notes,
// and File Settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/file_commands.h"
#include "app/load_dialogs.h"
#include "module/import.h"
#include "notation/sheet.h"
#include "support/module_test_support.h"

using namespace module_test;

namespace {

// Six pixels in from the field's right end and five below its top, so the click lands past any
// short text already in it.
constexpr Point SAMPLE_31_FIELD{SAMPLE_31_FIELD_X + SAMPLE_31_FIELD_WIDTH - 6, SAMPLE_31_FIELD_Y + 5};  // right of the text
constexpr Point SAMPLE_31_OK_POINT{(SAMPLE_31_OK.x1 + SAMPLE_31_OK.x2) / 2, (SAMPLE_31_OK.y1 + SAMPLE_31_OK.y2) / 2};
// Fixed screen points of the File Settings dialog's two selectors and its OK and Cancel buttons,
// used by pick and click below.
constexpr Point SHARPS_SELECTOR{380, 220};
constexpr Point OPTIMIZE_SELECTOR{393, 240};
constexpr Point SETTINGS_OK{270, 269};
constexpr Point SETTINGS_CANCEL{370, 269};
// The longest texts typed here have two characters ("30", "31", "-2"), so four erasures empty the
// field before each new text.
constexpr int ERASE = 4;  // more than any text typed here

// Each test writes its own module under path() and loads it into the fixture's song and score;
// records_of(t) then gives track t's records.
class ImportDialogs : public ModuleTest {
protected:
    // A module from elsewhere whose sample 31 holds data; channel 2 plays
    // samples 31, 3 and 31.
    void write_sample_31_module() {
        ModBuilder mod;
        // Ten words of data: after the load, samples[SAMPLE_COUNT], the slot of sample 31, reports
        // a length of 20.
        mod.sample_words[31] = 10;
        mod.sample_names[31] = "thirty-one";
        // The second argument counts rows from 1: rows 1, 3 and 5 come back as records 0, 2 and 4
        // of track 2.
        mod.cell(0, 1, 2) = Cell{428, 31, 0};
        mod.cell(0, 3, 2) = Cell{428, 3, 0};
        // A row with sample 31 and no note; the first test still expects its record renumbered.
        mod.cell(0, 5, 2) = Cell{0, 31, 0x0C10};
        write_file(path("s31.mod"), mod.bytes());
    }
    // Types each text into the field and presses OK; every text but the last
    // has its message clicked away.
    static void answer(const std::vector<std::string>& typed) {
        // A fresh script per call, so answers from an earlier load never carry into the next.
        new_script();
        for (size_t i = 0; i < typed.size(); ++i) {
            type_into(SAMPLE_31_FIELD, typed[i], ERASE);
            click(SAMPLE_31_OK_POINT);
            // Only a refused answer brings a message to click away; the last text's outcome is
            // left for the caller to check.
            if (i + 1 < typed.size()) click(CONTINUE);
        }
    }
    // Sharps stay sharps and nothing is optimised, so the tests can expect exactly one record per
    // pattern row.
    void run_load() { load_and_show(path("s31.mod"), song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_NONE); }
};

TEST_F(ImportDialogs, Sample31AsksUntilANumberFrom1To30IsGiven) {
    write_sample_31_module();
    // Each case's last text decides the message; the earlier texts of a sequence are refused first
    // and their messages clicked away by answer.
    const struct {
        std::vector<std::string> typed;
        const char* message;
    } refused[] = {
        {{"0"}, SAMPLE_31_RANGE_MESSAGE},
        {{"31"}, SAMPLE_31_RANGE_MESSAGE},
        {{"-2"}, SAMPLE_31_RANGE_MESSAGE},
        {{"x"}, SAMPLE_31_INVALID_MESSAGE},
        {{""}, SAMPLE_31_INVALID_MESSAGE},
        {{"0", "31", "x"}, SAMPLE_31_INVALID_MESSAGE},
    };
    // Each case loads the same file again and expects the message of its last text.
    for (const auto& c : refused) {
        SCOPED_TRACE("last typed \"" + c.typed.back() + "\"");
        answer(c.typed);
        EXPECT_TRUE(notation_test::shows_message(c.message, [&] { run_load(); }));
    }

    // Three refusals of both kinds, then 5 is accepted and the load runs to its end.
    answer({"0", "31", "x", "5"});
    ASSERT_TRUE(finishes([&] { run_load(); }));
    const std::vector<NoteRecord> two = records_of(2);
    ASSERT_EQ(two.size(), size_t(PATTERN_ROWS));
    // Record 0 is row 1, where sample 31 played; record 2 keeps sample 3 untouched.
    EXPECT_EQ(two[0].sample, 5);
    EXPECT_EQ(two[2].sample, 3);
    EXPECT_EQ(two[4].sample, 5) << "a rest of sample 31 too";
    // Only the notes are renumbered: sample 31's own slot keeps its data and name.
    EXPECT_EQ(song.samples[SAMPLE_COUNT].length, 20) << "sample 31 itself stays";
    EXPECT_EQ(song.samples[SAMPLE_COUNT].name, "thirty-one");
    // The OK button's slot is free again, so the dialog leaves no button behind.
    EXPECT_EQ(button_free_slot(), 1) << "the button is released";
}

// OK without typing takes the field's first guess, 1; the second load shows 30, the top of the
// range, is accepted too.
TEST_F(ImportDialogs, Sample31OkRightAfterTypingAndTheFirstGuess) {
    write_sample_31_module();
    new_script();
    click(SAMPLE_31_OK_POINT);  // the field holds "1"
    ASSERT_TRUE(finishes([&] { run_load(); }));
    ASSERT_EQ(records_of(2).size(), size_t(PATTERN_ROWS));
    EXPECT_EQ(records_of(2)[0].sample, 1);

    new_script();
    retype(SAMPLE_31_FIELD, "30", ERASE);  // Enter only ends the editing
    click(SAMPLE_31_OK_POINT);
    ASSERT_TRUE(finishes([&] { run_load(); }));
    EXPECT_EQ(records_of(2)[0].sample, 30);
}

// The question is asked only when a row names sample 31: data alone in
// its slot changes nothing the score plays.
TEST_F(ImportDialogs, Sample31IsAskedOnlyWhenARowUsesIt) {
    // One cell at row 2 of channel 1 per case, read back as record 1 of track 1.
    const struct {
        const char* what;
        Cell cell;
        bool asks;
    } cases[] = {
        {"only its data", Cell{428, 3, 0}, false},
        {"a note of sample 31", Cell{428, 31, 0}, true},
        {"a row with sample 31 and no note", Cell{0, 31, 0x0C10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModBuilder mod;
        mod.sample_words[31] = 10;
        mod.sample_names[31] = "thirty-one";
        mod.cell(0, 2, 1) = c.cell;
        write_file(path("s31.mod"), mod.bytes());
        new_script();
        // OK is clicked only where the question should appear; an unanswered question leaves the
        // load waiting, so finishes would fail for a case that asks wrongly.
        if (c.asks) click(SAMPLE_31_OK_POINT);
        ASSERT_TRUE(finishes([&] { run_load(); }));
        // Asked and answered with the first guess, the sample becomes 1; not asked, the cell's own
        // sample 3 stays.
        EXPECT_EQ(records_of(1)[1].sample, c.asks ? 1 : c.cell.sample);
    }
}

// Its lines read without typos, one under the other without touching, all
// inside the border and above the field.
TEST_F(ImportDialogs, Sample31TextIsMendedAndFitsItsWindow) {
    std::string all;
    // Joins the lines with single spaces so the text is checked as one sentence, whatever its line
    // breaks.
    for (const char* line : SAMPLE_31_TEXT) all += std::string(all.empty() ? "" : " ") + line;
    EXPECT_EQ(all, "This module is using sample 31, however, DavaDez requires this area for its own use. Please enter "
                   "a new sample number in which all notes using sample 31 will be set equal to.");
    int previous_bottom = SAMPLE_31_WINDOW.y1;
    int y = SAMPLE_31_FIRST_LINE_Y;
    for (const char* line : SAMPLE_31_TEXT) {
        SCOPED_TRACE(line);
        notation_test::fill_screen(BLACK);
        dialog_label(SAMPLE_31_TEXT_X, int16_t(y), line);
        // Starts past the screen's far edges so the first drawn pixel sets all four bounds; x2
        // stays -1 if the line draws nothing.
        int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
        // Scans the whole 640 by 480 screen for non-black pixels, giving the line's bounding box.
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                if (screen_pixel(px, py) != BLACK) {
                    x1 = std::min(x1, px), x2 = std::max(x2, px);
                    y1 = std::min(y1, py), y2 = std::max(y2, py);
                }
        ASSERT_GE(x2, 0) << "the line is drawn";
        EXPECT_GT(x1, SAMPLE_31_WINDOW.x1);
        EXPECT_LT(x2, SAMPLE_31_WINDOW.x2) << "inside the right border";
        // The first line is compared with the window's top border, each later one with the bottom
        // of the line before.
        EXPECT_GT(y1, previous_bottom) << "below the line before";
        previous_bottom = y2;
        y += SAMPLE_31_LINE_STEP;
    }
    // Beyond the text: the field ends left of the right border, and OK starts more than ten pixels
    // below the field's top and ends inside the window.
    EXPECT_LT(previous_bottom, SAMPLE_31_FIELD_Y) << "the last line above the field";
    EXPECT_LT(SAMPLE_31_FIELD_X + SAMPLE_31_FIELD_WIDTH, SAMPLE_31_WINDOW.x2);
    EXPECT_GT(SAMPLE_31_OK.y1, SAMPLE_31_FIELD_Y + 10);
    EXPECT_LT(SAMPLE_31_OK.y2, SAMPLE_31_WINDOW.y2);
    EXPECT_EQ(std::string(SAMPLE_31_INVALID_MESSAGE), "You have entered an invalid number");
}

// Enter presses OK, and so does a right press on it, like every button;
// the window then gives the screen back whole.
TEST_F(ImportDialogs, Sample31OkTakesEnterAndARightPress) {
    // Enter alone presses OK with the field's first guess.
    write_sample_31_module();
    new_script();
    type_key(KEY_ENTER);
    ASSERT_TRUE(finishes([&] { run_load(); }));
    EXPECT_EQ(records_of(2)[0].sample, 1) << "the first guess";
    // The screen after the load is compared with a fresh repaint of every staff, so any pixel the
    // question left would differ.
    const Pixels after = notation_test::grab({0, 0, 639, 479});
    repaint_all_staves(score);
    EXPECT_TRUE(notation_test::grab({0, 0, 639, 479}) == after) << "nothing of the question is left";

    new_script();
    retype(SAMPLE_31_FIELD, "7", ERASE);
    // The field is retyped with its editing ended, then OK gets a right press.
    click(SAMPLE_31_OK_POINT, BUTTON_RIGHT);
    ASSERT_TRUE(finishes([&] { run_load(); }));
    EXPECT_EQ(records_of(2)[0].sample, 7);

    new_script();
    type_into(SAMPLE_31_FIELD, "9", ERASE);
    click(SAMPLE_31_OK_POINT, BUTTON_RIGHT);  // ends the typing and presses OK
    ASSERT_TRUE(finishes([&] { run_load(); }));
    EXPECT_EQ(records_of(2)[0].sample, 9);
}

// Both cases change both selectors; Cancel restores only sharps_as, while optimize_up_to takes the
// new choice, 3, either way.
TEST_F(ImportDialogs, FileSettingsCancelTakesBackOnlyTheSpelling) {
    const struct {
        const char* name;
        Point button;
        int16_t want_sharps_as;
    } cases[] = {
        {"Cancel", SETTINGS_CANCEL, READ_SHARPS_AS_SHARPS},
        {"OK", SETTINGS_OK, READ_SHARPS_AS_FLATS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t sharps_as = READ_SHARPS_AS_SHARPS, optimize_up_to = OPTIMIZE_ALL;
        new_script();
        pick(SHARPS_SELECTOR, 1, 0);     // Flats
        pick(OPTIMIZE_SELECTOR, 5, 2);   // 1/16
        click(c.button);
        ASSERT_TRUE(finishes([&] { file_settings_dialog(sharps_as, optimize_up_to); }));
        EXPECT_EQ(sharps_as, c.want_sharps_as);
        EXPECT_EQ(optimize_up_to, 3);
        EXPECT_EQ(button_free_slot(), 1);
    }
}

// First an empty script leaves the dialog open to inspect it; then OK with nothing changed must
// restore the screen and keep the values passed in.
TEST_F(ImportDialogs, FileSettingsShowsTheCurrentChoicesAndPutsTheScreenBack) {
    notation_test::fill_screen(LIGHTGREEN);
    const Pixels before = notation_test::grab({0, 0, 639, 479});
    int16_t sharps_as = READ_SHARPS_AS_FLATS, optimize_up_to = 2;
    new_script();
    // With no script the dialog waits for input, so finishes reports it unfinished with the window
    // still drawn.
    EXPECT_FALSE(finishes([&] { file_settings_dialog(sharps_as, optimize_up_to); }));
    // The window's cyan face, and a selector's box showing its entry.
    EXPECT_EQ(screen_pixel(225, 270), LIGHTGRAY) << "a button";
    // Row 250 crosses the window's left edge between x 209, still background, and x 211, the face.
    EXPECT_EQ(screen_pixel(211, 250), CYAN);
    EXPECT_EQ(screen_pixel(209, 250), LIGHTGREEN);
    // Clears the dialog left open and repaints the background before the second run.
    reset_toolkit();
    notation_test::fill_screen(LIGHTGREEN);

    new_script();
    click(SETTINGS_OK);
    ASSERT_TRUE(finishes([&] { file_settings_dialog(sharps_as, optimize_up_to); }));
    const Pixels after = notation_test::grab({0, 0, 639, 479});
    // first_difference names any pixel the window left behind.
    EXPECT_TRUE(after == before) << notation_test::first_difference({0, 0, 639, 479}, after, before);
    EXPECT_EQ(sharps_as, READ_SHARPS_AS_FLATS);
    EXPECT_EQ(optimize_up_to, 2);
}

}  // namespace
