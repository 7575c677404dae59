// Files this program wrote come back as written: every note at its row, on
// its track, with its sample and period, speed, tempo and pattern delays as
// commands, whatever parts the file has; files without the marks import as
// any other. Also the chord rules, and input that must not hold the
// program up or leak into the song name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "module/export.h"
#include "module/import.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "module/score_reading.h"
#include "samples/sample_bank.h"
#include "module/notation_import.h"
#include "module/notation_read.h"
#include "support/import_test_support.h"
#include "support/midi_test_support.h"
#include "support/module_test_support.h"
#include "support/notation_test_support.h"

namespace {

using namespace import_test;
using namespace midi_test;

const std::string OWN_FIXTURE = std::string(TEST_SOURCE_DIR) + "/data/import/own.musicxml";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

constexpr uint16_t FLAT = ACCIDENTAL_FLAT;
// Period-table indexes (key number less 23).
constexpr int G2 = 20, C3 = 25, E_FLAT_3 = 28, F3 = 30, C4 = 37, C5 = 49;

// The own marks of a MIDI file: "DZ" after the non-commercial manufacturer ID.
std::string mark(char kind, std::initializer_list<int> data) {
    std::string out = std::string("\x7D") + "DZ" + kind;
    for (int d : data) out += char(d);
    return out;
}

// The MIDI file of the fixture above as the MIDI export writes it: 96 ticks
// a quarter, 12 a row, row 20 held three rows (so row 24 is at tick 312). Velocity 100 is volume 50,
// 64 is 32; one hi-hat says nothing of its track.
std::string own_midi(bool rows_mark_in_first_track = true) {
    TrackBytes head;
    head.name("Own Tune");
    if (rows_mark_in_first_track) head.sequencer(0, mark('R', {8}));
    head.sequencer(0, mark('F', {6, 125})).tempo(0, 62.5).key(0, -3);
    head.sequencer(240, mark('D', {0, 20, 3}));
    head.sequencer(72, mark('F', {4, 140})).tempo(0, 105);
    TrackBytes one;
    if (!rows_mark_in_first_track) one.sequencer(0, mark('R', {8}));
    // An arpeggio's tones follow its note without marks of their own.
    one.sequencer(0, mark('N', {1, 2, 48})).on(0, 1, 48, 100).on(0, 1, 52, 100).on(0, 1, 55, 100);
    one.off(96, 1, 48).off(0, 1, 52).off(0, 1, 55).sequencer(0, mark('N', {1, 2, 51})).on(0, 1, 51, 100);
    one.off(96, 1, 51).sequencer(120, mark('N', {1, 2, 53})).on(0, 1, 53, 100).off(96, 1, 53);
    TrackBytes kit;
    kit.sequencer(0, mark('N', {2, 5, 60})).on(0, 10, 36, 100).off(96, 10, 36).on(0, 10, 42, 100).off(96, 10, 42);
    kit.sequencer(120, mark('N', {2, 5, 72})).on(0, 10, 38, 100).off(96, 10, 38);
    TrackBytes three;
    three.sequencer(0, mark('N', {3, 2, 43})).on(0, 2, 43, 64).off(192, 2, 43);
    return smf(1, 96, {head, one, kit, three});
}

class OwnImport : public module_test::ModuleTest {
protected:
    std::vector<Event> track_events(int t) { return events_of(records_of(t)); }
    static bool never_asked(const NotationScore&, ImportMapping&, void*) {
        ADD_FAILURE() << "the mapping dialog was asked for a file written here";
        return false;
    }
    static bool asked(const NotationScore&, ImportMapping&, void* count) {
        ++*static_cast<int*>(count);
        return true;
    }
};

TEST_F(OwnImport, OwnFilesComeBackOnTheirTracksWithTheirSamplesRowsAndCommands) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Event> tracks[TRACK_COUNT];
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"MusicXML, parts by instrument",
         file_text(OWN_FIXTURE),
         // The chord of track 1 is its arpeggio again; the delay's command on
         // row 20, found by its tempo; speed 4 and tempo 140 on row 24, where
         // they changed.
         {{{0, C3, fx(0x0, 0x47), 2}, {8, E_FLAT_3, FLAT, 2}, {20, 0, fx(0xE, 0xE2), 0}, {24, F3, fx(0xF, 4), 2}},
          {{0, C4, 0, 5}, {24, C5, fx(0xF, 0x8C), 5}},
          {{0, G2, 0, 2}},
          {}},
         {OWN_FILE_LINE, "1 note without a track mark left out", "Empty samples it plays: 2, 5"}},
        {"MIDI",
         own_midi(),
         // Velocities are volumes as they are (100 is 50, not the loudest's
         // 64); the arpeggio keeps its row's effect, so its volume goes.
         {{{0, C3, fx(0x0, 0x47), 2}, {8, E_FLAT_3, uint16_t(fx(0xC, 50) | FLAT), 2}, {20, 0, fx(0xE, 0xE2), 0},
           {24, F3, fx(0xC, 50), 2}},
          {{0, C4, fx(0xC, 50), 5}, {24, C5, fx(0xC, 50), 5}},
          {{0, G2, fx(0xC, 32), 2}, {24, 0, fx(0xF, 4), 0}},
          {{24, 0, fx(0xF, 0x8C), 0}}},
         {OWN_FILE_LINE, "1 note without a track mark left out", "Empty samples it plays: 2, 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_module(song, score);
        write_text(path("own"), c.bytes);
        const ImportOutcome out = import_notation_file(path("own"), score, song, never_asked);
        ASSERT_TRUE(out.imported) << out.message;
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            EXPECT_EQ(track_events(t), c.tracks[t - 1]) << "track " << t;
            EXPECT_EQ(length_of(records_of(t)), 32) << "track " << t;
        }
        EXPECT_EQ(score.key_flats, 3);
        EXPECT_EQ(song.song_name, "Own Tune");
        EXPECT_EQ(out.report, c.report);
    }
}

// The marks make an own file only together: without them (or from
// another program) a file is read as any other, through the dialog.
TEST_F(OwnImport, FilesWithoutTheWholeMarkImportAsAnyOther) {
    const std::string xml = file_text(OWN_FIXTURE);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another program", replaced(xml, "<software>DavaDez</software>", "<software>MuseScore 3.6.2</software>")},
        {"no rows a quarter", replaced(xml, "davadez-rows-per-quarter", "rows")},
        {"rows a quarter of none", replaced(xml, ">8</miscellaneous-field>", ">0</miscellaneous-field>")},
        {"written here before the marks",
         replaced(xml, "<miscellaneous><miscellaneous-field name=\"davadez-rows-per-quarter\">8</miscellaneous-field>"
                       "</miscellaneous>", "")},
        {"MIDI, rows mark not in the first track", own_midi(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_module(song, score);
        write_text(path("foreign"), c.bytes);
        int count = 0;
        const ImportOutcome out = import_notation_file(path("foreign"), score, song, asked, &count);
        ASSERT_TRUE(out.imported) << out.message;
        EXPECT_EQ(count, 1);
        for (const std::string& line : out.report) EXPECT_NE(line, OWN_FILE_LINE);
        // The first part on track 1 with sample 1, its chord's notes
        // spread; nothing of the delay.
        const std::vector<Event> t1 = track_events(1);
        ASSERT_FALSE(t1.empty());
        EXPECT_EQ(t1[0].sample, 1);
        for (const Event& e : t1) EXPECT_NE(e.effect, fx(0xE, 0xE2));
    }
}

// In MIDI a row held by a pattern delay lasts its repeats; in MusicXML one row.
TEST(OwnMarks, RowsOfTimesAcrossPatternDelays) {
    OwnMarks m;
    m.present = true;
    m.delays = {{40, 2}, {20, 3}, {40, 5}};  // as a file may say them: the first of a row holds
    settle_own_delays(m);
    const struct {
        double quarters;
        int row_in_midi, row_in_musicxml;
    } cases[] = {
        {0, 0, 0},        {-1, 0, 0},       {19.0 / 8, 19, 19}, {20.0 / 8, 20, 20}, {22.4 / 8, 20, 22},
        {23.0 / 8, 21, 23}, {42.0 / 8, 40, 42}, {43.0 / 8, 40, 43}, {44.0 / 8, 41, 44},
        {1e300, 1000000000 - 3, 1000000000},
    };
    for (const auto& c : cases) {
        m.delays_take_time = true;
        EXPECT_EQ(own_row(m, c.quarters), c.row_in_midi) << c.quarters;
        m.delays_take_time = false;
        EXPECT_EQ(own_row(m, c.quarters), c.row_in_musicxml) << c.quarters;
    }
    m.rows_per_quarter = 4;
    EXPECT_EQ(own_row(m, 1.0), 4);
    EXPECT_EQ(own_row(m, 1.1), 4);
}

// --- chords ---------------------------------------------------------------------

// Part A plays a chord of four notes at row 0 on track 1; part B on track 2
// plays (or not) around it; tracks 3 and 4 have no part.
TEST_F(OwnImport, ChordRuleSpreadUsesTracksWhosePartRestsBeforeDroppingAny) {
    auto note = [](double start, double length, int key) {
        NotationNote n;
        n.start = start;
        n.length = length;
        n.pitch = key;
        return n;
    };
    struct Case {
        const char* name;
        ChordRule rule;
        double chord_at;              // quarters
        std::vector<NotationNote> b;  // part B's notes
        int dropped;
        std::vector<int> on_track_2;  // notes starting on track 2 (table indexes), in time order
    };
    const std::vector<NotationNote> b_later = {note(2, 1, 48)};
    const Case cases[] = {
        {"split: the free tracks only", ChordRule::split, 0, b_later, 1, {C3}},
        {"spread: B rests at the chord", ChordRule::spread, 0, b_later, 0, {C4, C3}},
        {"spread: B plays with the chord", ChordRule::spread, 0, {note(0, 1, 48)}, 1, {C3}},
        {"spread: B still sounds", ChordRule::spread, 1, {note(0, 2, 48)}, 1, {C3}},
        {"spread: B has ended", ChordRule::spread, 1, {note(0, 1, 48)}, 0, {C3, C4}},
        {"drop", ChordRule::drop, 0, b_later, 3, {C3}},
    };
    for (const Case& c : cases) {
        NotationScore s;
        // B first among the voices, so the chord's part comes after it in every list.
        s.voices.push_back({"B", 0, false, c.b, -1, ""});
        const double at = c.chord_at;
        s.voices.push_back({"A", 0, false, {note(at, 1, 72), note(at, 1, 67), note(at, 1, 64), note(at, 1, 60)}, -1, ""});
        s.end = 4;
        ImportMapping m;
        m.source[1] = 1;
        m.source[2] = 0;
        m.chords = c.rule;
        const ImportResult r = build_import(s, m, song);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_EQ(r.counts.chord_notes_dropped, c.dropped) << c.name;
        std::vector<int> t2;
        for (const Event& e : events_of(r.tracks[2]))
            if (e.index != 0) t2.push_back(e.index);
        EXPECT_EQ(t2, c.on_track_2) << c.name;
        const std::vector<std::string> report = import_report(r.counts);
        if (c.dropped > 0) {
            ASSERT_FALSE(report.empty()) << c.name;
            EXPECT_EQ(report[0], std::to_string(c.dropped) + (c.dropped == 1 ? " note" : " notes") +
                                     " of chords dropped, the first in bar 1")
                << c.name;
        }
    }
}

// --- bad input ----------------------------------------------------------------

// An entity the file names but does not define (the nested entities of a
// "billion laughs" document type are not expanded either) never reaches
// the song name or a part's name as "&lol9;".
TEST_F(OwnImport, UndefinedEntitiesStayOutOfNames) {
    const std::string doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol9 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";
    const struct {
        const char* title;
        const char* song_name;
        const char* part;
        const char* part_name;
    } cases[] = {
        {"&lol9;", "kept", "&lol9;", "P"},
        {"Tune &lol9; In &#67; &amp; Two", "Tune In C & Two", "Flute &lol2;", "Flute"},
        {"  &lol9;&lol9;  ", "kept", "Horn", "Horn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        song.song_name = "kept";
        const std::string xml = doctype + "<score-partwise><work><work-title>" + c.title +
                                "</work-title></work><part-list><score-part id=\"P\"><part-name>" + c.part +
                                "</part-name></score-part></part-list><part id=\"P\"><measure>"
                                "<attributes><divisions>1</divisions></attributes><note><pitch><step>C</step>"
                                "<octave>4</octave></pitch><duration>1</duration></note></measure></part>"
                                "</score-partwise>";
        NotationScore s;
        ASSERT_TRUE(read_musicxml(xml, s).ok);
        ASSERT_EQ(s.voices.size(), 1u);
        EXPECT_EQ(s.voices[0].name, c.part_name);
        write_text(path("laughs.musicxml"), xml);
        const ImportOutcome out = import_notation_file(path("laughs.musicxml"), score, song);
        ASSERT_TRUE(out.imported) << out.message;
        EXPECT_EQ(song.song_name, c.song_name);
    }
}

// A pipe or a device named as a score is refused at once: opening a pipe
// for reading would wait for a writer, reading a device never ends.
TEST_F(OwnImport, PipesAndDevicesAreRefusedAtOnce) {
    const IdlePipe pipe(path("pipe.mid"));
    ASSERT_EQ(symlink("/dev/zero", path("zero.musicxml").c_str()), 0);
    for (const std::string& file : {pipe.path, path("zero.musicxml")}) {
        const auto started = std::chrono::steady_clock::now();
        const ImportOutcome out = import_notation_file(file, score, song);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << file;
        EXPECT_FALSE(out.imported) << file;
        EXPECT_EQ(out.message, NOTATION_NOT_A_FILE_MESSAGE) << file;
    }
}

// --- the round trip of real modules ---------------------------------------------

// A heard note: row of the walk, track, key of its period, sample.
using Heard = std::tuple<int, int, int, int>;

std::multiset<Heard> heard_notes(const ScoreReading& r) {
    std::multiset<Heard> out;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (const ReadNote& n : r.notes[size_t(t)]) out.insert({n.start, t, pitched_key(n.period), n.sample});
    return out;
}

class ExportImportRoundTrip : public OwnImport, public ::testing::WithParamInterface<std::string> {};

// Every module exported to MusicXML and to MIDI and imported again plays
// the same: at least 99 % of its heard notes at the same row, on the same
// track, at the same pitch with the same sample (and no more than 1 %
// besides), and every row of the walk at the same speed, tempo and delay.
TEST_P(ExportImportRoundTrip, ExportedAndImportedPlaysTheSame) {
    const std::string module = GetParam();
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
    if (!module_file_check(module)) GTEST_SKIP() << module << " is no four-track module";
    const struct {
        const char* name;
        std::string (*write)(const ScoreReading&, const std::string&, EffectMode);
        EffectMode effects;
    } ways[] = {
        {"MusicXML for reading", reading_to_musicxml, EffectMode::reading},
        {"MusicXML for study", reading_to_musicxml, EffectMode::study},
        {"MIDI for reading", reading_to_midi, EffectMode::reading},
        {"MIDI for study", reading_to_midi, EffectMode::study},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31).result,
                  LoadResult::Loaded);
        ScoreReading before;
        ASSERT_TRUE(read_score(score, song, heard_brightness(song), before));
        ASSERT_GT(before.rows.size(), 0u);
        write_text(path("own"), way.write(before, song.song_name, way.effects));

        const ImportOutcome out = import_notation_file(path("own"), score, song, never_asked);
        ASSERT_TRUE(out.imported) << out.message;
        ASSERT_FALSE(out.report.empty());
        EXPECT_EQ(out.report[0], OWN_FILE_LINE);
        ScoreReading after;
        ASSERT_TRUE(read_score(score, song, heard_brightness(song), after));

        const std::multiset<Heard> want = heard_notes(before), got = heard_notes(after);
        std::vector<Heard> same, missing;
        std::set_intersection(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(same));
        std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
        ASSERT_GT(want.size(), 50u) << "a real song";
        EXPECT_GE(same.size() * 100, want.size() * 99) << same.size() << " of " << want.size() << " back; first missing "
                                                        << (missing.empty() ? -1 : std::get<0>(missing[0])) << " on track "
                                                        << (missing.empty() ? -1 : std::get<1>(missing[0]));
        EXPECT_LE((got.size() - same.size()) * 100, want.size()) << got.size() - same.size() << " notes more";

        ASSERT_GE(after.rows.size(), before.rows.size());
        size_t differ = 0, first = 0;
        for (size_t k = 0; k < before.rows.size(); ++k) {
            const PlayedRow &a = before.rows[k], &b = after.rows[k];
            if (a.speed != b.speed || a.tempo != b.tempo || a.repeats != b.repeats) {
                if (differ++ == 0) first = k;
            }
        }
        EXPECT_EQ(differ, 0u) << "first at row " << first << ": speed " << int(before.rows[first].speed) << "/"
                              << int(after.rows[first].speed) << ", tempo " << int(before.rows[first].tempo) << "/"
                              << int(after.rows[first].tempo) << ", repeats " << int(before.rows[first].repeats) << "/"
                              << int(after.rows[first].repeats);
    }
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, ExportImportRoundTrip, ::testing::ValuesIn(tecnoballz_modules()), module_test_name);

}  // namespace
