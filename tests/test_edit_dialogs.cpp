// The Transpose, Key Signature, Goto Page and Song Name dialogs, driven
// through their windows with scripted clicks and keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editing/edit_dialogs.h"
#include "editing/hilight.h"
#include "module/song.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "support/dialog_test_support.h"
#include "support/notation_test_support.h"

using namespace notation_test;
using namespace dialog_test;

namespace {

// Where the dialogs put their widgets.
constexpr Point OCTAVE_SELECTOR{380, 190};
constexpr Point HALF_STEP_SELECTOR{380, 210};
constexpr Point TRANSPOSE_DONE{270, 235};
constexpr Point TRANSPOSE_CANCEL{370, 235};
constexpr Point SHARPS_SELECTOR{400, 220};
constexpr Point FLATS_SELECTOR{400, 240};
constexpr Point KEY_OK{270, 269};
constexpr Point KEY_CANCEL{370, 269};
constexpr Point PAGE_FIELD{350, 240};  // right of the text
// PAGE_OK and PAGE_CANCEL share a y and differ only in x, which the case labels of the one-click
// test below rely on to name the button.
constexpr Point PAGE_OK{295, 260};
constexpr Point PAGE_CANCEL{345, 260};
constexpr Point NAME_FIELD{370, 240};
constexpr Point NAME_OK{285, 263};
constexpr Point NAME_CANCEL{355, 263};

class EditDialogs : public SongScreen {
protected:
    void SetUp() override {
        SongScreen::SetUp();
        // Every track is drawn before any script runs, so the screens the tests grab and compare
        // show the score behind each dialog.
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
        // These opening polls are queued ahead of each test's clicks, giving the dialog time to
        // open before the first input arrives.
        script_wait(OPEN_POLLS);
    }

    // The screen a dialog shows while it waits for the first click.
    template <typename Dialog>
    void picture(const std::string& name, Dialog dialog) {
        // The screen before the dialog opens, kept both to prove the dialog drew something and to
        // paint back afterwards.
        const Pixels background = grab({0, 0, 639, 479});
        // With the script emptied the dialog gets no input at all, so it must still be waiting
        // when the script runs out, and finishes is expected to be false.
        script_reset();
        EXPECT_FALSE(finishes(dialog));
        EXPECT_TRUE(grab({0, 0, 639, 479}) != background) << name << " shows nothing";
        dump_png(name);  // into $DAVADEZ_PNG_DIR when set
        // The dialog never returned, so its window is dropped by resetting the toolkit, and the
        // saved pixels are copied back in row order, leaving the next picture the same background
        // to compare with.
        reset_toolkit();
        size_t i = 0;
        for (auto& row : g_framebuffer)
            for (auto& px : row) px = background[i++];
    }

    // Whole notes filling `sheets` sheets of track 1.
    void fill_track1(int sheets) {
        // Each appended record is a whole note of pitch index 40 on track 1; fill_track1(20) gives
        // the twenty sheets that make 7 a valid page and 129 a refused one in the Goto Page tests.
        for (int i = 0; i < sheets; ++i) append(1, {NoteRecord{uint16_t(period_table[40]), VALUE_WHOLE, 1, 0}});
    }
};

// --- Transpose -----------------------------------------------------------------

TEST_F(EditDialogs, TransposeDoneMovesTheHilightedNotesByBothSelectors) {
    const struct {
        const char* name;
        int start;                          // pitch index of the note
        int octave_entry, half_step_entry;  // 0-based entries of the two lists
        int want_index;
        uint16_t want_accidental;
    } cases[] = {
        {"+1 octave -11 half steps: up a half step, spelled sharp", 37, 4, 22, 38, ACCIDENTAL_SHARP},
        {"0 and -1 on E: E flat", 41, 5, 12, 40, ACCIDENTAL_FLAT},
        {"-2 octaves +3 half steps", 37, 7, 8, 37 - 24 + 3, ACCIDENTAL_SHARP},
        {"+5 octaves and +11: off the table, unchanged", 60, 0, 0, 60, ACCIDENTAL_NONE},
        {"-5 octaves -11 from the lowest C", 1, 10, 22, 1, ACCIDENTAL_NONE},
        {"both left at 0", 37, 5, 11, 37, ACCIDENTAL_NONE},
    };
    // Octave entry e moves 5 - e octaves and half step entry e moves 11 - e half steps, so entries
    // 5 and 11 are the zeros the lists start on. The first case is 37 + 12 - 11 = 38; the fourth,
    // 60 + 60 + 11, lands off the period table, which leaves the note as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty score with a single quarter note on track 2, read back
        // below as the first record of that track.
        clear_all_tracks(score);
        append(2, {NoteRecord{uint16_t(period_table[c.start]), VALUE_QUARTER, 3, 0}});
        redraw_track(score, 2);
        // The hilight's third value is 2, the track the note was put on.
        g_hilight = Hilight{12, 31, 2};
        new_script();
        pick(OCTAVE_SELECTOR, 5, c.octave_entry);
        pick(HALF_STEP_SELECTOR, 11, c.half_step_entry);
        click(TRANSPOSE_DONE);
        ASSERT_TRUE(finishes([&] { transpose_dialog(score); }));
        const NoteRecord r = records_of(2)[0];
        EXPECT_EQ(r.period, period_table[c.want_index]);
        EXPECT_EQ(r.effect_word & ACCIDENTAL_MASK, c.want_accidental);
        EXPECT_EQ(button_free_slot(), 1) << "the buttons are released";
    }
}

TEST_F(EditDialogs, TransposeCancelAndDoneWithoutHilightChangeNothing) {
    // The half note and effect word 0x0123 are set so that same_record shows nothing in the record
    // was touched, not only the period.
    const NoteRecord n{uint16_t(period_table[45]), VALUE_HALF, 2, 0x0123};
    append(1, {n});
    redraw_track(score, 1);
    const Pixels screen = grab({0, 0, 639, 479});

    // Here the hilight covers the note's track 1 and an octave entry is picked, so only Cancel
    // keeps the note unchanged.
    g_hilight = Hilight{12, 31, 1};
    pick(OCTAVE_SELECTOR, 5, 3);
    click(TRANSPOSE_CANCEL);
    ASSERT_TRUE(finishes([&] { transpose_dialog(score); }));
    EXPECT_TRUE(same_record(records_of(1)[0], n));
    EXPECT_TRUE(grab({0, 0, 639, 479}) == screen) << "the window put the screen back";

    // An empty Hilight gives Done nothing to move, yet the dialog still has to close.
    g_hilight = Hilight{};
    new_script();
    pick(HALF_STEP_SELECTOR, 11, 10);
    click(TRANSPOSE_DONE);
    ASSERT_TRUE(finishes([&] { transpose_dialog(score); })) << "no message either";
    EXPECT_TRUE(same_record(records_of(1)[0], n));
}

// --- Key Signature ---------------------------------------------------------------

TEST_F(EditDialogs, KeySignatureRefusesSharpsAndFlatsTogether) {
    // Sharps go from entry 0 to 3 and flats from 0 to 2; the second argument of pick is the entry
    // the list shows before the choice.
    pick(SHARPS_SELECTOR, 0, 3);
    pick(FLATS_SELECTOR, 0, 2);
    click(KEY_OK);
    EXPECT_TRUE(shows_message(BOTH_KEY_ACCIDENTALS_MESSAGE, [&] { key_signature_dialog(score); }));
    EXPECT_EQ(score.key_sharps, 3) << "the selectors write at once";
    EXPECT_EQ(score.key_flats, 2);

    // Again, this time clicking the message away and putting the sharps back to 0.
    score.key_sharps = score.key_flats = 0;
    new_script();
    pick(SHARPS_SELECTOR, 0, 3);
    pick(FLATS_SELECTOR, 0, 2);
    click(KEY_OK);
    // Continue closes the message and the dialog goes on waiting, so the sharps can be put back to
    // 0 and OK accepted.
    click(CONTINUE);
    pick(SHARPS_SELECTOR, 3, 0);
    click(KEY_OK);
    ASSERT_TRUE(finishes([&] { key_signature_dialog(score); }));
    EXPECT_EQ(score.key_sharps, 0);
    EXPECT_EQ(score.key_flats, 2);
}

TEST_F(EditDialogs, KeySignatureCancelRestoresBothCounts) {
    const struct {
        uint8_t sharps, flats;
    } starts[] = {{0, 0}, {4, 0}, {0, 5}};
    for (const auto& s : starts) {
        SCOPED_TRACE(std::to_string(s.sharps) + " sharps, " + std::to_string(s.flats) + " flats");
        score.key_sharps = s.sharps;
        score.key_flats = s.flats;
        new_script();
        // The picked entries differ from every start, so Cancel has to undo selectors that already
        // wrote into the score.
        pick(SHARPS_SELECTOR, s.sharps, 1);
        pick(FLATS_SELECTOR, s.flats, 3);
        click(KEY_CANCEL);
        ASSERT_TRUE(finishes([&] { key_signature_dialog(score); }));
        EXPECT_EQ(score.key_sharps, s.sharps);
        EXPECT_EQ(score.key_flats, s.flats);
    }
}

TEST_F(EditDialogs, KeySignatureOkKeepsTheChoice) {
    score.key_flats = 2;
    // Flats are cleared before sharps are raised, so the pair never has both counts above zero
    // when OK is pressed.
    pick(FLATS_SELECTOR, 2, 0);
    pick(SHARPS_SELECTOR, 0, 5);
    click(KEY_OK);
    ASSERT_TRUE(finishes([&] { key_signature_dialog(score); }));
    EXPECT_EQ(score.key_sharps, 5);
    EXPECT_EQ(score.key_flats, 0);
}

// --- Goto Page ----------------------------------------------------------------------

TEST_F(EditDialogs, GotoPageRejectsNumbersOutsideTheSheetsAndKeepsTheLastGoodOne) {
    fill_track1(20);
    // Enter after each number commits and checks it: 7 becomes the choice, then 129 brings the
    // range message while the sheet stays 1.
    retype(PAGE_FIELD, "7", 1);
    retype(PAGE_FIELD, "129", 1);
    EXPECT_TRUE(shows_message(PAGE_RANGE_MESSAGE, [&] { goto_page_dialog(score); }));
    EXPECT_EQ(score.current_sheet, 1);

    new_script();
    retype(PAGE_FIELD, "7", 1);
    retype(PAGE_FIELD, "129", 1);
    click(CONTINUE);
    click(PAGE_OK);
    ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
    EXPECT_EQ(score.current_sheet, 7) << "the number chosen before 129";

    // With no number chosen before, OK goes to sheet 1.
    goto_sheet(score, 5);
    ASSERT_EQ(score.current_sheet, 5);
    new_script();
    retype(PAGE_FIELD, "129", 1);
    click(CONTINUE);
    click(PAGE_OK);
    ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
    EXPECT_EQ(score.current_sheet, 1);
}

// No sheets are filled here; numbers such as 0 and -4 get the range message, while text that is
// not a whole number, the empty field included, gets the invalid number message.
TEST_F(EditDialogs, GotoPageMessagesForBadText) {
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"0", PAGE_RANGE_MESSAGE}, {"-4", PAGE_RANGE_MESSAGE}, {"99999999999", PAGE_RANGE_MESSAGE},
        {"abc", INVALID_NUMBER_MESSAGE}, {"12x", INVALID_NUMBER_MESSAGE}, {"", INVALID_NUMBER_MESSAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        new_script();
        retype(PAGE_FIELD, c.typed, 1);
        EXPECT_TRUE(shows_message(c.message, [&] { goto_page_dialog(score); }));
    }
}

// SHEET_COUNT sheets make 128 a valid page; the untouched field and the cancelled 64 both leave
// sheet 1, and +3 shows a leading sign is accepted.
TEST_F(EditDialogs, GotoPageGoesToTheSheetTypedOrStaysOnCancel) {
    fill_track1(SHEET_COUNT);
    const struct {
        const char* typed;  // nullptr: the field is left alone
        bool cancel;
        int want_sheet;
    } cases[] = {{"128", false, 128}, {nullptr, false, 1}, {"64", true, 1}, {"+3", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        // Reset before each case, since a passing case leaves the score on another sheet.
        first_sheet(score);
        score.current_sheet = 1;
        new_script();
        if (c.typed) retype(PAGE_FIELD, c.typed, 1);
        click(c.cancel ? PAGE_CANCEL : PAGE_OK);
        ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
        EXPECT_EQ(score.current_sheet, c.want_sheet);
    }
}

// Typing into the field and then clicking OK or Cancel, without Enter: the
// click ends the typing and is taken by the button, one click as the user
// expects, and Cancel does not check the text it throws away.
TEST_F(EditDialogs, GotoPageTakesOneClickOnAButtonAfterTyping) {
    fill_track1(20);
    const struct {
        const char* typed;
        Point button;
        int want_sheet;
    } cases[] = {{"4", PAGE_OK, 4}, {"6", PAGE_CANCEL, 1}, {"abc", PAGE_CANCEL, 1}, {"129", PAGE_CANCEL, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.button.x == PAGE_OK.x ? " OK" : " Cancel"));
        first_sheet(score);
        new_script();
        type_into(PAGE_FIELD, c.typed, 1);
        click(c.button);
        ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
        EXPECT_EQ(score.current_sheet, c.want_sheet);
    }
}

// A number refused on the way to OK gets its message, and the dialog stays
// open with the number chosen before.
TEST_F(EditDialogs, GotoPageRefusedNumberOnTheWayToOkKeepsTheDialogOpen) {
    fill_track1(20);
    // 129 is typed without Enter, so it is checked only when the click on OK ends the typing.
    type_into(PAGE_FIELD, "129", 1);
    click(PAGE_OK);
    EXPECT_TRUE(shows_message(PAGE_RANGE_MESSAGE, [&] { goto_page_dialog(score); }));

    new_script();
    retype(PAGE_FIELD, "7", 1);
    type_into(PAGE_FIELD, "129", 1);
    click(PAGE_OK);
    click(CONTINUE);
    // After Continue the dialog waits again with nothing applied, so the script ends inside it;
    // reset_toolkit then drops the window it left open.
    EXPECT_FALSE(finishes([&] { goto_page_dialog(score); })) << "still waiting after the message";
    EXPECT_EQ(score.current_sheet, 1);
    reset_toolkit();

    new_script();
    retype(PAGE_FIELD, "7", 1);
    type_into(PAGE_FIELD, "129", 1);
    click(PAGE_OK);
    click(CONTINUE);
    // The second OK, with no typing pending, takes the 7 committed earlier.
    click(PAGE_OK);
    ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
    EXPECT_EQ(score.current_sheet, 7);
}

TEST_F(EditDialogs, GotoPageDropsTheHilightOfTheSheetLeft) {
    fill_track1(10);
    // The hilight lies on track 3, and show_hilight draws its band, so the pixel check below would
    // see a band left behind.
    g_hilight = Hilight{50, 107, 3};
    show_hilight();
    retype(PAGE_FIELD, "4", 1);
    click(PAGE_OK);
    ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
    EXPECT_EQ(score.current_sheet, 4);
    EXPECT_FALSE(hilight_active());
    EXPECT_EQ(screen_pixel(60, staff_top(3) + 40), WHITE) << "no band on the new sheet";
}

TEST_F(EditDialogs, WholeNumbersAreDigitsWithAnOptionalSign) {
    const struct {
        const char* text;
        bool ok;
        long value;
    } cases[] = {{"1", true, 1},    {"128", true, 128}, {"+7", true, 7}, {"-3", true, -3}, {"007", true, 7},
                 {"", false, 0},    {"+", false, 0},    {" 5", false, 0}, {"5 ", false, 0}, {"1.5", false, 0},
                 {"12a", false, 0}};
    for (const auto& c : cases) {
        // v starts at a sentinel and is compared only when parsing succeeds, so what a failed
        // parse leaves in it is not part of the rule.
        long v = 12345;
        EXPECT_EQ(parse_whole_number(c.text, v), c.ok) << "\"" << c.text << "\"";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << "\"" << c.text << "\"";
        }
    }
    long v = 0;
    // A fifteen-digit number still parses as a whole number, leaving its size to the range check;
    // this is why 99999999999 gets the range message in Goto Page rather than the invalid one.
    ASSERT_TRUE(parse_whole_number("123456789012345", v));
    EXPECT_GT(v, 128);
}

// --- Song Name ---------------------------------------------------------------------

// 22 bytes at most, and never half a character: a letter typed beyond ASCII
// that would not fit whole is left out.
TEST_F(EditDialogs, SongNameKeepsTheFirst22CharactersOnOk) {
    // Texts are compared by bytes: the first drops three letters past 22; the second has 21
    // letters and a two-byte character, 23 bytes, so the character is left out whole; the third
    // has 20 letters, and with the character is exactly 22.
    const struct {
        std::string typed, want;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUV"},
        {"ABCDEFGHIJKLMNOPQRSTU\xc3\xa9", "ABCDEFGHIJKLMNOPQRSTU"},
        {"ABCDEFGHIJKLMNOPQRST\xc3\xa9", "ABCDEFGHIJKLMNOPQRST\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        song.song_name.clear();
        new_script();
        // Nothing is erased, as the name was cleared just before.
        retype(NAME_FIELD, c.typed, 0);
        click(NAME_OK);
        ASSERT_TRUE(finishes([&] { song_name_dialog(song.song_name); }));
        EXPECT_EQ(song.song_name, c.want);
    }
}

// Cancel keeps the old name; Enter in the field is OK at once.
TEST_F(EditDialogs, SongNameCancelKeepsTheOldNameAndEnterTakesTheNew) {
    song.song_name = "old tune";
    // Four backspaces remove tune from the end of old tune, and typing new gives old new, which
    // Cancel throws away.
    type_into(NAME_FIELD, "new", 4);
    click(NAME_CANCEL);
    ASSERT_TRUE(finishes([&] { song_name_dialog(song.song_name); }));
    EXPECT_EQ(song.song_name, "old tune");

    new_script();
    // With Enter the dialog ends without any click, and the name becomes old new.
    retype(NAME_FIELD, "new", 4);  // typed, then Enter
    ASSERT_TRUE(finishes([&] { song_name_dialog(song.song_name); }));
    EXPECT_EQ(song.song_name, "old new");
}

// The click that ends the typing is also taken as the button's press, so one click is enough for
// either button.
TEST_F(EditDialogs, SongNameTakesOneClickOnAButtonAfterTyping) {
    const struct {
        Point button;
        const char* want;
    } cases[] = {{NAME_OK, "old new"}, {NAME_CANCEL, "old tune"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        song.song_name = "old tune";
        new_script();
        type_into(NAME_FIELD, "new", 4);
        click(c.button);
        ASSERT_TRUE(finishes([&] { song_name_dialog(song.song_name); }));
        EXPECT_EQ(song.song_name, c.want);
    }
}

// The dialogs' loop reads either button: a right press on OK or Cancel
// works like a left one, after Enter or straight from the field.
TEST_F(EditDialogs, RightPressOnOkOrCancelWorksLikeALeftOne) {
    fill_track1(20);
    const struct {
        bool ok, enter;
        int want_sheet;
        const char* want_name;
    } cases[] = {{true, true, 5, "old new"}, {true, false, 5, "old new"}, {false, true, 1, "old tune"},
                 {false, false, 1, "old tune"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ok ? "OK" : "Cancel") + (c.enter ? " after Enter" : " from the field"));
        first_sheet(score);
        new_script();
        // retype ends the typing with Enter before the right press comes, while type_into leaves
        // the field still in typing when it does.
        c.enter ? retype(PAGE_FIELD, "5", 1) : type_into(PAGE_FIELD, "5", 1);
        click(c.ok ? PAGE_OK : PAGE_CANCEL, BUTTON_RIGHT);
        ASSERT_TRUE(finishes([&] { goto_page_dialog(score); }));
        EXPECT_EQ(score.current_sheet, c.want_sheet);

        song.song_name = "old tune";
        new_script();
        type_into(NAME_FIELD, "new", 4);  // (Enter there is OK already)
        click(c.ok ? NAME_OK : NAME_CANCEL, BUTTON_RIGHT);
        ASSERT_TRUE(finishes([&] { song_name_dialog(song.song_name); }));
        EXPECT_EQ(song.song_name, c.want_name);
    }
}

// --- pictures ------------------------------------------------------------------------

TEST_F(EditDialogs, PicturesOfTheFourDialogs) {
    // A non-default name and two sharps give those dialogs something to show; each picture
    // restores the background before the next.
    song.song_name = "Tesk Song";
    score.key_sharps = 2;
    picture("transpose_dialog", [&] { transpose_dialog(score); });
    picture("key_signature_dialog", [&] { key_signature_dialog(score); });
    picture("goto_page_dialog", [&] { goto_page_dialog(score); });
    picture("song_name_dialog", [&] { song_name_dialog(song.song_name); });
}

}  // namespace
