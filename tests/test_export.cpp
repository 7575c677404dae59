// Notation to patterns: the layout of notes and rests on 64-row patterns,
// what each command writes, and the flag maps and key byte of Save.
#include <gtest/gtest.h>

#include "module/export.h"
#include "support/module_test_support.h"
#include "notation/sheet.h"

using namespace module_test;

namespace {

const uint16_t C4 = 428;  // a period of the table, the letter does not matter here
// A second period, distinct from C4, so that cells from different records can be told apart.
const uint16_t E_FLAT = 339;

class Export : public ModuleTest {
protected:
    // The cells of one channel at the given (pattern, row) places.
    void expect_cells(const std::vector<uint8_t>& file, int channel,
                      std::initializer_list<std::pair<std::pair<int, int>, Cell>> want) {
        // Patterns count from 0, and rows and channels from 1, as in filled_cells. A failing place
        // reports its pattern and row.
        for (const auto& [where, cell] : want)
            EXPECT_TRUE(file_cell(file, where.first, where.second, channel) == cell)
                << "pattern " << where.first << " row " << where.second;
    }
    // How many cells of patterns 0..count-1 hold anything.
    static int filled_cells(const std::vector<uint8_t>& file, int count) {
        int n = 0;
        // A cell counts as filled if any of its period, sample or effect is nonzero, so a cell
        // that holds only an effect counts.
        for (int p = 0; p < count; ++p)
            for (int r = 1; r <= PATTERN_ROWS; ++r)
                for (int c = 1; c <= MOD_CHANNELS; ++c) n += !(file_cell(file, p, r, c) == Cell{0, 0, 0});
        return n;
    }
    // This is true only when every pattern pointer in the song is null. The tests use it to show
    // that a command released the blocks it built.
    static bool no_blocks(const SongRecord& s) {
        for (const auto& b : s.patterns)
            if (b != nullptr) return false;
        return true;
    }
};

TEST_F(Export, AnEmptyScoreSavesOneEmptyPatternOfSongLengthOne) {
    ASSERT_TRUE(save_module(path("empty.mod"), song, score, score.sample_colour));
    const std::vector<uint8_t> file = file_bytes(path("empty.mod"));
    // The file holds the header up to PATTERNS_OFFSET, exactly one 1024-byte pattern, and the
    // trailing data area.
    ASSERT_EQ(file.size(), PATTERNS_OFFSET + 1024 + DATA_AREA_BYTES) << "an empty SAMPFILE.$$$";
    // Byte 950 of a MOD header is the song length.
    EXPECT_EQ(file[950], 1);
    for (size_t i = 0; i < MAX_PATTERNS; ++i) EXPECT_EQ(file[ORDER_OFFSET + i], 0) << "order entry " << i;
    EXPECT_EQ(filled_cells(file, 1), 0);
    EXPECT_EQ(song.song_length, 1);
    EXPECT_EQ(song.highest_pattern, 0);
    EXPECT_TRUE(no_blocks(song)) << "the command frees its blocks";
}

// Each unit takes one row and a whole note lasts 32 units, so records land on rows as follows. On
// track 1, two whole notes fill units 1 to 64, and the 32nd falls at unit 65, which is row 65 − 64
// = 1 of pattern 1. On track 3, a whole note (32 units) and a half rest (16 units) put the E flat
// at unit 49. The last note then falls at unit 49 + 32 = 81, which is row 17 of pattern 1.
TEST_F(Export, RecordsBeginOnTheRowOfTheirFirstUnitAcrossPatterns) {
    // 64 units of whole notes and a 32nd: unit 65 is row 1 of pattern 1.
    append(1, {{C4, VALUE_WHOLE, 1, 0}, {C4, VALUE_WHOLE, 2, 0}, {C4, VALUE_32ND, 3, 0}});
    // 48 units, then a whole note from unit 49 to 80, then a note at unit 81.
    append(3, {{C4, VALUE_WHOLE, 4, 0}, {0, REST_HALF, 0, 0x0A01}, {E_FLAT, VALUE_WHOLE, 5, 0x1C10},
               {C4, VALUE_32ND, 6, 0}});
    ASSERT_TRUE(save_module(path("layout.mod"), song, score, score.sample_colour));
    const std::vector<uint8_t> file = file_bytes(path("layout.mod"));
    // Track 1 reaches into pattern 1, so two patterns are played in order 0, 1, and the unused
    // order entries stay 0.
    EXPECT_EQ(file[950], 2);
    EXPECT_EQ(file[ORDER_OFFSET], 0);
    EXPECT_EQ(file[ORDER_OFFSET + 1], 1);
    EXPECT_EQ(file[ORDER_OFFSET + 2], 0);
    expect_cells(file, 1, {{{0, 1}, {C4, 1, 0}}, {{0, 33}, {C4, 2, 0}}, {{1, 1}, {C4, 3, 0}}});
    expect_cells(file, 3, {{{0, 1}, {C4, 4, 0}},
                           {{0, 33}, {0, 0, 0x0A01}},
                           {{0, 49}, {E_FLAT, 5, 0x0C10}},
                           {{1, 17}, {C4, 6, 0}}});
    // There are three cells on channel 1 and four on channel 3, and nothing on the rows in
    // between.
    EXPECT_EQ(filled_cells(file, 2), 7) << "the rows a record lasts stay empty";
}

// The eighth note fills units 1 to 4, so the flat, rest and sharp take units 5, 6 and 7.
TEST_F(Export, SaveMarksRestsAndFlatsInTheFlagMapsAndStoresTheKey) {
    // Track 2: an eighth note on units 1-4, a flat 32nd at unit 5, a rest at 6,
    // a sharp at 7.
    append(2, {{C4, VALUE_EIGHTH, 1, 0}, {E_FLAT, VALUE_32ND, 1, ACCIDENTAL_FLAT}, {0, REST_32ND, 0, 0},
               {E_FLAT, VALUE_32ND, 1, ACCIDENTAL_SHARP}});
    FlagMaps flags;
    // One pattern is laid out. free_patterns then releases the blocks that layout_patterns left in
    // the song.
    ASSERT_EQ(layout_patterns(song, score, ExportKind::Save, 0, &flags), 1);
    free_patterns(song);
    EXPECT_EQ(flags[1][0], 0x00);
    // Each unit takes two bits, four units to a byte, counting from unit 1. Entry 5 sits in bits 0
    // to 1 of byte 1 and entry 6 in bits 2 to 3, so 2 + (1 << 2) = 0x06.
    EXPECT_EQ(flags[1][1], 0x06) << "entry 5 = 2 (flat), entry 6 = 1 (rest)";
    EXPECT_EQ(flag_entry(flags[1], 7), 0) << "a sharp is not marked";
    for (int t : {0, 2, 3})
        for (uint8_t b : flags[t]) ASSERT_EQ(b, 0) << "track " << t + 1;

    // The key byte holds the sharps in its low nibble and the flats times 16 above them. Two flats
    // give 2 × 16 = 32, five flats give 80, and three sharps give 3.
    const struct {
        uint8_t sharps, flats, byte;
    } keys[] = {{0, 0, 0}, {0, 2, 32}, {3, 0, 3}, {0, 5, 80}};
    for (const auto& k : keys) {
        score.key_sharps = k.sharps;
        score.key_flats = k.flats;
        score.sample_colour[1] = 9;
        score.sample_colour[30] = 14;
        ASSERT_TRUE(save_module(path("key.mod"), song, score, score.sample_colour));
        const std::vector<uint8_t> file = file_bytes(path("key.mod"));
        // The data area takes the last DATA_AREA_BYTES of the file. It starts with a 7-byte tag,
        // then the key byte, then the colour of sample n at offset 7 + n. At offset 38 comes a
        // 1024-byte block, followed by the 1024-byte flag map of each track in turn.
        const size_t area = file.size() - DATA_AREA_BYTES;
        EXPECT_EQ(std::string(file.begin() + long(area), file.begin() + long(area) + 7), "DAvaDez");
        EXPECT_EQ(file[area + 7], k.byte) << int(k.sharps) << " sharps, " << int(k.flats) << " flats";
        EXPECT_EQ(file[area + 8], 9);
        // Sample 30's colour sits at offset 7 + 30 = 37.
        EXPECT_EQ(file[area + 37], 14);
        EXPECT_EQ(file[area + 38 + 1024 + 1], 0x06) << "track 2's map, byte 1";
    }
}

// The play files hold only the header and the patterns. Pattern 0, channel 1 of each must match
// Save cell for cell, including the rests that carry sample numbers.
TEST_F(Export, EveryPlayFileCarriesTheCellsSaveWrites) {
    // A rest with a sample number sets the channel's volume in a player, so
    // the play files keep it as Save does.
    append(1, {{C4, VALUE_32ND, 2, 0x0F06}, {0, REST_32ND, 1, 0x0C20}, {0, REST_32ND, 3, 0}});
    ASSERT_TRUE(save_module(path("save.mod"), song, score, score.sample_colour));
    const std::vector<uint8_t> saved = file_bytes(path("save.mod"));
    expect_cells(saved, 1, {{{0, 1}, {C4, 2, 0x0F06}}, {{0, 2}, {0, 1, 0x0C20}}, {{0, 3}, {0, 3, 0}}});
    const struct {
        const char* command;
        Outcome (*write)(const std::string&, SongRecord&, ScoreStore&);
    } commands[] = {
        {"Play Current Module", [](const std::string& p, SongRecord& s, ScoreStore& st) { return export_whole_score(p, s, st); }},
        {"Play Pattern", [](const std::string& p, SongRecord& s, ScoreStore& st) { return export_pattern(p, s, st, 1); }},
        {"Play Track", [](const std::string& p, SongRecord& s, ScoreStore& st) { return export_track(p, s, st, 1); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(c.write(path("play.mod"), song, score));
        const std::vector<uint8_t> played = file_bytes(path("play.mod"));
        ASSERT_EQ(played.size(), PATTERNS_OFFSET + 1024) << "no data area";
        for (int row = 1; row <= PATTERN_ROWS; ++row)
            EXPECT_TRUE(file_cell(played, 0, row, 1) == file_cell(saved, 0, row, 1)) << "row " << row;
    }
}

// Each append adds a whole note and a whole rest, 64 units, so track 1 fills patterns 1 to 3.
TEST_F(Export, PlayPatternWritesOnePatternOfSongLengthZero) {
    // Track 1: three patterns, each opened by a note of its own sample.
    for (uint8_t p = 1; p <= 3; ++p) append(1, {{C4, VALUE_WHOLE, p, 0}, {0, REST_WHOLE, 0, 0}});
    const struct {
        int sheet;
        uint8_t sample;  // 0: an empty pattern
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {6, 3}, {7, 0}, {128, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("sheet " + std::to_string(c.sheet));
        ASSERT_TRUE(export_pattern(path("pattern.mod"), song, score, (c.sheet + 1) / 2));
        const std::vector<uint8_t> file = file_bytes(path("pattern.mod"));
        ASSERT_EQ(file.size(), PATTERNS_OFFSET + 1024);
        // A single-pattern play file has a song length byte of 0.
        EXPECT_EQ(file[950], 0);
        EXPECT_EQ(file[ORDER_OFFSET + 1], 0);
        EXPECT_EQ(file_cell(file, 0, 1, 1).sample, c.sample);
        EXPECT_EQ(filled_cells(file, 1), c.sample != 0 ? 1 : 0);
        EXPECT_TRUE(no_blocks(song));
    }
}

TEST_F(Export, PlayTrackWritesOneChannelOverAsManyPatternsAsTheLongestTrack) {
    // Six whole notes make 192 units, which is three patterns. That sets the length of the file
    // even though only track 2 is written.
    for (int i = 0; i < 6; ++i) append(1, {{C4, VALUE_WHOLE, 1, 0}});
    append(2, {{E_FLAT, VALUE_HALF, 7, 0}, {0, REST_16TH, 3, 0x0A02}});
    append(4, {{C4, VALUE_32ND, 9, 0}});
    ASSERT_TRUE(export_track(path("track.mod"), song, score, 2));
    const std::vector<uint8_t> file = file_bytes(path("track.mod"));
    ASSERT_EQ(file.size(), PATTERNS_OFFSET + 3 * 1024);
    EXPECT_EQ(file[950], 3);
    EXPECT_EQ(file[ORDER_OFFSET + 2], 2);
    // The half note lasts 16 units, so the rest begins on row 17.
    expect_cells(file, 2, {{{0, 1}, {E_FLAT, 7, 0}}, {{0, 17}, {0, 3, 0x0A02}}});
    EXPECT_EQ(filled_cells(file, 3), 2) << "the other tracks and the last two patterns stay empty";
}

TEST_F(Export, PlayHilightedPutsTheHilightedNotesOnChannelOne) {
    // Track 3, sheet 1: a quarter, two 16ths, a half rest; cells 9..16 hilighted
    // take the two 16ths.
    append(3, {{C4, VALUE_QUARTER, 1, 0}, {E_FLAT, VALUE_16TH, 2, 0x1000}, {C4, VALUE_16TH, 3, 0x0C30},
               {0, REST_HALF, 0, 0}});
    // The quarter covers cells 1 to 8 and each 16th covers two cells, so the range from cell 9 to
    // the boundary at 13 covers exactly the two 16ths. They move to rows 1 and 3 of channel 1.
    g_hilight = Hilight{band_boundary(9 * CELL_WIDTH), band_boundary(13 * CELL_WIDTH), 3};
    ASSERT_TRUE(export_hilighted(path("hilight.mod"), song, score));
    const std::vector<uint8_t> file = file_bytes(path("hilight.mod"));
    ASSERT_EQ(file.size(), PATTERNS_OFFSET + 1024);
    EXPECT_EQ(file[950], 0);
    // Effect 0x1000 keeps only its low 12 bits, which are zero, so the cell's effect is 0.
    expect_cells(file, 1, {{{0, 1}, {E_FLAT, 2, 0}}, {{0, 3}, {C4, 3, 0x0C30}}});
    EXPECT_EQ(filled_cells(file, 1), 2);

    g_hilight = Hilight{};
    ASSERT_TRUE(export_hilighted(path("hilight.mod"), song, score));
    EXPECT_EQ(filled_cells(file_bytes(path("hilight.mod")), 1), 0) << "nothing hilighted: an empty pattern";
}

TEST_F(Export, NewEmptiesSongAndTracksAndTheRepaintTouchesTheStavesOnly) {
    append(1, {{C4, VALUE_WHOLE, 1, 0}});
    append(4, {{E_FLAT, VALUE_QUARTER, 2, 0x1000}});
    song.song_name = "old";
    song.samples[3].length = 100;
    song.song_length = 5;
    score.key_flats = 2;
    score.sample_colour[2] = 12;
    // The staves are drawn with notes first, so an unchanged screen after new_module shows that
    // new_module itself draws nothing.
    for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, int16_t(t));
    notation_test::fill_region({0, 0, 639, 30}, LIGHTBLUE);  // outside every staff

    const Pixels before = notation_test::grab({0, 0, 639, 479});
    new_module(song, score);
    EXPECT_EQ(notation_test::grab({0, 0, 639, 479}), before) << "the model draws nothing";
    // Repainting redraws only the staff areas. The light blue band outside them must survive it.
    repaint_all_staves(score);
    EXPECT_TRUE(song.song_name.empty());
    EXPECT_EQ(song.samples[3].length, 0);
    EXPECT_EQ(song.song_length, 0);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        EXPECT_EQ(score.next_index[t], 1);
        EXPECT_EQ(score.track_length[t], 0);
    }
    EXPECT_EQ(score.key_flats, 2) << "the key signature stays";
    EXPECT_EQ(score.sample_colour[2], 12) << "the colours stay";
    EXPECT_EQ(notation_test::grab({0, 0, 639, 30}), Pixels(640 * 31, LIGHTBLUE));

    const Pixels after = notation_test::grab({0, 0, 639, 479});
    // Redrawing every track again leaves the screen as it was, so the repaint produced the four
    // empty staves.
    for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, int16_t(t));
    EXPECT_EQ(notation_test::grab({0, 0, 639, 479}), after) << "four empty staves";
}

}  // namespace
