// The musical reading's rules on small hand-made songs: the walk (breaks,
// jumps, loops, delays, the end of a song that loops), bars and tempo
// marks, notes held as they sound, cuts, unlooped samples, rest
// absorption, drums, dynamics, the spelling of values, names and the key.
#include <memory>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <array>
#include <vector>

#include "module/musicxml.h"
#include "module/score_reading.h"
#include "module/song.h"
#include "support/notation_test_support.h"

namespace {

using notation_test::ScoreScreen;

constexpr uint16_t C4 = 214, D4 = 190, A3 = 254;  // periods the staff draws as C4, D4, A3

uint16_t fx(int command, int param) { return uint16_t((command << 8) | param); }

class ScoreReadingTest : public ScoreScreen {
protected:
    SongRecord song;
    SampleBrightness bright{};

    void SetUp() override {
        ScoreScreen::SetUp();
        init_song(song);
        // 1: a looped tone; 2: a short unlooped hit (1,000 bytes: 0.06 s at C4's period 214).
        song.samples[1] = {"lead", 20000, 0, 64, 0, 20000};
        song.samples[2] = {"hit", 1000, 0, 64, 0, 0};
    }
    void TearDown() override {
        free_patterns(song);
        ScoreScreen::TearDown();
    }

    // Patterns 0..n-1 played in `order`.
    void patterns(int n, std::vector<uint8_t> order) {
        for (int p = 0; p < n; ++p) song.patterns[size_t(p)] = std::make_unique<PatternBlock>();
        song.song_length = uint8_t(order.size());
        for (size_t i = 0; i < order.size(); ++i) song.order[i] = order[i];
        song.highest_pattern = uint8_t(n - 1);
    }
    void cell(int pattern, int row, int track, uint16_t period, uint8_t sample, uint16_t effect = 0) {
        song.patterns[size_t(pattern)]->cells[row][track - 1] = NoteRecord{period, 0, sample, effect};
    }
    ScoreReading read() { return read_song(song, 0, 0, bright); }
};

TEST_F(ScoreReadingTest, TheWalkFollowsBreaksJumpsLoopsAndDelaysAndEndsWhereTheSongComesBack) {
    patterns(3, {0, 1, 2, 1});
    cell(0, 15, 1, 0, 0, fx(0xD, 0x32));  // break to row 32 of the next position
    cell(1, 40, 2, 0, 0, fx(0xE, 0x60));  // loop start
    cell(1, 41, 2, 0, 0, fx(0xE, 0x62));  // twice more
    cell(1, 50, 3, 0, 0, fx(0xE, 0xE3));  // row 50 lasts four rows' time
    cell(1, 63, 4, 0, 0, fx(0xB, 0x03));  // on to position 3, and there back to itself
    cell(2, 0, 1, 0, 0, fx(0xF, 0x03));   // (never played)
    const std::vector<PlayedRow> rows = walk_song(song);
    // Position 0: rows 0..15; position 1 from row 32: 32..41, 40..41 twice
    // more, 42..63; position 3 (pattern 1 again) from row 0, its loop and
    // all, to its jump back to its own row 0, played already: the song
    // would come back, so it ends there.
    std::vector<std::pair<int, int>> want;
    for (int r = 0; r <= 15; ++r) want.push_back({0, r});
    for (int pos : {1, 3}) {
        for (int r = pos == 1 ? 32 : 0; r <= 41; ++r) want.push_back({pos, r});
        for (int k = 0; k < 2; ++k)
            for (int r = 40; r <= 41; ++r) want.push_back({pos, r});
        for (int r = 42; r <= 63; ++r) want.push_back({pos, r});
    }
    ASSERT_EQ(rows.size(), want.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].position, want[k].first) << k;
        EXPECT_EQ(rows[k].row, want[k].second) << k;
    }
    double seconds = 0;
    for (const PlayedRow& r : rows) {
        EXPECT_NEAR(r.start, seconds, 1e-9);
        seconds += r.seconds();
        EXPECT_EQ(r.repeats, r.position != 0 && r.row == 50 ? 4 : 1);
    }
    EXPECT_NEAR(rows[0].seconds(), 0.12, 1e-12);  // speed 6 at tempo 125
}

// Tempo 64 sounds longest here: eight rows a quarter would be ♩ = 32, so a
// quarter holds four rows and a 4/4 bar sixteen.
TEST_F(ScoreReadingTest, BarsBeginEveryFourBeatsOfAPatternAndWhereTheWalkLeavesThePatternsOrder) {
    patterns(2, {0, 1});
    cell(0, 49, 1, 0, 0, fx(0xD, 0x16));  // 50 rows, then row 16 of the next
    cell(1, 0, 1, 0, 0, fx(0xF, 0x03));   // not played: entered at row 16
    cell(1, 20, 2, 0, 0, fx(0xF, 0x40));  // tempo 64 from row 20
    const ScoreReading r = read();
    EXPECT_EQ(r.rows_per_quarter, 4);
    const std::vector<std::pair<int, int>> want = {{0, 16}, {16, 16}, {32, 16}, {48, 2}, {50, 16}, {66, 16}, {82, 16}};
    ASSERT_EQ(r.bars.size(), want.size());
    for (size_t b = 0; b < want.size(); ++b) {
        EXPECT_EQ(r.bars[b].first, want[b].first) << b;
        EXPECT_EQ(r.bars[b].rows, want[b].second) << b;
    }
    ASSERT_EQ(r.tempos.size(), 2u);
    EXPECT_EQ(r.tempos[0].row, 0);
    EXPECT_DOUBLE_EQ(r.tempos[0].bpm, 125);  // speed 6, tempo 125: the tempo itself
    EXPECT_EQ(r.tempos[1].row, 54);  // pattern 1's row 20
    EXPECT_DOUBLE_EQ(r.tempos[1].bpm, 64.0);
}

TEST_F(ScoreReadingTest, NotesSoundUntilTheNextNoteACutOrTheEndOfAnUnloopedSample) {
    patterns(1, {0});
    cell(0, 0, 1, C4, 1);                 // held through effect-only rows ...
    cell(0, 2, 1, 0, 0, fx(0x4, 0x44));   // vibrato
    cell(0, 5, 1, 0, 0, fx(0xA, 0x02));   // volume slide
    cell(0, 9, 1, D4, 1, fx(0x3, 0x10));  // ... until a slide to D4 (a new written note)
    cell(0, 20, 1, 0, 0, fx(0xC, 0x00));  // cut
    cell(0, 24, 1, A3, 1, fx(0xE, 0xC2)); // cut late in its own row: one row
    cell(0, 32, 1, C4, 1, fx(0x0, 0x47)); // arpeggio: a chord with E and G
    cell(0, 40, 1, C4, 1, fx(0xC, 0x00)); // cut on its own row: not heard
    cell(0, 48, 2, C4, 2);                // 0.06 s of a 0.12 s row: one row, then rests
    const ScoreReading r = read();
    const std::vector<ReadNote>& t1 = r.notes[1];
    ASSERT_EQ(t1.size(), 4u);
    EXPECT_EQ(t1[0].start, 0);
    EXPECT_EQ(t1[0].rows, 9);
    EXPECT_TRUE(t1[0].vibrato);
    EXPECT_EQ(t1[0].midi, 60);
    EXPECT_EQ(t1[1].start, 9);
    EXPECT_EQ(t1[1].rows, 11);
    EXPECT_TRUE(t1[1].slide);
    EXPECT_EQ(t1[1].midi, 62);
    EXPECT_EQ(t1[2].start, 24);
    EXPECT_EQ(t1[2].rows, 1);      // cut after its row; the rest of 7 rows stays
    EXPECT_EQ(t1[3].start, 32);
    EXPECT_EQ(t1[3].rows, 8);      // until the silent note's cut
    EXPECT_EQ(t1[3].arpeggio, 0x47);
    ASSERT_EQ(r.notes[2].size(), 1u);
    EXPECT_EQ(r.notes[2][0].rows, 1);  // an eighth or more of rest stays
    EXPECT_TRUE(r.notes[2][0].drum);   // unlooped, one pitch
    EXPECT_FALSE(r.samples[1].drum);
    EXPECT_EQ(r.samples[2].name, "hit");
}

TEST_F(ScoreReadingTest, RestsShorterThanAnEighthGoToTheNoteBeforeThem) {
    patterns(1, {0});
    song.samples[3] = {"pluck", 300, 0, 64, 0, 0};  // shorter than a row; three pitches and more: not a drum
    const struct {
        int row;
        uint16_t period;
    } notes[] = {{0, C4}, {2, D4}, {6, A3}, {14, 180}, {16, 170}};
    for (const auto& n : notes) cell(0, n.row, 1, n.period, 3);
    const ScoreReading r = read();
    const std::vector<int> rows = {2, 4, 1, 2, 1};  // a rest of 1, 3 rows joins; of 7 rows (an eighth and more) stays
    ASSERT_EQ(r.notes[1].size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(r.notes[1][i].rows, rows[i]) << i;
    EXPECT_FALSE(r.samples[3].drum);
}

TEST(ScoreReadingRules, ValuesAreSpelledByTheBeat) {
    const struct {
        int from, to;
        std::vector<int> values;
    } cases[] = {
        {0, 32, {32}},          {0, 24, {24}},         {0, 12, {12}},     {16, 28, {12}},
        {8, 24, {8, 8}},        {8, 20, {8, 4}},       {2, 6, {4}},       {2, 8, {6}},
        {1, 8, {3, 4}},         {4, 16, {4, 8}},       {3, 5, {1, 1}},    {0, 3, {3}},
        {12, 20, {4, 4}},       {0, 31, {24, 6, 1}},  {6, 10, {2, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(spell_rows(c.from, c.to), c.values) << c.from << ".." << c.to;
}

TEST(ScoreReadingRules, DynamicsVelocitiesDrumSoundsNamesAndKeys) {
    const struct {
        int volume;
        const char* mark;
        int step;
    } dyn[] = {{0, "", 0}, {1, "ppp", 1}, {5, "ppp", 1}, {6, "pp", 2}, {12, "p", 3}, {22, "mp", 4},
               {32, "mf", 5}, {43, "mf", 5}, {44, "f", 6}, {56, "ff", 7}, {64, "ff", 7}};
    for (const auto& d : dyn) {
        EXPECT_STREQ(dynamic_for_volume(d.volume), d.mark) << d.volume;
        EXPECT_EQ(dynamic_step(d.volume), d.step) << d.volume;
    }
    EXPECT_EQ(velocity_for_volume(64), 127);
    EXPECT_EQ(velocity_for_volume(32), 64);
    EXPECT_EQ(velocity_for_volume(0), 1);

    // Zero crossings a second at period 428; played an octave up (214) twice as many.
    const struct {
        double brightness;
        uint16_t period;
        double seconds;
        uint8_t key;
    } drums[] = {{100, 428, 0.3, GM_BASS_DRUM}, {200, 214, 0.1, GM_LOW_TOM}, {2000, 428, 0.3, GM_SNARE},
                 {2000, 214, 0.1, GM_CLOSED_HI_HAT}, {5000, 428, 0.5, GM_CRASH}, {0, 600, 0.2, GM_BASS_DRUM},
                 {0, 300, 0.2, GM_SNARE}};
    for (const auto& d : drums) EXPECT_EQ(drum_key(d.brightness, d.period, d.seconds), d.key) << d.brightness;

    EXPECT_EQ(clean_sample_name("** 4-mat/anarchy **"), "4-mat/anarchy");
    EXPECT_EQ(clean_sample_name("  ==>> bass <<== "), "bass");
    EXPECT_EQ(clean_sample_name("#*=~^"), "");
    EXPECT_EQ(clean_sample_name("piano\x01\x02" "01"), "piano 01");

    // C major scale weights guess C major; A natural minor's its relative
    // key (no signature, minor); F major's one flat.
    const auto scale = [](std::vector<int> pcs, int tonic_extra) {
        std::array<double, 12> w{};
        for (int pc : pcs) w[size_t(pc)] += 1;
        w[size_t(tonic_extra)] += 2;
        return w;
    };
    int fifths = 99;
    bool minor = true;
    guess_key(scale({0, 2, 4, 5, 7, 9, 11}, 0), fifths, minor);
    EXPECT_EQ(fifths, 0);
    EXPECT_FALSE(minor);
    guess_key(scale({9, 11, 0, 2, 4, 5, 7, 9, 4}, 9), fifths, minor);
    EXPECT_EQ(fifths, 0);
    EXPECT_TRUE(minor);
    guess_key(scale({5, 7, 9, 10, 0, 2, 4}, 5), fifths, minor);
    EXPECT_EQ(fifths, -1);
    EXPECT_FALSE(minor);
    guess_key(scale({2, 4, 6, 7, 9, 11, 1}, 2), fifths, minor);
    EXPECT_EQ(fifths, 2);
}

TEST_F(ScoreReadingTest, AKeyHeldByTheEditorIsKeptAndNoneIsGuessed) {
    patterns(1, {0});
    const uint16_t g_major[] = {190, 170, 151, 143, 127, 113, 214, 143};  // D E F# G A B C G
    for (int i = 0; i < 8; ++i) cell(0, i * 8, 1, g_major[i], 1);
    ScoreReading r = read();
    EXPECT_TRUE(r.key_guessed);
    EXPECT_EQ(r.key_fifths, 1);
    r = read_song(song, 0, 3, bright);
    EXPECT_FALSE(r.key_guessed);
    EXPECT_EQ(r.key_fifths, -3);
}

}  // namespace

namespace {

// A song that opens with a short bar (a break after four rows) opens with a
// pickup under the time signature of the bars after it, never a 1/8 bar.
TEST_F(ScoreReadingTest, AShortOpeningBarIsAPickupUnderTheFullBarsTimeSignature) {
    for (const bool short_start : {true, false}) {
        SCOPED_TRACE(short_start ? "short start" : "full start");
        patterns(2, {0, 1});
        cell(0, 2, 1, C4, 1);
        if (short_start) cell(0, 3, 2, 0, 0, fx(0xD, 0x00));
        for (int row = 0; row < PATTERN_ROWS; row += 4) cell(1, row, 1, D4, 1);
        const ScoreReading r = read();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(reading_to_musicxml(r, "t").c_str()));
        const pugi::xml_node part = doc.child("score-partwise").child("part");
        const pugi::xml_node first = part.child("measure"), second = first.next_sibling("measure");
        EXPECT_STREQ(first.attribute("number").value(), short_start ? "0" : "1");
        EXPECT_EQ(std::string(first.attribute("implicit").value()) == "yes", short_start);
        const pugi::xml_node time = first.child("attributes").child("time");
        EXPECT_STREQ(time.child_value("beats"), "4");
        EXPECT_STREQ(time.child_value("beat-type"), "4");
        EXPECT_STREQ(second.attribute("number").value(), short_start ? "1" : "2");
        EXPECT_FALSE(second.child("attributes").child("time")) << "the signature holds on";
        free_patterns(song);
        init_song(song);
    }
}

std::vector<PlayedRow> rows_at(int count, int speed, int tempo) {
    std::vector<PlayedRow> out;
    for (int k = 0; k < count; ++k)
        out.push_back({0, uint8_t(k % PATTERN_ROWS), uint8_t(speed), uint8_t(tempo), 1, k * row_seconds(speed, tempo)});
    return out;
}

TEST(ScoreReadingRules, AQuarterHoldsTheRowsThatPutTheMusicsShortestStepOnA16thAtATempoAPlayerCounts) {
    const struct Case {
        int speed, tempo;
        double odd;  // share of notes starting on odd rows
        int rows_per_quarter;
    } cases[] = {
        {6, 125, 0.5, 4},   // the trackers' beat: ♩ = 125
        {6, 125, 0.0, 8},   // notes move in pairs of rows: a row is a 32nd, ♩ = 62.5
        {6, 125, 0.04, 8},  // a few odd onsets do not make the rows 16ths
        {3, 125, 0.5, 8},   // four rows would be ♩ = 250
        {12, 125, 0.5, 4},  // ♩ = 62.5 is still counted
        {12, 100, 0.5, 2},  // four rows would be ♩ = 50
        {6, 64, 0.0, 4},    // eight rows would be ♩ = 32
        {31, 32, 0.5, 2},   // too slow for any: the nearest
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_rows_per_quarter(rows_at(64, c.speed, c.tempo), c.odd), c.rows_per_quarter)
            << "speed " << c.speed << " tempo " << c.tempo << " odd " << c.odd;
    // The speed that sounds longest decides.
    std::vector<PlayedRow> mixed = rows_at(16, 3, 125);
    for (const PlayedRow& r : rows_at(48, 6, 125)) mixed.push_back(r);
    EXPECT_EQ(choose_rows_per_quarter(mixed, 0.5), 4);
}

TEST(ScoreReadingRules, BarsAre3Over4OnlyWhenThePatternsPlayWhole3Over4BarsAndNot4Over4Ones) {
    auto runs = [](std::vector<int> lengths, int entered_at = 0) {
        std::vector<PlayedRow> out;
        for (size_t p = 0; p < lengths.size(); ++p)
            for (int r = 0; r < lengths[p]; ++r)
                out.push_back({uint8_t(p), uint8_t(r + (p == 0 ? entered_at : 0)), 6, 125, 1, 0});
        return out;
    };
    EXPECT_EQ(choose_bar_rows(runs({64, 64}), 4), 16);
    EXPECT_EQ(choose_bar_rows(runs({48, 48}), 4), 16);      // three 4/4 bars or four 3/4 ones: 4/4
    EXPECT_EQ(choose_bar_rows(runs({36, 36, 64}), 4), 12);  // more rows in whole 3/4 bars
    EXPECT_EQ(choose_bar_rows(runs({36, 64, 64}), 4), 16);
    EXPECT_EQ(choose_bar_rows(runs({36, 36, 64}, 28), 4), 16);  // one entered mid-pattern says nothing
    EXPECT_EQ(choose_bar_rows(runs({48, 48}), 8), 24);  // rows as 32nds: two 3/4 bars, no whole 4/4 one
}

}  // namespace

namespace {

TEST(ScoreReadingRules, ASampleNameNamesAnInstrumentOnlyWhenItReadsAsOne) {
    const struct Case {
        const char* name;
        bool instrument;
    } cases[] = {
        {"techbdrum", true},          {"techsdrum", true},           {"kick2", true},
        {"hihat", true},              {"slap bass", true},           {"strings", true},
        {"piano", true},              {"Lead 3", true},              {"choir aah", true},
        {"bell", true},               {"zap", true},                 {"vocal1", true},
        {"calling the best", false},  {"legal board in the", false}, {"world..", false},
        {"+44 (0)191 2345", false},   {"1993", false},               {"by Zbb", false},
        {"hello folks", false},       {"www.reg.org", false},        {"music from reg", false},
        {"", false},                  {"a long sample name here", false},
    };
    for (const Case& c : cases) EXPECT_EQ(reads_as_instrument(c.name), c.instrument) << c.name;
}

}  // namespace

// Message names go once to the credits of page 1, never over the notes; a
// part's instrument is then "Instrument N".
TEST_F(ScoreReadingTest, MessageNamesGoToTheCreditsOnceAndInstrumentNamesOverTheNotes) {
    song.samples[1].name = "calling the best";
    song.samples[3] = {"legal board in the", 20000, 0, 64, 0, 20000};
    song.samples[4] = {"bass", 20000, 0, 64, 0, 20000};
    patterns(1, {0});
    for (int row = 0; row < PATTERN_ROWS; row += 8) {
        cell(0, row, 1, C4, row % 16 == 0 ? 1 : 3);
        cell(0, row, 2, A3, 4);
    }
    const std::string x = reading_to_musicxml(read(), "t");
    size_t credits = 0, words_over_notes = 0;
    for (size_t at = x.find("<credit "); at != std::string::npos; at = x.find("<credit ", at + 1)) ++credits;
    for (size_t at = x.find("<words>"); at != std::string::npos; at = x.find("<words>", at + 1)) ++words_over_notes;
    EXPECT_EQ(credits, 1u);
    EXPECT_NE(x.find("calling the best legal board in the</credit-words>"), std::string::npos);
    EXPECT_NE(x.find("<instrument-name>Instrument 1</instrument-name>"), std::string::npos);
    EXPECT_NE(x.find("<instrument-name>Instrument 3</instrument-name>"), std::string::npos);
    EXPECT_EQ(x.find("<words>calling"), std::string::npos);
    EXPECT_EQ(x.find("<words>legal"), std::string::npos);
    EXPECT_NE(x.find("<words>bass</words>"), std::string::npos);
    EXPECT_EQ(words_over_notes, 1u);
}
