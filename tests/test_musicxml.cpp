// MusicXML export: pitches and staves of single notes, then hand-made
// scores checked against the schema and read back by MuseScore 3: one of
// every value and marking, and one whose parts need a grand staff or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module/midi_export.h"
#include "module/musicxml.h"
#include "samples/sample_bank.h"
#include "module/score_reading.h"
#include "module/song.h"
#include "support/musicxml_test_support.h"
#include "support/score_reference.h"
#include "support/notation_test_support.h"
#include "support/scratch_dir.h"

namespace {

using namespace musicxml_test;
using notation_test::ScoreScreen;

constexpr uint16_t FLAT = ACCIDENTAL_FLAT;
constexpr uint16_t SHARP = ACCIDENTAL_SHARP;

uint16_t period_of(int index) { return uint16_t(period_table[index]); }
NoteRecord note(int index, uint8_t code, uint16_t effect = 0, uint8_t sample = 1) {
    return {period_of(index), code, sample, effect};
}
NoteRecord rest(uint8_t code, uint16_t effect = 0) { return {0, code, 0, effect}; }

using MusicXmlPitch = ScoreScreen;

TEST_F(MusicXmlPitch, SpellingFollowsTheTrackAndMiddleCIsC4) {
    struct Case {
        int index;
        uint16_t effect;
        char step;
        int alter, octave;
    } cases[] = {
        {37, 0, 'C', 0, 4},       {38, SHARP, 'C', 1, 4},   {38, FLAT, 'D', -1, 4},
        {38, 0, 'C', 1, 4},       {47, FLAT | 0x0C40, 'B', -1, 4},
        {40, FLAT, 'E', -1, 4},   {36, 0, 'B', 0, 3},       {1, 0, 'C', 0, 1},
        {25, 0, 'C', 0, 3},       {96, 0, 'B', 0, 8},       {86, SHARP, 'C', 1, 8},   {97, 0, 'C', 0, 9},
        {41, FLAT, 'E', 0, 4},  // a flag on a white key does not change its letter
    };
    for (const Case& c : cases) {
        XmlPitch p = musicxml_pitch(period_of(c.index), c.effect);
        EXPECT_EQ(p.step, c.step) << "index " << c.index;
        EXPECT_EQ(p.alter, c.alter) << "index " << c.index;
        EXPECT_EQ(p.octave, c.octave) << "index " << c.index;
    }
}

TEST_F(MusicXmlPitch, StaffIsTheOneTheSheetDrawsOn) {
    struct Case {
        int index;
        uint16_t effect;
        int staff;
    } cases[] = {
        {37, 0, 1},     // middle C, the ledger between: with the treble
        {36, 0, 2},     // B below it
        {36, FLAT, 1},  // flagged flat, drawn a step up on middle C
        {38, FLAT, 1},  // D flat, one step above middle C
        {54, 0, 1},     // F on the top line
        {18, 0, 2},     // F on the bottom line
        {5, 0, 2},      // folded up from octave 0 into the bass
        {70, 0, 1},     // folded down into the treble
    };
    for (const Case& c : cases)
        EXPECT_EQ(musicxml_staff(period_of(c.index), c.effect), c.staff) << "index " << c.index;
}

// A score screen with an empty song and a scratch folder for the files.
class SongScoreScreen : public ScoreScreen {
protected:
    SongRecord song;
    ScratchDir dir;

    void SetUp() override {
        ScoreScreen::SetUp();
        init_song(song);
    }
};

// A score with every value of note and rest, a whole note across a bar,
// flats and sharps, two flats in the key, effects, high and low notes;
// one track left empty. Both samples loop, so a note sounds on through
// the rests after it until the next note of its track.
class MusicXmlScore : public SongScoreScreen {
protected:
    void SetUp() override {
        SongScoreScreen::SetUp();
        song.song_name = "Hand & <Made>";
        song.samples[1] = {"piano", 20000, 0, 64, 0, 20000};
        song.samples[2] = {"bass\x01 \xE9t\xE9", 8000, 0, 40, 0, 8000};
        score.key_flats = 2;
        append(1, {note(37, VALUE_WHOLE)});
        append(1, {note(47, VALUE_HALF, FLAT), note(52, VALUE_QUARTER, FLAT), note(38, VALUE_EIGHTH, SHARP),
                   note(39, VALUE_16TH), note(41, VALUE_32ND), rest(REST_32ND)});
        append(1, {note(44, VALUE_QUARTER, 0x0C40), rest(REST_QUARTER), note(20, VALUE_WHOLE)});
        append(1, {rest(REST_EIGHTH, 0x0F06), rest(REST_16TH), rest(REST_32ND), rest(REST_32ND)});
        append(1, {note(5, VALUE_HALF), note(70, VALUE_HALF, 0x0104), rest(REST_WHOLE), rest(REST_HALF)});
        append(2, {rest(REST_QUARTER), note(25, VALUE_HALF, 0, 2), note(30, VALUE_32ND, FLAT, 2)});
        // Vibrato on a note of one written value, then on one held (tied) on.
        append(4, {note(61, VALUE_16TH, SHARP | 0x0423), note(61, VALUE_16TH, FLAT | 0x0423)});
    }

    std::string write_export(const std::string& name) {
        const std::string path = dir.path + "/" + name;
        EXPECT_TRUE(export_musicxml(path, score, song, heard_brightness(song)));
        return path;
    }
};

TEST_F(MusicXmlScore, ValidatesAgainstTheSchema) {
    if (!have_program("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    const std::string path = write_export("hand.musicxml");
    CommandResult r = validate(path);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(MusicXmlScore, MuseScoreReadsBackEveryNote) {
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    const std::string in = write_export("hand.musicxml");
    const std::string out = dir.path + "/hand.mscx";
    CommandResult r = musescore_convert(in, out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(error_lines(r.output).empty()) << r.output;
    ScoreReading reading;
    ASSERT_TRUE(read_score(score, song, heard_brightness(song), reading));
    expect_reading_notes(out, reading);
}

TEST_F(MusicXmlScore, PartsAreTracksSamplesAreInstrumentsTheKeyIsTheEditorsAndEffectsAreNoWords) {
    const std::string x = score_to_musicxml(score, song, heard_brightness(song));
    EXPECT_NE(x.find("<work-title>Hand &amp; &lt;Made&gt;</work-title>"), std::string::npos);
    for (const char* part : {"Track 1", "Track 2", "Track 3", "Track 4"})
        EXPECT_NE(x.find(std::string("<part-name>") + part + "</part-name>"), std::string::npos) << part;
    EXPECT_NE(x.find("<instrument-name>piano</instrument-name>"), std::string::npos);
    // Decoration and control bytes go from a name; Latin-1 becomes UTF-8.
    EXPECT_NE(x.find("<instrument-name>bass \xC3\xA9t\xC3\xA9</instrument-name>"), std::string::npos);
    EXPECT_NE(x.find("<fifths>-2</fifths>"), std::string::npos);
    // Speed 6 at tempo 125: a row (a 32nd) lasts 0.12 s, a quarter 0.96 s.
    EXPECT_NE(x.find("<per-minute>62.5</per-minute>"), std::string::npos);
    EXPECT_NE(x.find("<sound tempo=\"62.5\"><play><other-play type=\"davadez-speed-tempo\">6 125</other-play>"),
              std::string::npos);
    // Words name an instrument where its notes begin, once each here
    // (tracks 1, 2 and 4); the effects are no words.
    size_t words = 0;
    for (size_t p = x.find("<words>"); p != std::string::npos; p = x.find("<words>", p + 1)) ++words;
    EXPECT_EQ(words, 3u);
    for (const char* effect : {">M40<", ">P06<", ">B04<", ">C40<"}) EXPECT_EQ(x.find(effect), std::string::npos) << effect;
    // Vibrato leaves no mark for a reader (EffectsAreWrittenForAReaderOrForStudy).
    EXPECT_EQ(x.find("<ornaments>"), std::string::npos);
    // Volume 64 is ff, the bass's 40 mf.
    EXPECT_NE(x.find("<dynamics><ff/></dynamics>"), std::string::npos);
    EXPECT_NE(x.find("<dynamics><mf/></dynamics>"), std::string::npos);
}

TEST_F(MusicXmlScore, LeavesTheResidentTrackResident) {
    track_records(score, 3);
    score_to_musicxml(score, song, heard_brightness(song));
    EXPECT_EQ(score.resident_track, 3);
}

TEST_F(MusicXmlScore, TheWriteTakesNoFileOfTheUsersBesideTheTarget) {
    const std::string path = dir.path + "/out.musicxml";
    { std::ofstream(path + ".part") << "mine"; }
    ASSERT_TRUE(export_musicxml(path, score, song, heard_brightness(song)));
    std::ifstream in(path + ".part");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "mine");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(MusicXmlScore, AFailedWriteLeavesNoFile) {
    const std::string path = dir.path + "/missing/out.musicxml";
    EXPECT_FALSE(export_musicxml(path, score, song, heard_brightness(song)));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// How long this takes is measured by hand (README, Benchmark), not here.
TEST_F(MusicXmlScore, AFullScoreExportsAndValidates) {
    // 128 sheets of 32nds on every track: the most records a score holds.
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        track_records(score, t);
        score.next_index[t] = 1;
        score.track_length[t] = 0;
        for (int u = 0; u < MAX_TRACK_UNITS; ++u)
            insert_at_index(score, t, period_of(13 + (u * 7 + t) % 80), VALUE_32ND, 1, uint16_t(u % 3 ? 0 : 0x0A01),
                            TRACK_SLOTS + 1);
    }
    const std::string path = write_export("full.musicxml");
    const std::string x = score_to_musicxml(score, song, heard_brightness(song));
    // Notes on every row: a row is a 16th, a sheet two 4/4 bars.
    EXPECT_NE(x.find("<measure number=\"256\">"), std::string::npos);
    EXPECT_EQ(x.find("<measure number=\"257\">"), std::string::npos);
    if (!have_program("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    CommandResult r = validate(path);
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
}

// A track that really spans both clefs gets a grand staff; the split
// between its staves goes by beats and does not follow a melody that
// hovers around middle C. A treble track, and one with a single low note,
// keep one staff.
class MusicXmlGrandStaff : public SongScoreScreen {
protected:
    // MIDI keys: index 37 is middle C, MIDI 60.
    static NoteRecord key(int midi, uint8_t code) { return note(midi - 23, code); }

    void SetUp() override {
        SongScoreScreen::SetUp();
        song.samples[1] = {"piano", 20000, 0, 64, 0, 20000};
        for (int bar = 0; bar < 2; ++bar)  // two beats low, two high
            append(1, {key(36, VALUE_QUARTER), key(40, VALUE_QUARTER), key(72, VALUE_QUARTER), key(76, VALUE_QUARTER)});
        for (int i = 0; i < 4; ++i) append(1, {key(59, VALUE_EIGHTH), key(61, VALUE_EIGHTH)});
        append(1, {key(72, VALUE_WHOLE), key(36, VALUE_WHOLE)});
        for (int bar = 0; bar < 5; ++bar) append(2, {key(64 + 3 * bar, VALUE_WHOLE)});
        for (int q = 0; q < 20; ++q) append(3, {key(q == 9 ? 40 : 72, VALUE_QUARTER)});
    }

    struct StaffNote {
        int bar, at, midi, staff;
    };
    // Each note's onset (bar, rows into it), key and staff; per bar and
    // staff, whether the staff holds only a whole-bar rest, and the
    // shortest rest written.
    struct PartRead {
        std::vector<StaffNote> notes;
        std::vector<std::map<int, bool>> bar_rest;  // per bar: staff -> only a measure rest
        int shortest_rest = 99;
        std::string staves;
    };
    static PartRead read_part(const pugi::xml_document& doc, const std::string& id) {
        PartRead out;
        const pugi::xml_node part = doc.child("score-partwise").find_child_by_attribute("part", "id", id.c_str());
        out.staves = part.child("measure").child("attributes").child_value("staves");
        int bar = 0;
        for (pugi::xml_node m : part.children("measure")) {
            int t = 0;
            std::map<int, bool>& rests = out.bar_rest.emplace_back();
            for (pugi::xml_node e : m.children()) {
                const std::string name = e.name();
                if (name == "backup") t -= std::atoi(e.child_value("duration"));
                if (name != "note") continue;
                const int staff = std::max(1, std::atoi(e.child_value("staff")));
                const int d = std::atoi(e.child_value("duration"));
                if (e.child("rest")) {
                    rests.emplace(staff, true);
                    rests[staff] = rests[staff] && std::string(e.child("rest").attribute("measure").value()) == "yes";
                    out.shortest_rest = std::min(out.shortest_rest, d);
                } else {
                    rests[staff] = false;
                    if (!e.find_child_by_attribute("tie", "type", "stop"))
                        out.notes.push_back({bar, t, score_reference::xml_key(e.child("pitch")), staff});
                }
                t += d;
            }
            ++bar;
        }
        return out;
    }
};

TEST_F(MusicXmlGrandStaff, OnlyATrackThatSpansBothClefsGetsTwoStavesSplitByTheBeat) {
    const std::string x = score_to_musicxml(score, song, heard_brightness(song));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(x.c_str()));

    const PartRead grand = read_part(doc, "P1");
    EXPECT_EQ(grand.staves, "2");
    EXPECT_NE(x.find("<clef number=\"2\"><sign>F</sign><line>4</line></clef>"), std::string::npos);
    ASSERT_EQ(grand.notes.size(), 18u);
    for (const StaffNote& n : grand.notes) {
        // Bars 1-2: the low beats below, the high ones above; bar 3 hovers
        // around middle C (B3, C#4) and stays where bar 2 ended, above.
        int want = n.midi < 60 ? 2 : 1;
        if (n.bar == 2) want = 1;
        EXPECT_EQ(n.staff, want) << "bar " << n.bar + 1 << " row " << n.at << " key " << n.midi;
    }
    // A staff with nothing to play in a bar rests the whole bar; no rest
    // shorter than a quarter fills the other staff.
    // The song plays to the end of its third pattern: the low C holds on
    // through a sixth bar.
    ASSERT_EQ(grand.bar_rest.size(), 6u);
    EXPECT_EQ(grand.bar_rest[2], (std::map<int, bool>{{1, false}, {2, true}}));
    EXPECT_EQ(grand.bar_rest[3], (std::map<int, bool>{{1, false}, {2, true}}));
    EXPECT_EQ(grand.bar_rest[4], (std::map<int, bool>{{1, true}, {2, false}}));
    EXPECT_EQ(grand.bar_rest[5], (std::map<int, bool>{{1, true}, {2, false}}));
    EXPECT_GE(grand.shortest_rest, ROWS_PER_QUARTER);

    for (const char* id : {"P2", "P3"}) {
        const PartRead one = read_part(doc, id);
        EXPECT_EQ(one.staves, "") << id;
        for (const StaffNote& n : one.notes) EXPECT_EQ(n.staff, 1) << id;
    }
}

TEST_F(MusicXmlGrandStaff, ValidatesAndMuseScoreReadsEveryNote) {
    const std::string in = dir.path + "/grand.musicxml";
    ASSERT_TRUE(export_musicxml(in, score, song, heard_brightness(song)));
    if (have_program("xmllint")) {
        const CommandResult v = validate(in);
        EXPECT_EQ(v.status, 0) << v.output;
    }
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    const std::string out = dir.path + "/grand.mscx";
    const CommandResult r = musescore_convert(in, out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(error_lines(r.output).empty()) << r.output;
    ScoreReading reading;
    ASSERT_TRUE(read_score(score, song, heard_brightness(song), reading));
    expect_reading_notes(out, reading);
    // Track 1 on two staves, tracks 2..4 on one each.
    EXPECT_EQ(read_mscx_notes(out).size(), 5u);
}

// The same effects written for a player and for study: vibrato on a note
// of one value and on one held on, a run of one arpeggio and one of
// another, a portamento to a note.
class MusicXmlEffects : public SongScoreScreen {
protected:
    void SetUp() override {
        SongScoreScreen::SetUp();
        song.samples[1] = {"lead", 20000, 0, 64, 0, 20000};
        append(1, {note(61, VALUE_16TH, 0x0423), note(61, VALUE_16TH, 0x0423), rest(REST_EIGHTH), rest(REST_QUARTER),
                   rest(REST_HALF)});
        append(1, {note(37, VALUE_EIGHTH, 0x0047), note(37, VALUE_EIGHTH, 0x0047), note(37, VALUE_EIGHTH, 0x0047),
                   note(39, VALUE_EIGHTH, 0x0047), note(44, VALUE_HALF), note(49, VALUE_WHOLE, 0x0301)});
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(MusicXmlEffects, EffectsAreWrittenForAReaderOrForStudy) {
    const struct Case {
        EffectMode mode;
        size_t wavy_lines, chord_notes, c_major_names, d_major_names, slides, midi_notes;
    } cases[] = {
        {EffectMode::reading, 0, 0, 1, 1, 1, 8},
        {EffectMode::study, 1, 8, 0, 0, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == EffectMode::reading ? "reading" : "study");
        const std::string x = score_to_musicxml(score, song, heard_brightness(song), {}, c.mode);
        EXPECT_EQ(count(x, "<trill-mark/>"), 0u) << "a tracker's vibrato is no trill";
        EXPECT_EQ(count(x, "<wavy-line type=\"start\""), c.wavy_lines);
        EXPECT_EQ(count(x, "<chord/>"), c.chord_notes);
        EXPECT_EQ(count(x, "<words>arp. C\u2013E\u2013G</words>"), c.c_major_names) << "named once over the run";
        EXPECT_EQ(count(x, "<words>arp. D\u2013F\u266F\u2013A</words>"), c.d_major_names);
        EXPECT_EQ(count(x, "<slide type=\"start\""), c.slides);
        const std::string mid = dir.path + "/effects.mid", xml = dir.path + "/effects.musicxml";
        ASSERT_TRUE(export_midi(mid, score, song, heard_brightness(song), {}, c.mode));
        const score_reference::MidiFile m = score_reference::read_midi(mid);
        EXPECT_EQ(m.onsets.size(), c.midi_notes);
        if (have_program("xmllint")) {
            ASSERT_TRUE(export_musicxml(xml, score, song, heard_brightness(song), nullptr, {}, c.mode));
            const CommandResult v = validate(xml);
            EXPECT_EQ(v.status, 0) << v.output;
        }
    }
}

// Samples marked in the export dialog: a pitched sample marked as drums
// plays on the percussion staff and MIDI channel 10, a drum the rule found
// and the user unmarked plays pitched, in the MusicXML and the MIDI alike.
class MusicXmlDrumMarks : public SongScoreScreen {
protected:
    void SetUp() override {
        SongScoreScreen::SetUp();
        song.samples[1] = {"lead", 20000, 0, 64, 0, 20000};  // looped: pitched by the rule
        song.samples[2] = {"hit", 1000, 0, 64, 0, 0};        // unlooped, one pitch: a drum by the rule
        append(1, {note(37, VALUE_QUARTER), note(39, VALUE_QUARTER), note(41, VALUE_QUARTER), note(42, VALUE_QUARTER)});
        for (int i = 0; i < 4; ++i) append(2, {note(37, VALUE_QUARTER, 0, 2)});
    }
};

TEST_F(MusicXmlDrumMarks, AMarkMovesASampleBetweenPitchesAndDrumsInBothFiles) {
    const struct Case {
        const char* name;
        DrumMark lead, hit;
        bool lead_drum, hit_drum;
    } cases[] = {
        {"the rule", DrumMark::automatic, DrumMark::automatic, false, true},
        {"lead marked as drums", DrumMark::drum, DrumMark::automatic, true, true},
        {"hit unmarked", DrumMark::automatic, DrumMark::pitched, false, false},
        {"both the other way", DrumMark::drum, DrumMark::pitched, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumMarks marks{};
        marks[1] = c.lead;
        marks[2] = c.hit;
        const std::string xml = dir.path + "/marks.musicxml", mid = dir.path + "/marks.mid";
        ASSERT_TRUE(export_musicxml(xml, score, song, heard_brightness(song), nullptr, marks));
        ASSERT_TRUE(export_midi(mid, score, song, heard_brightness(song), marks));
        const score_reference::XmlScore x = score_reference::read_musicxml(xml);
        const score_reference::MidiFile m = score_reference::read_midi(mid);
        ASSERT_TRUE(m.well_formed);
        const bool drum_of_track[] = {false, c.lead_drum, c.hit_drum};
        for (const auto* onsets : {&x.onsets, &m.onsets}) {
            int notes[3] = {};
            for (const score_reference::Onset& o : *onsets) {
                ASSERT_TRUE(o.track == 1 || o.track == 2) << o.track;
                ++notes[o.track];
                EXPECT_EQ(o.key < 0, drum_of_track[o.track])
                    << (onsets == &x.onsets ? "MusicXML" : "MIDI") << " track " << o.track;
            }
            EXPECT_EQ(notes[1], 4);
            EXPECT_EQ(notes[2], 4);
        }
        // A track of drums alone is one part on a percussion staff.
        for (int t = 1; t <= 2; ++t)
            EXPECT_EQ(x.percussion.count("P" + std::to_string(t)) == 1, drum_of_track[t]) << "track " << t;
        if (have_program("xmllint")) {
            const CommandResult v = validate(xml);
            EXPECT_EQ(v.status, 0) << v.output;
        }
    }
}

// A track that alternates two samples note by note changes its written
// instrument at most once a bar, each change named once: a reader stacks
// no instrument change over every note.
TEST_F(MusicXmlDrumMarks, AlternatingSamplesChangeTheInstrumentAtMostOnceABar) {
    song.samples[2] = {"other", 20000, 0, 64, 0, 20000};
    for (int t = 1; t <= 2; ++t) {
        track_records(score, t);
        score.next_index[t] = 1;
        score.track_length[t] = 0;
    }
    for (int i = 0; i < 32; ++i) append(1, {note(37 + i % 5, VALUE_EIGHTH, 0, uint8_t(1 + i % 2))});
    const std::string x = score_to_musicxml(score, song, heard_brightness(song));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(x.c_str()));
    const pugi::xml_node part = doc.child("score-partwise").find_child_by_attribute("part", "id", "P1");
    int bars = 0, changes = 0, words = 0, notes = 0;
    std::string last;
    for (pugi::xml_node m : part.children("measure")) {
        ++bars;
        for (pugi::xml_node e : m.children()) {
            words += int(e.select_nodes(".//words").size());
            if (std::string(e.name()) != "note" || e.child("rest")) continue;
            ++notes;
            const std::string id = e.child("instrument").attribute("id").value();
            if (id != last) ++changes;
            last = id;
        }
    }
    EXPECT_EQ(notes, 32);
    EXPECT_EQ(bars, 4);
    EXPECT_EQ(changes, 4) << "the first instrument, then one change in each later bar";
    EXPECT_EQ(words, changes) << "each change named once";
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    const std::string in = dir.path + "/alternating.musicxml", out = dir.path + "/alternating.mscx";
    ASSERT_TRUE(export_musicxml(in, score, song, heard_brightness(song)));
    const CommandResult r = musescore_convert(in, out);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string mscx = score_reference::file_bytes(out);
    size_t shown = 0;
    for (size_t at = mscx.find("<InstrumentChange"); at != std::string::npos; at = mscx.find("<InstrumentChange", at + 1))
        ++shown;
    EXPECT_LE(shown, 3u);
}

}  // namespace
