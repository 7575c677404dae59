// The Sample menu's commands driven through their dialogs: the sample list,
// Set Current, Load, Save, Edit Attributes and Remove.
#include <filesystem>

#include "module/export.h"
#include "module/mod_file.h"
#include "samples/sample_commands.h"
#include "samples/sample_edit_dialog.h"
#include "support/mod_test_support.h"
#include "support/sample_test_support.h"
#include "ui/ui_context.h"

using namespace sample_test;

namespace {

// Edit Attributes' fields, right of any text they hold, and its swatches.
constexpr Point NAME_FIELD{410, 155};
constexpr Point VOLUME_FIELD{410, 185};
constexpr Point FINE_TUNE_FIELD{410, 230};
constexpr Point EDIT_DONE{320, 282};
constexpr int SWATCH_Y = 262;
// Each swatch is 11 pixels wide from x 227, and the added 5 lands inside it: swatch_x(2) is 227 +
// 22 + 5 = 254.
int swatch_x(int colour) { return 227 + 11 * colour + 5; }

// Rows count from 0 and samples from 1, so row 4 gives sample 5 and the last visible row, 21,
// gives 22. Select with nothing picked gives sample 1, and Cancel gives 0.
TEST_F(SampleDialogs, TheListShowsNumberedNamesAndGivesTheChosenSample) {
    song.samples[1].name = "Piano";
    song.samples[12].name = "Bass";
    const struct {
        const char* name;
        int row;  // -1: no row chosen
        bool cancel;
        int want;
    } cases[] = {
        {"Select without a choice", -1, false, 1},
        {"row 5", 4, false, 5},
        {"the last row that shows", 21, false, 22},
        {"Cancel after a choice", 4, true, 0},
        {"a double click", 6, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_script();
        // One click picks a row; Select, or a second click on it, chooses.
        if (c.row >= 0) click({LIST_X, list_row_y(c.row)});
        // Row 6 is the double-click case: the second click on the same row chooses it in place of
        // a button, giving sample 7.
        if (c.row == 6)
            click({LIST_X, list_row_y(c.row)});
        else
            click(c.cancel ? LIST_CANCEL : LIST_SELECT);
        // Starts at -1, a value no case expects, so a call that never assigns shows as a mismatch.
        int16_t got = -1;
        // The ASSERT ends the loop if the dialog is still waiting once the scripted input is used
        // up.
        ASSERT_TRUE(finishes([&] { got = select_sample("Pick", song); }));
        EXPECT_EQ(got, c.want);
        // Checked after every way out, Cancel and double click included, together with the list
        // box being gone.
        EXPECT_EQ(button_free_slot(), 1) << "the buttons are released";
        EXPECT_FALSE(g_ui.listbox.exists);
    }
    // The number is padded to two characters plus a space. Sample 1 therefore has two spaces
    // before its name, and an empty name leaves a trailing space.
    EXPECT_EQ(sample_list_entry(1, song), "1  Piano");
    EXPECT_EQ(sample_list_entry(12, song), "12 Bass");
    EXPECT_EQ(sample_list_entry(30, song), "30 ");
}

TEST_F(SampleDialogs, SetCurrentGivesTheHilightedNotesTheChoiceAndZeroOnCancel) {
    // One note on track 2, drawn so the score holds it, lying under the hilight set next.
    append(2, {NoteRecord{uint16_t(period_table[40]), VALUE_QUARTER, 3, 0}});
    redraw_track(score, 2);
    g_hilight = Hilight{12, 31, 2};

    int16_t current = 7;
    // Cancel leaves the current sample at 7 but still gives the hilighted note sample 0.
    click(LIST_CANCEL);
    ASSERT_TRUE(finishes([&] { set_current_sample(song, score, current); }));
    EXPECT_EQ(current, 7);
    EXPECT_EQ(records_of(2)[0].sample, 0);

    new_script();
    choose_sample(4);
    ASSERT_TRUE(finishes([&] { set_current_sample(song, score, current); }));
    EXPECT_EQ(current, 4);
    EXPECT_EQ(records_of(2)[0].sample, 4);

    // With the hilight cleared only the current sample follows the choice. The note keeps the 4 it
    // was given above.
    g_hilight = Hilight{};
    new_script();
    choose_sample(9);
    ASSERT_TRUE(finishes([&] { set_current_sample(song, score, current); }));
    EXPECT_EQ(current, 9);
    EXPECT_EQ(records_of(2)[0].sample, 4) << "without a hilight no note changes";
}

TEST_F(SampleDialogs, LoadingIntoAUsedSampleReplacesItsBytesInPlace) {
    // The swap file holds the samples' bytes back to back: 1,1 then 2,2,2,2 then 3,3.
    give_samples({{1, {1, 1}}, {2, {2, 2, 2, 2}}, {3, {3, 3}}});
    song.samples[3].fine_tune = -3;
    song.samples[2].loop_start = 2;
    write_bytes("new.sam", {9, 9, 9});  // odd: padded with a zero byte
    const SampleInfo one = song.samples[1], three = song.samples[3];

    // Three bytes padded to four replace sample 2's four bytes in the middle of the swap file, and
    // the neighbours keep their place. The name becomes the file name, the volume 64 and the loop
    // start 0.
    choose_sample(2);
    type_file_name("new.sam");
    ASSERT_TRUE(finishes([&] { load_sample(song); }));
    EXPECT_EQ(swap(), (Bytes{1, 1, 9, 9, 9, 0, 3, 3}));
    const SampleInfo& s = song.samples[2];
    EXPECT_EQ(s.name, "new.sam");
    EXPECT_EQ(s.length, 4u);
    EXPECT_EQ(s.volume, 64);
    EXPECT_EQ(s.loop_start, 0u);
    for (const auto& [k, was] : {std::pair{1, one}, std::pair{3, three}}) {
        EXPECT_EQ(song.samples[k].name, was.name);
        EXPECT_EQ(song.samples[k].length, was.length);
        EXPECT_EQ(song.samples[k].fine_tune, was.fine_tune);
        EXPECT_EQ(song.samples[k].volume, was.volume);
    }
    // The file selector must leave the working directory where the test put it.
    EXPECT_EQ(std::filesystem::current_path().string(), dir.path);
}

TEST_F(SampleDialogs, LoadingANameThatDoesNotOpenOrCancelChangesNothing) {
    give_samples({{1, {1, 1}}});
    choose_sample(1);
    type_file_name("missing.sam");
    ASSERT_TRUE(finishes([&] { load_sample(song); })) << "no message either";
    // A second run, this time cancelled at the sample list before any file is asked for.
    new_script();
    click(LIST_CANCEL);
    ASSERT_TRUE(finishes([&] { load_sample(song); }));
    // Neither run changed the swap bytes or the name that give_samples gave.
    EXPECT_EQ(swap(), (Bytes{1, 1}));
    EXPECT_EQ(song.samples[1].name, "sample1");
}

TEST_F(SampleDialogs, ALongFileIsCutWithAMessage) {
    // 200000 bytes are more than a module can state. 131070 is 2 * 65535, the largest even length
    // a 16-bit word count holds, and the sample is cut to it.
    write_bytes("big.sam", Bytes(200000, 7));
    choose_sample(1);
    type_file_name("big.sam");
    EXPECT_TRUE(shows_message(SAMPLE_CUT_MESSAGE, [&] { load_sample(song); }));
    EXPECT_EQ(song.samples[1].length, 131070u);
    EXPECT_EQ(swap().size(), 131070u);
}

TEST_F(SampleDialogs, SaveWritesTheBareBytesOfTheChosenSample) {
    give_samples({{1, {1, 1}}, {2, {2, 4, 6, 8}}});
    write_bytes("out.sam", {0xFF});
    // An old file is replaced only after YES; NO comes back to the selector.
    choose_sample(2);
    type_file_name("out.sam");
    // Waits so the overwrite prompt is up before the keys. The first Escape answers NO, which
    // returns to the file selector, and the second cancels that.
    script_wait(SLACK);
    type_key(KEY_ESCAPE, SLACK);  // NO
    type_key(KEY_ESCAPE, SLACK);  // the selector again: Cancel
    ASSERT_TRUE(finishes([&] { save_sample(song); }));
    // The refused overwrite leaves the old single byte.
    EXPECT_EQ(file_bytes(path("out.sam")), (Bytes{0xFF}));
    new_script();
    choose_sample(2);
    type_file_name("out.sam");
    script_wait(SLACK);
    type_key(KEY_ENTER, SLACK);  // YES
    ASSERT_TRUE(finishes([&] { save_sample(song); }));
    EXPECT_EQ(file_bytes(path("out.sam")), (Bytes{2, 4, 6, 8})) << "an old file is replaced";
}

TEST_F(SampleDialogs, RemoveShortensTheSwapFileByThatSample) {
    give_samples({{1, {1, 1}}, {2, {2, 2, 2, 2}}, {3, {3, 3}}});
    choose_sample(2);
    // Removing sample 2 drops its four bytes, so sample 3's bytes move up with their length of 2
    // while slot 2 is left empty.
    ASSERT_TRUE(finishes([&] { remove_sample(song); }));
    EXPECT_EQ(swap(), (Bytes{1, 1, 3, 3}));
    EXPECT_EQ(song.samples[2].name, "");
    EXPECT_EQ(song.samples[2].length, 0u);
    EXPECT_EQ(song.samples[3].length, 2u);
}

// A volume outside 0..64 or not a number comes back as 64, whatever the sample held. A fine tune
// outside -8..7 or not a number comes back as 0. In-range values such as 0 and 7 are kept.
TEST_F(SampleDialogs, EditAttributesReadsVolumeAndFineTuneWithTheirLimits) {
    const struct {
        const char* volume;
        const char* fine_tune;
        int want_volume, want_fine_tune;
    } cases[] = {
        {"65", "8", 64, 0}, {"-1", "-8", 64, -8}, {"ab", "x", 64, 0}, {"0", "7", 0, 7}, {"33", "-9", 33, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.volume) + " / " + c.fine_tune);
        // Reset on every case, with a loop that starts at the sample's length of 40000; the loop
        // fields must still pass through Done untouched.
        song.samples[5] = SampleInfo{"five", 40000, 2, 20, 40000, 100};
        new_script();
        choose_sample(5);
        retype(VOLUME_FIELD, c.volume, 6);
        retype(FINE_TUNE_FIELD, c.fine_tune, 6);
        click(EDIT_DONE);
        ASSERT_TRUE(finishes([&] { edit_sample(song, score); }));
        const SampleInfo& s = song.samples[5];
        EXPECT_EQ(s.volume, c.want_volume);
        EXPECT_EQ(s.fine_tune, c.want_fine_tune);
        EXPECT_EQ(s.loop_start, 40000u) << "loops are byte counts";
        EXPECT_EQ(s.loop_length, 100u);
        EXPECT_EQ(s.length, 40000u);
        EXPECT_EQ(s.name, "five");
    }
}

// A typed name keeps a letter beyond ASCII whole, or leaves it out when it
// would not fit the 22 bytes of a sample name: never half a character.
TEST_F(SampleDialogs, EditAttributesKeepsANameWithoutHalfACharacter) {
    // Shadows the file's NAME_FIELD with x 400 for this test.
    constexpr Point NAME_FIELD{400, 155};
    // The two-byte letter fits after 3 letters and after 20, ending exactly at 22 bytes. After 21
    // letters it would need 23 bytes, so it is dropped whole and 21 bytes remain.
    const struct {
        std::string typed, want;
    } cases[] = {
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"ABCDEFGHIJKLMNOPQRST\xc3\xa9", "ABCDEFGHIJKLMNOPQRST\xc3\xa9"},
        {"ABCDEFGHIJKLMNOPQRSTU\xc3\xa9", "ABCDEFGHIJKLMNOPQRSTU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        song.samples[5] = SampleInfo{"five", 40000, 2, 20, 40000, 100};
        new_script();
        choose_sample(5);
        retype(NAME_FIELD, c.typed, 6);
        click(EDIT_DONE);
        ASSERT_TRUE(finishes([&] { edit_sample(song, score); }));
        EXPECT_EQ(song.samples[5].name, c.want);
    }
}

// A module stores the fine tune in the byte's low nibble, 8..15 meaning
// -8..-1: Edit Attributes shows the signed value, and Done and Save give
// every byte back.
TEST_F(SampleDialogs, FineTunesMinusEightToSevenSurviveEditAttributesAndSave) {
    // Sixteen samples whose fine-tune bytes, at offset 24 of each sample record, run through every
    // nibble from 0 to 15.
    mod_fixture::RawModule m;
    for (int k = 1; k <= 16; ++k) {
        m.sample(k, "tune" + std::to_string(k), 4);
        m.bytes[mod_fixture::sample_at(k) + 24] = uint8_t(k - 1);  // nibbles 0..15
    }
    m.append(Bytes(16 * 8, 0x11));
    write_bytes("tunes.mod", m.bytes);
    ASSERT_TRUE(read_module(path("tunes.mod"), song));
    free_patterns(song);
    // Nibbles 0..7 read as 0..7 and 8..15 as the value minus 16. Sample 9 holds 8 and reads -8;
    // sample 16 holds 15 and reads -1.
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(song.samples[k].fine_tune, k <= 8 ? k - 1 : k - 17) << "sample " << k;
    // Each sample goes through Edit Attributes and Done with nothing typed, so any change in a
    // saved byte comes from the dialog's round trip.
    for (int k = 1; k <= 16; ++k) {
        SCOPED_TRACE("sample " + std::to_string(k));
        new_script();
        choose_sample(k);
        click(EDIT_DONE);
        ASSERT_TRUE(finishes([&] { edit_sample(song, score); }));
    }
    // The saved module must hold the same nibble for each sample, with negative tunes written back
    // as 8..15.
    ASSERT_TRUE(save_module(path("saved.mod"), song, score, score.sample_colour));
    const Bytes saved = file_bytes(path("saved.mod"));
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(int(saved[mod_fixture::sample_at(k) + 24]), k - 1) << "sample " << k;
}

TEST_F(SampleDialogs, StoringTheFieldsCutsTheNameAndHoldsLoopsToWhatAModuleStates) {
    SampleInfo s{"old", 1000, 0, 0, 0, 0};
    // Fields are name, volume, loop start, loop length and fine tune. The name is cut to 22 bytes,
    // a loop start of 131072 is held to 131070, and a negative loop length becomes 0.
    store_sample_fields(s, {"a name of more than twenty-two letters", "12", "131072", "-4", "-2"});
    EXPECT_EQ(s.name, "a name of more than tw");
    EXPECT_EQ(s.volume, 12);
    EXPECT_EQ(s.loop_start, 131070u);
    EXPECT_EQ(s.loop_length, 0u);
    EXPECT_EQ(s.fine_tune, -2);
    // The loop start is held only to what a module can state, not to the sample's length of 1000.
    // An unreadable loop length becomes 0.
    store_sample_fields(s, {"", "64", "40000", "loop", "0"});
    EXPECT_EQ(s.loop_start, 40000u);
    EXPECT_EQ(s.loop_length, 0u);
}

TEST_F(SampleDialogs, EditAttributesShowsTheWholeLength) {
    song.samples[2] = SampleInfo{"long", 40000, 0, 64, 0, 0};
    choose_sample(2);
    // With no Done scripted the window stays open for its pixels to be read.
    EXPECT_FALSE(finishes([&] { edit_sample(song, score); }));
    const Region value{270, 163, 340, 178};
    const Pixels shown = grab(value);
    // Drawing 40000 afresh on the window's cyan in the same font must give identical pixels,
    // showing that all five digits were drawn.
    fill_region(value, CYAN);
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(WHITE);
    out_text_xy(270, 166, "40000");
    EXPECT_TRUE(grab(value) == shown) << first_difference(value, shown, grab(value));
}

// A swatch press sets the sample's colour and the colour box before Done. The notes are redrawn in
// that colour only once Done is pressed.
TEST_F(SampleDialogs, ASwatchPressColoursTheSampleAtOnceAndItsNotesAfterwards) {
    append(1, {NoteRecord{uint16_t(period_table[40]), VALUE_QUARTER, 6, 0}});
    redraw_track(score, 1);
    const Region staff = system_band(50);
    ASSERT_EQ(count_of(staff, LIGHTRED), 0);

    choose_sample(6);
    click({swatch_x(LIGHTRED), SWATCH_Y});
    EXPECT_FALSE(finishes([&] { edit_sample(song, score); }));
    EXPECT_EQ(score.sample_colour[6], LIGHTRED) << "before Done";
    EXPECT_EQ(screen_pixel(300, 245), LIGHTRED) << "the colour box";

    reset_screen();
    new_script();
    choose_sample(6);
    click({swatch_x(BLUE), SWATCH_Y});
    click({swatch_x(BLUE) + 6, SWATCH_Y});  // the gap after the swatch: the window's cyan
    // Only the last swatch pressed counts at Done.
    click({swatch_x(GREEN), SWATCH_Y});
    click(EDIT_DONE);
    ASSERT_TRUE(finishes([&] { edit_sample(song, score); }));
    EXPECT_EQ(score.sample_colour[6], GREEN);
    EXPECT_GT(count_of(staff, GREEN), 0) << "the note is drawn in the new colour";
}

}  // namespace

namespace {

// With the swap file gone, Remove and Load must each show the swap error and leave both samples'
// names and lengths as they were.
TEST_F(SampleDialogs, AWalkThatCannotRunLeavesTheSamplesAndSaysSo) {
    give_samples({{1, {1, 1}}, {2, {2, 2}}});
    write_bytes("new.sam", {9, 9});
    std::filesystem::remove(path("SAMPFILE.$$$"));  // the swap file has gone
    const struct {
        const char* name;
        bool load;
    } cases[] = {{"Remove", false}, {"Load", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_screen();
        new_script();
        choose_sample(1);
        if (c.load) type_file_name("new.sam");
        EXPECT_TRUE(shows_message(SAMPLE_SWAP_ERROR_MESSAGE, [&] {
            if (c.load)
                load_sample(song);
            else
                remove_sample(song);
        }));
        EXPECT_EQ(song.samples[1].name, "sample1");
        EXPECT_EQ(song.samples[1].length, 2u);
        EXPECT_EQ(song.samples[2].length, 2u);
    }
}

}  // namespace
