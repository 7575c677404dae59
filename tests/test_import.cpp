// Patterns to notation: rows to 32nd notes and rests, the merging into
// longer values, the spelling of black keys, and the pattern limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "module/export.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "support/module_test_support.h"

using namespace module_test;

namespace {

// Periods of the table around one C (index 25).
constexpr int C_INDEX = 25;
// SetUp checks these three periods against period_table at C_INDEX and its two neighbours, so if
// the table moves, the test stops there rather than failing inside a case.
const uint16_t PERIOD_C = 428;
const uint16_t PERIOD_C_SHARP = 404;  // one semitone up
const uint16_t PERIOD_B = 453;        // one down

// Each test builds the song record by hand with give_blocks or channel_one, converts it into
// score, and reads the records back one track at a time; tracks are numbered from 1, like the
// channels they come from.
class Import : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // ASSERT in SetUp ends the test at once, so no case runs with periods that do not match
        // the table.
        ASSERT_EQ(period_table[C_INDEX], PERIOD_C);
        ASSERT_EQ(period_table[C_INDEX + 1], PERIOD_C_SHARP);
        ASSERT_EQ(period_table[C_INDEX - 1], PERIOD_B);
    }

    // The song record holds these patterns as blocks, played in `order`.
    void give_blocks(const std::vector<Pattern>& patterns, std::vector<uint8_t> order) {
        // Blocks from an earlier call in the same test are freed first, so a smaller pattern list
        // leaves no stale block at a higher index.
        free_patterns(song);
        for (size_t p = 0; p < patterns.size(); ++p) {
            song.patterns[p] = std::make_unique<PatternBlock>();
            for (int r = 1; r <= PATTERN_ROWS; ++r)
                for (int c = 1; c <= MOD_CHANNELS; ++c) {
                    const Cell& cell = patterns[p][r - 1][c - 1];
                    // The loops count rows and channels from 1 but index from 0; the second
                    // NoteRecord field is the value code, which stays 0 in a raw block.
                    song.patterns[p]->cells[r - 1][c - 1] = NoteRecord{cell.period, 0, cell.sample, cell.effect};
                }
        }
        // The order is zeroed before the new entries are copied in, so positions past
        // `order.size()` never keep numbers from an earlier call; with two patterns,
        // highest_pattern becomes 1.
        song.order.fill(0);
        for (size_t i = 0; i < order.size(); ++i) song.order[i] = order[i];
        song.song_length = uint8_t(order.size());
        song.highest_pattern = uint8_t(patterns.size() - 1);
    }

    // One pattern whose channel 1 holds `cells` from row 1 on.
    void channel_one(std::initializer_list<Cell> cells) {
        // Rows past the given cells and channels 2 to 4 stay all-zero cells, which convert to
        // rests.
        Pattern p{};
        int r = 0;
        for (const Cell& c : cells) p[r++][0] = c;
        give_blocks({p}, {0});
    }

    // No data area is passed, so the conversion takes the foreign-module path; only track 1 is
    // returned.
    std::vector<NoteRecord> load_rows(int16_t optimize_up_to, int16_t sharps_as = READ_SHARPS_AS_SHARPS) {
        convert_rows(song, score, sharps_as, nullptr);
        optimize(score, optimize_up_to);
        return records_of(1);
    }

    static std::vector<uint8_t> codes(const std::vector<NoteRecord>& recs) {
        std::vector<uint8_t> out;
        for (const NoteRecord& r : recs) out.push_back(r.value_code);
        return out;
    }
};

// Cell fields are period, sample and effect, so NOTE is a C on sample 1 with no effect.
const Cell NOTE{PERIOD_C, 1, 0};
const Cell EMPTY{0, 0, 0};

// Order {0, 1, 0} gives three positions of 64 rows, so each track has 192 records; index 128 is
// row 0 of the third position, and index 133 is row 5 of it.
TEST_F(Import, WithoutOptimisationEveryRowIsOneRecord) {
    Pattern a{}, b{};
    a[0][0] = NOTE;
    a[5][1] = Cell{0, 0, 0x0C20};
    b[63][3] = Cell{PERIOD_B, 4, 0x0F03};
    give_blocks({a, b}, {0, 1, 0});  // pattern 0 is named twice
    convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
    optimize(score, OPTIMIZE_NONE);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const std::vector<NoteRecord> recs = records_of(t);
        ASSERT_EQ(recs.size(), 3u * PATTERN_ROWS) << "track " << t;
        EXPECT_EQ(score.track_length[t], 3 * PATTERN_ROWS);
        for (size_t i = 0; i < recs.size(); ++i)
            ASSERT_EQ(recs[i].value_code, recs[i].period != 0 ? VALUE_32ND : REST_32ND) << "track " << t << " " << i;
    }
    const std::vector<NoteRecord> one = records_of(1);
    EXPECT_EQ(one[0].period, PERIOD_C);
    EXPECT_EQ(one[128].period, PERIOD_C) << "a pattern named twice is converted twice";
    const std::vector<NoteRecord> two = records_of(2);
    EXPECT_EQ(two[5].effect_word, 0x0C20);
    EXPECT_EQ(two[133].effect_word, 0x0C20);
    // Row 63 of position 2 (pattern b) is record 64 + 63 = 127 on track 4.
    EXPECT_TRUE(notation_test::same_record(records_of(4)[127], NoteRecord{PERIOD_B, VALUE_32ND, 4, 0x0F03}));
    EXPECT_EQ(score.current_sheet, 1);
}

// A note plus n empty rows spans n + 1 32nds: 3 rows give 4 (an eighth), 2 rows give 3 (a 16th
// note and a 32nd rest), and 6 rows give 7 (eighth 4, rest 2, rest 1); the literal codes in the
// no-optimisation case are the 32nd note and 32nd rest codes checked in the first test.
TEST_F(Import, ANoteMergesWithTheEmptyRowsAfterItUpToTheChosenValue) {
    const struct {
        const char* name;
        int empty_rows;         // after the note, before the next note
        int16_t optimize_up_to;
        std::vector<uint8_t> want;  // codes of the records before the next note
    } cases[] = {
        {"3 empty rows: an eighth", 3, OPTIMIZE_ALL, {VALUE_EIGHTH}},
        {"7 empty rows: a quarter", 7, OPTIMIZE_ALL, {VALUE_QUARTER}},
        {"31 empty rows: a whole note", 31, OPTIMIZE_ALL, {VALUE_WHOLE}},
        {"2 empty rows: a 16th and a 32nd rest", 2, OPTIMIZE_ALL, {VALUE_16TH, REST_32ND}},
        {"6 empty rows: a quarter's worth as eighth, 16th, 32nd rest", 6, OPTIMIZE_ALL,
         {VALUE_EIGHTH, REST_16TH, REST_32ND}},
        {"7 empty rows up to 1/16: an eighth and an eighth rest", 7, 3, {VALUE_EIGHTH, REST_EIGHTH}},
        {"7 empty rows up to 1/32: 16th and 16th rests", 7, 2, {VALUE_16TH, REST_16TH, REST_16TH, REST_16TH}},
        {"7 empty rows, no optimisation", 7, OPTIMIZE_NONE, {1, 101, 101, 101, 101, 101, 101, 101}},
        {"1 empty row up to 1/4", 1, 5, {VALUE_16TH}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pattern p{};
        p[0][0] = NOTE;
        // The next note sits right after the empty rows, so its record index equals the number of
        // wanted codes.
        p[c.empty_rows + 1][0] = Cell{PERIOD_B, 2, 0};
        give_blocks({p}, {0});
        const std::vector<NoteRecord> recs = load_rows(c.optimize_up_to);
        std::vector<uint8_t> got = codes(recs);
        // The codes are cut to the wanted length, so the records from the next note on are left
        // out of the comparison.
        got.resize(std::min(got.size(), c.want.size()));
        EXPECT_EQ(got, c.want);
        ASSERT_GT(recs.size(), c.want.size());
        EXPECT_EQ(recs[c.want.size()].period, PERIOD_B) << "the next note begins where it did";
        // Track length counts 32nd units, not records, so it stays 64 however the rows merge.
        EXPECT_EQ(score.track_length[1], PATTERN_ROWS) << "merging keeps the length";
    }
}

// The spelling bits are ORed into the note's effect word alongside the original effect; white keys
// get no accidental under either setting.
TEST_F(Import, BlackKeysAreSpelledAsFileSettingsSay) {
    const struct {
        uint16_t period;
        int16_t sharps_as;
        uint16_t spelling;
    } cases[] = {
        {PERIOD_C_SHARP, READ_SHARPS_AS_FLATS, ACCIDENTAL_FLAT},
        {PERIOD_C_SHARP, READ_SHARPS_AS_SHARPS, ACCIDENTAL_SHARP},
        {PERIOD_C, READ_SHARPS_AS_FLATS, ACCIDENTAL_NONE},
        {PERIOD_B, READ_SHARPS_AS_SHARPS, ACCIDENTAL_NONE},
        {uint16_t(period_table[C_INDEX + 10]), READ_SHARPS_AS_FLATS, ACCIDENTAL_FLAT},  // A sharp
        {uint16_t(period_table[C_INDEX + 6]), READ_SHARPS_AS_SHARPS, ACCIDENTAL_SHARP},  // F sharp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.period) + " read as " + std::to_string(c.sharps_as));
        // The second row is empty, to check that a rest is never given a spelling bit.
        channel_one({Cell{c.period, 2, 0x0A05}, EMPTY});
        const std::vector<NoteRecord> recs = load_rows(OPTIMIZE_NONE, c.sharps_as);
        EXPECT_EQ(recs[0].effect_word, 0x0A05 | c.spelling);
        EXPECT_EQ(recs[1].effect_word, 0) << "an empty row gets nothing";
    }
}

// A row with an effect or a sample number always opens its own record; it may take the empty rows
// after it, but the note before it stays a 32nd.
TEST_F(Import, RowsWithAnEffectOrASampleNumberAreNeverSwallowed) {
    const struct {
        const char* name;
        std::vector<Cell> rows;
        std::vector<NoteRecord> want;  // the first records
    } cases[] = {
        {"effect-only row after a note: the rest takes the empty rows after it",
         {NOTE, Cell{0, 0, 0x0C20}},
         {{PERIOD_C, VALUE_32ND, 1, 0}, {0, REST_WHOLE, 0, 0x0C20}, {0, REST_HALF, 0, 0}}},
        {"sample-only row after a note",
         {NOTE, Cell{0, 3, 0}},
         {{PERIOD_C, VALUE_32ND, 1, 0}, {0, REST_WHOLE, 3, 0}}},
        {"sample-only row after a rest",
         {EMPTY, Cell{0, 5, 0}},
         {{0, REST_32ND, 0, 0}, {0, REST_WHOLE, 5, 0}}},
        {"a note with an effect still takes empty rows",
         {Cell{PERIOD_C, 1, 0x0F06}, EMPTY, Cell{PERIOD_B, 1, 0}},
         {{PERIOD_C, VALUE_16TH, 1, 0x0F06}, {PERIOD_B, VALUE_WHOLE, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pattern p{};
        for (size_t r = 0; r < c.rows.size(); ++r) p[r][0] = c.rows[r];
        give_blocks({p}, {0});
        const std::vector<NoteRecord> recs = load_rows(OPTIMIZE_ALL);
        ASSERT_GE(recs.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_TRUE(notation_test::same_record(recs[i], c.want[i]))
                << "record " << i << ": code " << int(recs[i].value_code) << " sample " << int(recs[i].sample)
                << " effect " << recs[i].effect_word;
    }
}

// Seventy positions are cut to 64; next_index on track 4 is one past the last record, so the last
// track is filled too.
TEST_F(Import, MoreThanSixtyFourPositionsAreCutToSixtyFour) {
    Pattern p{};
    p[0][0] = NOTE;
    give_blocks({p}, std::vector<uint8_t>(70, 0));
    const ConvertResult r = convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.positions, 64);
    EXPECT_EQ(score.track_length[1], MAX_TRACK_UNITS);
    EXPECT_EQ(score.next_index[4], MAX_TRACK_UNITS + 1);

    // Exactly 64 positions is at the limit and is not reported as truncated.
    give_blocks({p}, std::vector<uint8_t>(64, 0));
    EXPECT_FALSE(convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr).truncated);
}

TEST_F(Import, ARecordWithoutBlocksGivesAnEmptyScore) {
    // A record already on track 2 must not survive a conversion that finds a missing block.
    append(2, {{PERIOD_C, VALUE_HALF, 1, 0}});
    Pattern p{};
    p[0][0] = NOTE;
    give_blocks({p, p}, {0, 1, 1});
    // Position 1 names block 1, which is now empty, so the whole conversion gives empty tracks,
    // including the block that is still there.
    song.patterns[1].reset();  // as an earlier load leaves the record
    convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(score.next_index[t], 1);
        EXPECT_EQ(score.track_length[t], 0);
    }
    free_patterns(song);
    convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
    EXPECT_EQ(score.next_index[1], 1) << "no block at all";
}

TEST_F(Import, AConversionKeepsTheKeyOfAForeignModuleAndTakesAnOwnOne) {
    // Without a data area, the conversion leaves the existing key untouched.
    score.key_flats = 3;
    channel_one({NOTE});
    convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
    EXPECT_EQ(score.key_flats, 3);

    const struct {
        uint8_t byte, sharps, flats;
    } keys[] = {{0x20, 0, 2}, {0x04, 4, 0}, {0x00, 0, 0}, {0x90, 0, 5}, {0x0F, 5, 0}, {0x23, 3, 0}};
    for (const auto& k : keys) {
        DataArea area;
        area.key_signature_byte = k.byte;
        area.colours[0] = 4;
        // Colour index 29 feeds sample 30, since samples count from 1; only the low four bits
        // remain, so 0x1B becomes 0x0B.
        area.colours[29] = 0x1B;
        convert_rows(song, score, READ_SHARPS_AS_SHARPS, &area);
        EXPECT_EQ(score.key_sharps, k.sharps) << "byte " << int(k.byte);
        EXPECT_EQ(score.key_flats, k.flats) << "byte " << int(k.byte);
        EXPECT_EQ(score.sample_colour[1], 4);
        EXPECT_EQ(score.sample_colour[30], 0x0B) << "one of the sixteen colours";
    }
}

TEST_F(Import, OwnModulesKeepRestsFlatsAndEffectsWhereTheFlagsSay) {
    // Channel 1: quarter note, quarter rest, flat-spelled C sharp with effect I12,
    // a rest with effect I00, and a sharp C sharp.
    Pattern p{};
    // The flag positions count rows from 1: 9 is row 8, 17 is row 16, 18 is row 17, and 20 is row
    // 19.
    p[0][0] = NOTE;
    p[16][0] = Cell{PERIOD_C_SHARP, 2, 0x0812};
    p[17][0] = Cell{0, 0, 0x0800};
    p[18][0] = Cell{PERIOD_C_SHARP, 2, 0};
    give_blocks({p}, {0});
    DataArea area;
    // Without the rest-begins flag at row 8, the C would take all 16 empty rows as a half note
    // instead of a quarter note and a quarter rest.
    add_flag(area.flags[0], 9, FLAG_REST_BEGINS);
    // The flat flag overrides the file setting for row 16 only; the C sharp at row 18 keeps the
    // sharp spelling from READ_SHARPS_AS_SHARPS.
    add_flag(area.flags[0], 17, FLAG_SPELLED_FLAT);
    add_flag(area.flags[0], 18, FLAG_REST_BEGINS);
    // The flag at row 19 starts a rest right after the C sharp at row 18, so that note stays a
    // 32nd.
    add_flag(area.flags[0], 20, FLAG_REST_BEGINS);
    convert_rows(song, score, READ_SHARPS_AS_SHARPS, &area);
    optimize(score, OPTIMIZE_ALL);
    // After the markers are cleared, the rest from row 19 carries a zero effect word; that is what
    // the last check reads.
    clear_rest_markers(score);
    const std::vector<NoteRecord> want = {
        {PERIOD_C, VALUE_QUARTER, 1, 0},
        {0, REST_QUARTER, 0, 0},
        {PERIOD_C_SHARP, VALUE_32ND, 2, 0x0812 | ACCIDENTAL_FLAT},
        {0, REST_32ND, 0, 0x0800},
        {PERIOD_C_SHARP, VALUE_32ND, 2, ACCIDENTAL_SHARP},
    };
    const std::vector<NoteRecord> recs = records_of(1);
    ASSERT_GE(recs.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(notation_test::same_record(recs[i], want[i]))
            << "record " << i << ": code " << int(recs[i].value_code) << " effect " << recs[i].effect_word;
    EXPECT_EQ(recs[5].effect_word, 0) << "the marker of the last rest is gone";
    EXPECT_TRUE(is_rest(recs[5].value_code));
}

}  // namespace

namespace {

// Optimising walks notes and rests of one value together; on real music it
// must give exactly what the notes pass followed by the rests pass gives,
// level by level.
TEST_F(Import, OptimiseEqualsTheNotesPassThenTheRestsPassOnRealModules) {
    const std::string dir = "/usr/share/games/tecnoballz/musics";
    // The test is skipped, not failed, where the music directory is absent.
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is not installed";
    int modules = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Files that fail the module check are passed over, and only files that pass count towards
        // the final total.
        if (!module_file_check(entry.path().string())) continue;  // not a four-track module
        ASSERT_TRUE(read_module(entry.path().string(), song));
        ++modules;
        convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
        optimize(score, OPTIMIZE_ALL);
        // The array is sized one past TRACK_COUNT so that tracks are indexed from 1; slot 0 is
        // unused.
        std::vector<NoteRecord> walked[TRACK_COUNT + 1];
        for (int t = 1; t <= TRACK_COUNT; ++t) walked[t] = records_of(t);

        // Converting again rebuilds the score from the same song, replacing the optimised result
        // before the separate passes run.
        convert_rows(song, score, READ_SHARPS_AS_SHARPS, nullptr);
        // The value v takes 1, 2, 4, 8 and 16, and the loop ends when doubling gives 32; at each
        // value, notes merge before rests of the same value (REST_OFFSET + v).
        for (uint8_t v = 1; v <= 16; v = uint8_t(2 * v)) {
            merge_notes(score, v);
            merge_rests(score, uint8_t(REST_OFFSET + v));
        }
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            const std::vector<NoteRecord> passes = records_of(t);
            ASSERT_EQ(walked[t].size(), passes.size()) << "track " << t;
            for (size_t i = 0; i < passes.size(); ++i) {
                EXPECT_EQ(walked[t][i].value_code, passes[i].value_code) << "track " << t << " record " << i;
                EXPECT_EQ(walked[t][i].period, passes[i].period) << "track " << t << " record " << i;
            }
        }
    }
    // At least six modules must have passed the check, so a nearly empty directory cannot pass the
    // test by default.
    EXPECT_GT(modules, 5);
}

}  // namespace
