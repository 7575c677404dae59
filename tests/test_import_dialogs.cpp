// The two dialogs of Load: the sample that takes over sample 31's notes,
// and File Settings.
#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "app/load_dialogs.h"
#include "module/import.h"
#include "support/module_test_support.h"

using namespace module_test;

namespace {

constexpr Point SAMPLE_31_FIELD{400, 266};  // right of the text
constexpr Point SAMPLE_31_OK{320, 289};
constexpr Point SHARPS_SELECTOR{380, 220};
constexpr Point OPTIMIZE_SELECTOR{393, 240};
constexpr Point SETTINGS_OK{270, 269};
constexpr Point SETTINGS_CANCEL{370, 269};
constexpr int ERASE = 4;  // more than any text typed here

class ImportDialogs : public ModuleTest {
protected:
    // A module from elsewhere whose sample 31 holds data; channel 2 plays
    // samples 31, 3 and 31.
    void write_sample_31_module() {
        ModBuilder mod;
        mod.sample_words[31] = 10;
        mod.sample_names[31] = "thirty-one";
        mod.cell(0, 1, 2) = Cell{428, 31, 0};
        mod.cell(0, 3, 2) = Cell{428, 3, 0};
        mod.cell(0, 5, 2) = Cell{0, 31, 0x0C10};
        write_file(path("s31.mod"), mod.bytes());
    }
    // Types each text into the field and presses OK; every text but the last
    // has its message clicked away.
    static void answer(const std::vector<std::string>& typed) {
        new_script();
        for (size_t i = 0; i < typed.size(); ++i) {
            type_into(SAMPLE_31_FIELD, typed[i], ERASE);
            click(SAMPLE_31_OK);
            if (i + 1 < typed.size()) click(CONTINUE);
        }
    }
    void run_load() { load_and_show(path("s31.mod"), song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_NONE); }
};

TEST_F(ImportDialogs, Sample31AsksUntilANumberFrom1To30IsGiven) {
    write_sample_31_module();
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
    for (const auto& c : refused) {
        SCOPED_TRACE("last typed \"" + c.typed.back() + "\"");
        answer(c.typed);
        EXPECT_TRUE(notation_test::shows_message(c.message, [&] { run_load(); }));
    }

    answer({"0", "31", "x", "5"});
    ASSERT_TRUE(finishes([&] { run_load(); }));
    const std::vector<NoteRecord> two = records_of(2);
    ASSERT_EQ(two.size(), size_t(PATTERN_ROWS));
    EXPECT_EQ(two[0].sample, 5);
    EXPECT_EQ(two[2].sample, 3);
    EXPECT_EQ(two[4].sample, 5) << "a rest of sample 31 too";
    EXPECT_EQ(song.samples[SAMPLE_COUNT].length, 20) << "sample 31 itself stays";
    EXPECT_EQ(song.samples[SAMPLE_COUNT].name, "thirty-one");
    EXPECT_EQ(button_free_slot(), 1) << "the button is released";
}

TEST_F(ImportDialogs, Sample31OkRightAfterTypingAndTheFirstGuess) {
    write_sample_31_module();
    new_script();
    click(SAMPLE_31_OK);  // the field holds "1"
    ASSERT_TRUE(finishes([&] { run_load(); }));
    ASSERT_EQ(records_of(2).size(), size_t(PATTERN_ROWS));
    EXPECT_EQ(records_of(2)[0].sample, 1);

    new_script();
    retype(SAMPLE_31_FIELD, "30", ERASE);  // Enter only ends the editing
    click(SAMPLE_31_OK);
    ASSERT_TRUE(finishes([&] { run_load(); }));
    EXPECT_EQ(records_of(2)[0].sample, 30);
}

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

TEST_F(ImportDialogs, FileSettingsShowsTheCurrentChoicesAndPutsTheScreenBack) {
    notation_test::fill_screen(LIGHTGREEN);
    const Pixels before = notation_test::grab({0, 0, 639, 479});
    int16_t sharps_as = READ_SHARPS_AS_FLATS, optimize_up_to = 2;
    new_script();
    EXPECT_FALSE(finishes([&] { file_settings_dialog(sharps_as, optimize_up_to); }));
    // The window's cyan face, and a selector's box showing its entry.
    EXPECT_EQ(screen_pixel(225, 270), LIGHTGRAY) << "a button";
    EXPECT_EQ(screen_pixel(221, 250), CYAN);
    EXPECT_EQ(screen_pixel(219, 250), LIGHTGREEN);
    init_windows();
    buttons_init();
    notation_test::fill_screen(LIGHTGREEN);

    new_script();
    click(SETTINGS_OK);
    ASSERT_TRUE(finishes([&] { file_settings_dialog(sharps_as, optimize_up_to); }));
    const Pixels after = notation_test::grab({0, 0, 639, 479});
    EXPECT_TRUE(after == before) << notation_test::first_difference({0, 0, 639, 479}, after, before);
    EXPECT_EQ(sharps_as, READ_SHARPS_AS_FLATS);
    EXPECT_EQ(optimize_up_to, 2);
}

}  // namespace
