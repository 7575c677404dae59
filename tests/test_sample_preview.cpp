// Play Sample: the module built around the chosen sample, the pitch that
// HIGHER and LOWER move, and what the player was handed.
#include <filesystem>

#include "playback/player.h"
#include "samples/sample_commands.h"
#include "samples/sample_preview.h"
#include "support/sample_test_support.h"
#include "support/text_layout_support.h"
#include "ui/text_log.h"

using namespace sample_test;
namespace fs = std::filesystem;

namespace {

constexpr Point DONE{295, 269};
constexpr Point PLAY{345, 269};
constexpr Point HIGHER{320, 220};
constexpr Point LOWER{320, 245};
// A module header is 1084 bytes: 20 for the title, 31 sample records of 30, the length and restart
// bytes, 128 order entries and a 4-byte tag. One pattern is 64 rows of 4 channels of 4 bytes.
constexpr size_t HEADER_BYTES = 1084, PATTERN_BYTES = 1024;
// The period_table index the preview starts at; the tests below show it as period 428, named C3.
constexpr int FIRST_INDEX = 25;

class SamplePreview : public SampleDialogs {
protected:
    // A square wave: 16 bytes of 156 then 16 of 100, repeated to 2000 bytes.
    const Bytes wave = square(2000);

    void SetUp() override {
        SampleDialogs::SetUp();
        give_samples({{1, {1, 2, 3, 4}}, {2, wave}});
    }
    void TearDown() override {
        // Stops any sound a test left playing before the base class tidies up.
        player_stop();
        SampleDialogs::TearDown();
    }
    static Bytes square(size_t n) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = (i / 16) % 2 ? 100 : 156;
        return b;
    }
    // The module the preview builds and hands to the player.
    Bytes module_bytes() const { return file_bytes(path("PSAM_MOD.$$$")); }
    // The period each channel of the first row strikes, with sample 1.
    static void expect_first_row(const Bytes& m, int period) {
        ASSERT_GE(m.size(), HEADER_BYTES + PATTERN_BYTES);
        for (int c = 0; c < 4; ++c) {
            const uint8_t* cell = &m[HEADER_BYTES + 4 * c];
            // A cell keeps a 12-bit period in the low nibble of byte 0 and in byte 1. The sample
            // number is split across the high nibbles of bytes 0 and 2. 428 is 0x1AC, stored as
            // 0x01 and 0xAC, and 0x10 in byte 2 is sample 1 with effect 0.
            EXPECT_EQ((cell[0] & 0x0F) << 8 | cell[1], period) << "channel " << c + 1;
            EXPECT_EQ(cell[0] & 0xF0, 0);
            EXPECT_EQ(cell[2], 0x10) << "sample 1, no effect";
            EXPECT_EQ(cell[3], 0);
        }
    }
    static void press(Point p, int times) {
        for (int i = 0; i < times; ++i) click(p);
    }
};

// Cancel on the sample list writes neither the sample file nor the module and starts no player.
TEST_F(SamplePreview, CancelBuildsNothing) {
    click(LIST_CANCEL);
    ASSERT_TRUE(finishes([&] { preview_sample(song); }));
    EXPECT_FALSE(fs::exists(path("PLAYSAMP.$$$")));
    EXPECT_FALSE(fs::exists(path("PSAM_MOD.$$$")));
    EXPECT_FALSE(player_is_playing());
    EXPECT_EQ(button_free_slot(), 1);
}

TEST_F(SamplePreview, TheFirstSoundIsTheSampleAtPeriod428OnEveryChannel) {
    song.samples[2].loop_start = 1000;
    song.samples[2].loop_length = 500;
    song.samples[2].fine_tune = -1;
    choose_sample(2);
    EXPECT_FALSE(finishes([&] { preview_sample(song); })) << "the dialog waits";
    EXPECT_TRUE(player_is_playing()) << "the player took the module";

    const Bytes m = module_bytes();
    ASSERT_EQ(m.size(), HEADER_BYTES + PATTERN_BYTES + wave.size());
    expect_first_row(m, 428);
    // Only the first row's 16 bytes are set; the rest of the pattern is zero.
    for (size_t i = HEADER_BYTES + 16; i < HEADER_BYTES + PATTERN_BYTES; ++i) ASSERT_EQ(m[i], 0) << i;
    EXPECT_EQ(Bytes(m.end() - long(wave.size()), m.end()), wave);
    // The chosen sample sits in the module's first sample record, at offset 20 after the title,
    // and keeps its own name.
    const uint8_t* s1 = &m[20];
    EXPECT_EQ(std::string(s1, s1 + 8), std::string("sample2") + '\0');
    // Lengths are stored as 16-bit big-endian word counts: 2000 bytes is 1000 words, a loop start
    // of 1000 bytes is 500, and a loop length of 500 is 250.
    EXPECT_EQ(s1[22] << 8 | s1[23], 1000) << "length in words";
    EXPECT_EQ(s1[24] & 0x0F, 0x0F) << "fine tune -1";
    EXPECT_EQ(s1[25], 40);
    EXPECT_EQ(s1[26] << 8 | s1[27], 500) << "loop start in words";
    EXPECT_EQ(s1[28] << 8 | s1[29], 250);
    // Offset 950 is the song-length byte after the 31 records: 20 + 31 * 30.
    EXPECT_EQ(m[950], 1) << "song length";
    EXPECT_EQ(file_bytes(path("PLAYSAMP.$$$")), wave);

    reset_screen();
    new_script();
    choose_sample(2);
    // Play then Done: the window closes and the sound stops.
    click(PLAY);
    click(DONE);
    ASSERT_TRUE(finishes([&] { preview_sample(song); }));
    EXPECT_FALSE(player_is_playing()) << "Done stops";
    EXPECT_EQ(button_free_slot(), 1);
}

// From index 25, 72 HIGHER presses reach 97 and 24 LOWER presses reach 1. Presses past either end
// leave the index there, so 74 up then 2 down gives 95.
TEST_F(SamplePreview, HigherAndLowerMoveThroughThePeriodTableToItsEnds) {
    const struct {
        const char* name;
        int higher, lower;
        int want_index;
    } cases[] = {
        {"one HIGHER", 1, 0, 26},
        {"one LOWER", 0, 1, 24},
        {"up to the top", 72, 0, 97},  // C9, period 1: the highest note the table holds
        {"past the top", 74, 0, 97},
        {"down to the bottom", 0, 24, 1},
        {"past the bottom", 0, 26, 1},
        {"past the top and back", 74, 2, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_screen();
        new_script();
        choose_sample(2);
        press(HIGHER, c.higher);
        press(LOWER, c.lower);
        EXPECT_FALSE(finishes([&] { preview_sample(song); }));
        EXPECT_TRUE(player_is_playing()) << "played again after the change";
        expect_first_row(module_bytes(), period_table[c.want_index]);
        player_stop();
    }
    // Guards the one-step case: were these two periods equal, it could not tell a step from none.
    EXPECT_NE(period_table[26], period_table[FIRST_INDEX]);
}

// The window says which sample plays and at which pitch, named as the
// staves name it (index 37 is middle C, C4), with the period; the widest
// name there is fits the window.
TEST_F(SamplePreview, TheWindowNamesTheSampleAndThePitchItPlays) {
    // Twenty-two W's make the widest name a sample can hold.
    song.samples[2].name = std::string(22, 'W');
    const struct {
        int higher, lower;
        std::string pitch;
    } cases[] = {
        {0, 0, "Pitch C3 (period 428)"},
        {1, 0, "Pitch C#3 (period " + std::to_string(period_table[26]) + ")"},
        {0, 1, "Pitch B2 (period " + std::to_string(period_table[24]) + ")"},
        {12, 0, "Pitch C4 (period " + std::to_string(period_table[37]) + ")"},
        {74, 0, "Pitch C9 (period " + std::to_string(period_table[97]) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        reset_screen();
        new_script();
        choose_sample(2);
        press(HIGHER, c.higher);
        press(LOWER, c.lower);
        // Logs every text the window draws; the last one starting with each prefix is kept.
        text_log_start();
        EXPECT_FALSE(finishes([&] { preview_sample(song); }));
        text_log_stop();
        std::string sample, pitch;
        for (const LoggedText& t : g_text_log.texts) {
            if (t.text.rfind("Sample ", 0) == 0) sample = t.text;
            if (t.text.rfind("Pitch ", 0) == 0) pitch = t.text;
        }
        EXPECT_EQ(sample, "Sample 2: " + song.samples[2].name);
        EXPECT_EQ(pitch, c.pitch);
        // Each fault text_layout finds in the logged texts fails the case.
        for (const std::string& f : text_layout::layout_faults(g_text_log)) ADD_FAILURE() << f;
        player_stop();
    }
}

// A preview module that cannot be written gives nothing to play: the
// message, and no window waiting for presses.
TEST_F(SamplePreview, AnUnwritablePreviewModuleIsToldAndOpensNothing) {
    // A directory at the module's path, with an entry inside it, stands where the file would be
    // written.
    fs::create_directories(path("PSAM_MOD.$$$/in the way"));
    choose_sample(2);
    EXPECT_TRUE(shows_message("Error Writing Preview Module", [&] { preview_sample(song); }));
    EXPECT_FALSE(player_is_playing());
    // No window is left open and every button slot is free again.
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(button_free_slot(), 1);
}

// An empty sample still gives a full header and pattern with a zero length word and an empty
// sample file. HIGHER then Done close the window with no message.
TEST_F(SamplePreview, AnEmptySamplePreviewsWithoutError) {
    choose_sample(7);
    press(HIGHER, 1);
    click(DONE);
    ASSERT_TRUE(finishes([&] { preview_sample(song); })) << "no message";
    EXPECT_TRUE(file_bytes(path("PLAYSAMP.$$$")).empty());
    const Bytes m = module_bytes();
    ASSERT_EQ(m.size(), HEADER_BYTES + PATTERN_BYTES);
    EXPECT_EQ(m[20 + 22] << 8 | m[20 + 23], 0);
}

}  // namespace
