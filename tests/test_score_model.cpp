// The score model: the period table, record insertion, deletion and purge
// at the edges of the buffer, and the value and effect encodings.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "notation/staff_geometry.h"
#include "platform/files.h"
#include "score/score_model.h"
#include "score/track_storage.h"
#include "support/score_test_support.h"

namespace {

// --- the period table as the build writes it --------------------------------

std::vector<long> note_val_lines(const std::string& path, bool& every_line_a_number) {
    std::ifstream in(path);
    std::vector<long> values;
    std::string line;
    every_line_a_number = true;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        long v;
        std::string rest;
        if (!(s >> v) || (s >> rest)) every_line_a_number = false;
        values.push_back(v);
    }
    return values;
}

// ProTracker's finetune-0 periods, C-1 to B-3.
const long PROTRACKER[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                             428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                             214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// The rule: ProTracker's three octaves as they are; every other period the
// whole number nearest to equal temperament through C-2 = 428, outward as
// far as such numbers stay distinct (up to C8, period 13); past that each
// step is the next smaller period, down to 1, which the rest repeat.
TEST(PeriodTable, BuiltFileFollowsTheTableRules) {
    // Reads the period table the build writes and checks it entry by entry against the rules
    // above, so a change to the table generator that breaks one of them fails here.
    bool plain = false;
    std::vector<long> v = note_val_lines(std::string(DAVADEZ_BUILD_DATA_DIR) + "/Note.Val", plain);
    ASSERT_EQ(v.size(), size_t(PERIOD_COUNT));
    EXPECT_TRUE(plain) << "one integer per line";
    // The table numbers its notes from 1, so at(1) is v[0].
    auto at = [&](int index) { return v[index - 1]; };  // table indexes from 1
    // Equal temperament anchored at index 25 = 428, a semitone per index: tempered(13) = 856 and
    // tempered(37) = 214, the same as ProTracker's own C-1 and C-3.
    auto tempered = [](int index) { return 428.0 / std::pow(2.0, (index - 25) / 12.0); };

    // ProTracker's 36 periods fill indexes 13 to 48 unchanged: at(13) = 856, at(25) = 428, at(48)
    // = 113.
    for (int i = 0; i < 36; ++i) EXPECT_EQ(at(13 + i), PROTRACKER[i]) << "index " << 13 + i;
    constexpr int LAST_DISTINCT = 85;  // C8
    // Up to C8 every entry must be strictly below the one before it, so no two notes share a
    // period.
    for (int i = 1; i <= LAST_DISTINCT; ++i) {
        if (i > 1) {
            EXPECT_LT(at(i), at(i - 1)) << "index " << i;
        }
        // Whole periods can be no nearer than half a period: within 0.5 %
        // wherever the period is 100 or more.
        if (i < 13 || i > 48) {
            EXPECT_LE(std::fabs(double(at(i)) - tempered(i)), 0.5) << "index " << i;
        }
        // The relative bound also covers ProTracker's own entries: at(48) = 113 against tempered
        // 113.37 is off by about 0.3 %.
        if (at(i) >= 100) {
            EXPECT_LE(std::fabs(double(at(i)) / tempered(i) - 1), 0.005) << "index " << i;
        }
    }
    EXPECT_EQ(at(1), 1712);
    // tempered(59) = 428 / 2^(34/12) ≈ 60.05, which rounds to 60.
    EXPECT_EQ(at(59), 60) << "period 60 is A#5, an octave and a tenth above middle C";
    EXPECT_EQ(at(LAST_DISTINCT), 13);
    // tempered(86) ≈ 12.6 rounds to 13, the same as at(85) (tempered 13.375), so index 85 is the
    // last distinct tempered entry.
    EXPECT_EQ(std::lround(tempered(LAST_DISTINCT + 1)), 13) << "the next nearest whole period is no new one";
    // Past C8 each entry is one below the previous, never below 1: 12, 11, …, down to 1 at index
    // 97, and 1 again after that.
    for (int i = LAST_DISTINCT + 1; i <= PERIOD_COUNT; ++i) EXPECT_EQ(at(i), std::max(1L, at(i - 1) - 1)) << "index " << i;
}

// Each test gets its own scratch directory and a freshly initialised store, and the store is
// released afterwards.
class ScoreModel : public ::testing::Test {
protected:
    ScratchDir dir;
    ScoreStore store;

    void SetUp() override {
        fresh_screen();  // any message box would end the test
        reset_extended_memory();
        // Points the track swap directory at this test's scratch directory, so tests do not share
        // it.
        set_track_swap_dir(dir.path);
        init_store(store);
    }
    void TearDown() override {
        release_store(store);
        // A test's own Note.Val goes, and the real table comes back for
        // the tests after it (the program reads the table only once).
        if (std::filesystem::exists(PERIOD_TABLE_FILE)) {
            std::filesystem::remove(PERIOD_TABLE_FILE);
            load_period_table();
        }
    }

    // Appends n records to a track, each telling its position by its period.
    void append(int track, int n, uint8_t code = VALUE_32ND) {
        // Records go in at next_index, that is, at the end. With a fresh track the periods are
        // 1001, 1002, …, which lets periods() show each record's original position after inserts,
        // deletes and purges.
        for (int i = 0; i < n; ++i) {
            int next = store.next_index[track];
            // The fifth argument cycles through 1..30 and the effect word keeps the index's low 12
            // bits. An ASSERT failure here returns only from append, not from the test.
            ASSERT_TRUE(insert_at_index(store, track, uint16_t(1000 + next), code, uint8_t(next % 30 + 1),
                                        uint16_t(next & 0x0FFF), next));
        }
    }
    // Lists the periods in slots 1 up to next_index − 1, the slots that hold records.
    std::vector<uint16_t> periods(int track) {
        const TrackBuffer& records = track_records(store, track);
        std::vector<uint16_t> p;
        // Slot numbering starts at 1, as in the period table.
        for (int i = 1; i < store.next_index[track]; ++i) p.push_back(records.slot(i).period);
        return p;
    }
};

// The table in memory must match Note.Val value for value, with period_table[i] holding the file's
// line i.
TEST_F(ScoreModel, LoadedTableMatchesTheFile) {
    bool plain = false;
    std::vector<long> v = note_val_lines(data_file_path("Note.Val"), plain);
    ASSERT_EQ(v.size(), size_t(PERIOD_COUNT));
    for (int i = 1; i <= PERIOD_COUNT; ++i) EXPECT_EQ(period_table[i], v[i - 1]) << "index " << i;
}

// Makes n strictly descending, positive periods (2000, 1999, …), which is valid content when n is
// PERIOD_COUNT.
std::string descending_lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::to_string(2000 - i) + "\n";
    return text;
}

// PERIOD_COUNT lines: first, first + step, ...
std::string lines_from(int first, int step) {
    std::string text;
    for (int i = 0; i < PERIOD_COUNT; ++i) text += std::to_string(first + step * i) + "\n";
    return text;
}

TEST_F(ScoreModel, ShortBrokenOrDisorderedPeriodFileIsFatal) {
    // The current directory's Note.Val is found first.
    const std::string cases[] = {
        "",
        descending_lines(PERIOD_COUNT - 1),
        descending_lines(PERIOD_COUNT - 1) + "x\n",
        "1712\nC-1\n" + descending_lines(PERIOD_COUNT),
        descending_lines(PERIOD_COUNT - 1) + "70000\n",  // no 16-bit period
        lines_from(0, 0),    // all zero
        lines_from(100, 1),  // ascending
        "-5\n" + descending_lines(PERIOD_COUNT - 1),             // negative
        descending_lines(PERIOD_COUNT - 1) + "0\n",              // a zero period
        "2000\n" + descending_lines(PERIOD_COUNT - 1),           // two equal neighbours
        descending_lines(60) + "5000\n" + descending_lines(59),  // one step up midway
    };
    // Each case must make load_period_table end the program with the runtime error code.
    for (const std::string& text : cases) {
        // Writes the file to the current directory, where the reader looks first.
        write_file("Note.Val", text);
        int code = -1;
        // In tests the program's exit arrives as a ProgramExit exception. If nothing is thrown,
        // code stays −1 and the expectation fails.
        try {
            load_period_table();
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        // Only the last 12 characters are printed, enough to tell which case ended wrongly.
        EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE) << "file ending: " << text.substr(text.size() > 12 ? text.size() - 12 : 0);
    }
    // A control case: the same reader accepts a full, descending file, so the failures above come
    // from the bad content, not from the file or its place.
    write_file("Note.Val", descending_lines(PERIOD_COUNT));
    load_period_table();  // the same reader takes a whole file
    // The last of PERIOD_COUNT lines from 2000 downward is 2000 − PERIOD_COUNT + 1.
    EXPECT_EQ(period_table[PERIOD_COUNT], 2000 - PERIOD_COUNT + 1);
}

TEST_F(ScoreModel, PeriodFileReadsNumberThenRestOfLine) {
    // Each line in a different dress: the number is all that counts.
    const char* const dress[] = {"  %d C-\n", "%d\r\n", "\n%d\n", "+%d;x\n", "00000000000000%d\n", "\t%d 17 99\n"};
    std::string text;
    // The six formats cycle with i % 6, and line i holds 3000 − 7i. The expected table shows that
    // a sign, leading zeros, a CR, a blank line before the number and anything after it are all
    // accepted, and leading zeros read as decimal.
    for (int i = 0; i < PERIOD_COUNT; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, dress[i % std::size(dress)], 3000 - 7 * i);
        text += line;
    }
    write_file("Note.Val", text);
    load_period_table();
    for (int i = 1; i <= PERIOD_COUNT; ++i) EXPECT_EQ(period_table[i], 3000 - 7 * (i - 1)) << "index " << i;
}

// The table is read by the first store initialised: a Load or New later
// reads no file (a broken Note.Val beside it changes nothing).
TEST_F(ScoreModel, PeriodTableIsReadOnce) {
    // Remembers the loaded table's ends to show that nothing below replaces them.
    const int16_t first = period_table[1], last = period_table[PERIOD_COUNT];
    write_file("Note.Val", "broken\n");
    // Makes sure the broken file really is the one the program would find, so an unchanged table
    // proves it was not read again.
    ASSERT_EQ(data_file_path("Note.Val"), "Note.Val") << "the broken file is the one found";
    // Three more initialisations of the store must succeed without reading the broken file.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(init_store(store).ok);
    EXPECT_EQ(period_table[1], first);
    EXPECT_EQ(period_table[PERIOD_COUNT], last);
}

TEST_F(ScoreModel, PeriodToIndexFindsEveryEntry) {
    // A repeated period (the least one) is found at its first index, the highest note.
    for (int i = 1; i <= PERIOD_COUNT; ++i) {
        // Walks back over equal neighbours: with a run of period 1 from index 97 on, every index
        // in the run expects 97.
        int first = i;
        while (first > 1 && period_table[first - 1] == period_table[i]) --first;
        EXPECT_EQ(period_to_index(period_table[i]), first) << "period " << period_table[i];
    }
    // 97 follows from the rule: index 85 holds 13, and twelve steps down reach period 1.
    EXPECT_EQ(highest_pitch_index(), 97) << "C9, period 1";
    EXPECT_EQ(in_tune_top(), 85) << "C8, period 13";
}

TEST_F(ScoreModel, PeriodNotInTableGivesTheNearestInPitch) {
    for (int i = 1; i < PERIOD_COUNT; ++i) {
        for (int16_t between = int16_t(period_table[i + 1] + 1); between < period_table[i]; ++between) {
            // Nearness is measured by ratio, that is, in pitch. On a tie the lower-pitched entry i
            // (the larger period) wins.
            const bool upper = double(period_table[i]) / between <= double(between) / period_table[i + 1];
            EXPECT_EQ(period_to_index(between), upper ? i : i + 1) << "period " << between;
        }
    }
    // Other trackers' periods for the octave below ProTracker's, and finetuned ones.
    const struct {
        int16_t period;
        int index;
    } cases[] = {{1525, 3}, {1357, 5}, {1281, 6}, {1209, 7}, {1141, 8}, {1077, 9}, {1017, 10}, {961, 11},
                 {850, 13}, {832, 13}, {831, 14}, {61, 59}, {58, 60}};
    for (const auto& c : cases) EXPECT_EQ(period_to_index(c.period), c.index) << "period " << c.period;
    // A period above the table's largest clamps to index 1.
    EXPECT_EQ(period_to_index(int16_t(period_table[1] + 100)), 1);
    // Period 0 maps to the highest pitch, index 97.
    EXPECT_EQ(period_to_index(0), highest_pitch_index());
}

TEST(ScoreEncoding, ValueCodes) {
    struct Case {
        uint8_t code;
        int16_t units;
        bool rest;
    };
    // Values count in 32nds, from 1 for a 32nd to 32 for a whole. Rests carry the same units, and
    // VALUE_MARKED counts as a rest of 0 units.
    const Case cases[] = {{VALUE_32ND, 1, false},   {VALUE_16TH, 2, false},  {VALUE_EIGHTH, 4, false},
                          {VALUE_QUARTER, 8, false}, {VALUE_HALF, 16, false}, {VALUE_WHOLE, 32, false},
                          {REST_32ND, 1, true},      {REST_16TH, 2, true},    {REST_EIGHTH, 4, true},
                          {REST_QUARTER, 8, true},   {REST_HALF, 16, true},   {REST_WHOLE, 32, true},
                          {VALUE_MARKED, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(value_units(c.code), c.units) << int(c.code);
        EXPECT_EQ(is_rest(c.code), c.rest) << int(c.code);
    }
    // The codes split at 100: 99 is a note, 100 a rest.
    EXPECT_FALSE(is_rest(99));
    EXPECT_TRUE(is_rest(100));
}

TEST(ScoreEncoding, EffectWordFields) {
    // The layout is: accidental in the top four bits, then the command, then the high and the low
    // parameter digit, so sharp with C, 4, 2 gives 0x3C42.
    uint16_t w = make_effect_word(0xC, 0x4, 0x2, ACCIDENTAL_SHARP);
    EXPECT_EQ(w, 0x3C42);
    EXPECT_EQ(effect_command(w), 0xC);
    EXPECT_EQ(effect_digit_high(w), 0x4);
    EXPECT_EQ(effect_digit_low(w), 0x2);
    EXPECT_EQ(effect_param(w), 0x42);
    EXPECT_EQ(effect_without_accidental(w), 0x0C42);
    // The letter comes from the command nibble alone, 'A' + command, whatever the accidental:
    // 0x1B07 is 'L'.
    EXPECT_EQ(effect_letter(0x0000), 'A');
    EXPECT_EQ(effect_letter(0x0F00), 'P');
    EXPECT_EQ(effect_letter(0x1B07), 'L');

    struct Spelling {
        uint16_t word;
        bool flat, sharp;
    };
    // A top nibble of 1 or 2 reads as flat and 3 as sharp. The lower twelve bits have no effect,
    // as 0x0FFF and 0x3000 show.
    const Spelling spellings[] = {{0x0FFF, false, false}, {0x1000, true, false}, {0x2FFF, true, false},
                                  {0x3000, false, true},  {0x3FFF, false, true}, {0x0000, false, false}};
    for (const Spelling& s : spellings) {
        EXPECT_EQ(is_flat(s.word), s.flat) << std::hex << s.word;
        EXPECT_EQ(is_sharp(s.word), s.sharp) << std::hex << s.word;
    }
}

// Each setter replaces its own four bits and nothing else, whatever it is given.
TEST(ScoreEncoding, EffectWordSettersTouchOnlyTheirPart) {
    struct Case {
        uint16_t before;
        uint16_t (*set)(uint16_t, int);
        int value;
        uint16_t after;
    };
    // Values wider than four bits are cut to their low nibble: 0x1F sets command F, 0x13 sets
    // digit 3, and 0x10 clears the low digit.
    const Case cases[] = {
        {0x3C42, with_effect_command, 0x5, 0x3542}, {0x1000, with_effect_command, 0x1F, 0x1F00},
        {0x3C42, with_effect_digit_high, 0xA, 0x3CA2}, {0x0000, with_effect_digit_high, 0x13, 0x0030},
        {0x3C42, with_effect_digit_low, 0x9, 0x3C49}, {0x1FFF, with_effect_digit_low, 0x10, 0x1FF0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.set(c.before, c.value), c.after) << std::hex << c.before;
    // with_accidental rewrites only the top nibble: flat 1, sharp 3, none 0.
    EXPECT_EQ(with_accidental(0x3C42, ACCIDENTAL_FLAT), 0x1C42);
    EXPECT_EQ(with_accidental(0x1C42, ACCIDENTAL_SHARP), 0x3C42);
    EXPECT_EQ(with_accidental(0x3C42, ACCIDENTAL_NONE), 0x0C42);
}

TEST_F(ScoreModel, StartsEmptyWithTheFixedTables) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(store.next_index[t], 1);
        EXPECT_EQ(store.sheet_first[t], 1);
        EXPECT_EQ(store.sheet_offset[t], 0);
        EXPECT_EQ(store.track_length[t], 0);
        // Staves are 100 apart from 50: track 1 at 50, track 2 at 150.
        EXPECT_EQ(staff_top(t), 50 + 100 * (t - 1));
    }
    EXPECT_EQ(store.current_sheet, 1);
    EXPECT_EQ(store.resident_track, 1);
}

TEST_F(ScoreModel, ResetKeepsKeySignatureAndClearsColours) {
    store.key_flats = 3;
    store.sample_colour[7] = 12;
    append(1, 5);
    // A reset empties the tracks and the sample colours but keeps the key signature.
    reset_store(store);
    EXPECT_EQ(store.key_flats, 3);
    EXPECT_EQ(store.sample_colour[7], 0);
    EXPECT_EQ(store.next_index[1], 1);
    EXPECT_EQ(track_records(store, 1).slot(1).period, 0);
}

TEST_F(ScoreModel, InsertPlacesAndShifts) {
    struct Case {
        int index;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {1, {7, 1001, 1002, 1003}},
        {2, {1001, 7, 1002, 1003}},
        {4, {1001, 1002, 1003, 7}},
        {99, {1001, 1002, 1003, 7}},  // past the end appends
    };
    for (const Case& c : cases) {
        init_store(store);
        append(2, 3);  // periods 1001, 1002, 1003
        ASSERT_TRUE(insert_at_index(store, 2, 7, REST_HALF, 0, 0x1234, c.index));
        EXPECT_EQ(periods(2), c.expected) << "index " << c.index;
        EXPECT_EQ(store.next_index[2], 5);
        // Three 32nds plus the inserted half rest: 3 + 16. Rests add their units to the length
        // like notes do.
        EXPECT_EQ(store.track_length[2], 3 + 16);
        // Any index past next_index appends, so index 99 lands in slot 4.
        int at = c.index > 4 ? 4 : c.index;
        EXPECT_EQ(track_records(store, 2).slot(at).value_code, REST_HALF);
        EXPECT_EQ(track_records(store, 2).slot(at).effect_word, 0x1234);
    }
}

TEST_F(ScoreModel, InsertMakesTheTrackResidentAndKeepsTheOthers) {
    append(1, 2);
    append(3, 1);
    // The last track written to becomes resident, and loading it must not disturb track 1's
    // records.
    EXPECT_EQ(store.resident_track, 3);
    EXPECT_EQ(periods(1), (std::vector<uint16_t>{1001, 1002}));
    EXPECT_EQ(periods(3), (std::vector<uint16_t>{1001}));
}

TEST_F(ScoreModel, FullBufferRefusesInsertAndKeepsItsRecords) {
    append(4, TRACK_SLOTS);
    ASSERT_EQ(store.next_index[4], TRACK_SLOTS + 1);
    // TRACK_SLOTS 32nds, one unit each, fill the buffer to MAX_TRACK_UNITS.
    ASSERT_EQ(store.track_length[4], MAX_TRACK_UNITS);
    const int indexes[] = {1, TRACK_SLOTS, TRACK_SLOTS + 1, 30000};
    for (int index : indexes) {
        // A full buffer refuses every index, in range or past the end, and leaves the count,
        // length and records as they were.
        EXPECT_FALSE(insert_at_index(store, 4, 5, VALUE_32ND, 1, 0, index)) << index;
        EXPECT_EQ(store.next_index[4], TRACK_SLOTS + 1);
        EXPECT_EQ(store.track_length[4], MAX_TRACK_UNITS);
        EXPECT_EQ(track_records(store, 4).slot(1).period, 1001);
        EXPECT_EQ(track_records(store, 4).slot(TRACK_SLOTS).period, 1000 + TRACK_SLOTS);
    }
    // Room again after one record goes.
    ASSERT_TRUE(delete_at_index(store, 4, TRACK_SLOTS));
    EXPECT_TRUE(insert_at_index(store, 4, 5, VALUE_32ND, 1, 0, 1));
    EXPECT_EQ(track_records(store, 4).slot(1).period, 5);
    // The insert at slot 1 shifts the rest up one slot, so the last slot now holds the record that
    // was second to last.
    EXPECT_EQ(track_records(store, 4).slot(TRACK_SLOTS).period, 1000 + TRACK_SLOTS - 1);
}

TEST_F(ScoreModel, InsertBeforeSlotOneIsRefused) {
    append(1, 2);
    // Slot 0 and negative indexes are refused without shifting anything.
    EXPECT_FALSE(insert_at_index(store, 1, 5, VALUE_32ND, 1, 0, 0));
    EXPECT_FALSE(insert_at_index(store, 1, 5, VALUE_32ND, 1, 0, -3));
    EXPECT_EQ(periods(1), (std::vector<uint16_t>{1001, 1002}));
}

TEST_F(ScoreModel, DeleteAtTheEdges) {
    struct Case {
        int index;
        bool removes;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {1, true, {1002, 1003}},
        {2, true, {1001, 1003}},
        {3, true, {1001, 1002}},
        {4, false, {1001, 1002, 1003}},  // the first free slot holds no record
        {0, false, {1001, 1002, 1003}},
    };
    for (const Case& c : cases) {
        init_store(store);
        append(1, 1, VALUE_QUARTER);
        append(1, 1, REST_HALF);
        append(1, 1, VALUE_32ND);
        int16_t length_before = store.track_length[1];
        // The expected length drop is the removed record's units: 8, 16 or 1 for slots 1, 2, 3.
        int16_t removed_units = c.removes ? value_units(track_records(store, 1).slot(c.index).value_code) : 0;
        EXPECT_EQ(delete_at_index(store, 1, c.index), c.removes) << "index " << c.index;
        EXPECT_EQ(periods(1), c.expected) << "index " << c.index;
        EXPECT_EQ(store.track_length[1], length_before - removed_units);
        EXPECT_EQ(store.next_index[1], c.removes ? 3 : 4);
    }
}

TEST_F(ScoreModel, DeletingAHalfRestLowersTheLengthBy16) {
    append(1, 1, VALUE_EIGHTH);
    append(1, 1, REST_HALF);
    // An eighth (4) plus a half rest (16).
    ASSERT_EQ(store.track_length[1], 20);
    ASSERT_TRUE(delete_at_index(store, 1, 2));
    EXPECT_EQ(store.track_length[1], 4);
}

TEST_F(ScoreModel, DeleteLastOfFullBuffer) {
    append(2, TRACK_SLOTS);
    ASSERT_TRUE(delete_at_index(store, 2, TRACK_SLOTS));
    EXPECT_EQ(store.next_index[2], TRACK_SLOTS);
    ASSERT_TRUE(delete_at_index(store, 2, 1));
    EXPECT_EQ(track_records(store, 2).slot(1).period, 1002);
    // Deleting slot 1 shifts every record down, so slot TRACK_SLOTS − 2 holds original record
    // TRACK_SLOTS − 1.
    EXPECT_EQ(track_records(store, 2).slot(TRACK_SLOTS - 2).period, 1000 + TRACK_SLOTS - 1);
    // Two 32nds gone from a full track of one-unit records.
    EXPECT_EQ(store.track_length[2], TRACK_SLOTS - 2);
}

TEST_F(ScoreModel, PurgeRemovesMarkedRecordsOnly) {
    struct Case {
        std::vector<int> marked;  // slots of 1..6 given code 200
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {{}, {1001, 1002, 1003, 1004, 1005, 1006}},
        {{1}, {1002, 1003, 1004, 1005, 1006}},
        {{6}, {1001, 1002, 1003, 1004, 1005}},
        {{2, 3, 5}, {1001, 1004, 1006}},
        {{1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases) {
        init_store(store);
        append(3, 6);
        // Marking goes through edit_track_records, which loads track 3.
        for (int slot : c.marked) edit_track_records(store, 3).slot(slot).value_code = VALUE_MARKED;
        store.track_length[3] = 42;  // the caller's business, left alone
        track_records(store, 1);     // purge brings the track back itself
        purge_marked(store, 3);
        // The purge reloads track 3 even though track 1 was made resident just before.
        EXPECT_EQ(store.resident_track, 3);
        EXPECT_EQ(periods(3), c.expected);
        EXPECT_EQ(store.track_length[3], 42);
    }
}

TEST_F(ScoreModel, PurgeOfAFullBuffer) {
    append(1, TRACK_SLOTS);
    TrackBuffer& records = edit_track_records(store, 1);
    // Odd slots are marked, so only the even-numbered records survive, packed from slot 1.
    for (int i = 1; i <= TRACK_SLOTS; i += 2) records.slot(i).value_code = VALUE_MARKED;
    purge_marked(store, 1);
    EXPECT_EQ(store.next_index[1], TRACK_SLOTS / 2 + 1);
    // The reference taken before the purge is read after it. Slot 1 now holds original record 2,
    // and slot TRACK_SLOTS/2 holds the last one.
    EXPECT_EQ(records.slot(1).period, 1002);
    EXPECT_EQ(records.slot(TRACK_SLOTS / 2).period, 1000 + TRACK_SLOTS);
}

TEST_F(ScoreModel, ClearAllTracksEmptiesEveryTrackEvenAFullOne) {
    append(1, 10);
    append(2, 1, REST_WHOLE);
    append(4, TRACK_SLOTS);
    store.sheet_first[2] = 2;
    store.sheet_offset[2] = 31;
    store.current_sheet = 128;
    // Clearing must also reset the sheet position fields and current_sheet, not just the record
    // counts.
    clear_all_tracks(store);
    EXPECT_EQ(store.current_sheet, 1);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const TrackBuffer& records = track_records(store, t);
        EXPECT_EQ(store.next_index[t], 1);
        EXPECT_EQ(store.sheet_first[t], 1);
        EXPECT_EQ(store.sheet_offset[t], 0);
        EXPECT_EQ(store.track_length[t], 0);
        EXPECT_EQ(records.slot(1).period, 0) << "track " << t;
    }
    // Even the last slot of the once-full track 4 is zeroed, not just marked free by next_index.
    EXPECT_EQ(track_records(store, 4).slot(TRACK_SLOTS).period, 0);
}

}  // namespace
