// Import of MusicXML and MIDI into the four tracks: the readers, the
// mapping and its messages, files that are damaged or not what they claim
// (the score stays as it was), and round trips through the program's own
// export and through MuseScore.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module/export.h"
#include "module/import.h"
#include "module/musicxml.h"
#include "samples/sample_bank.h"
#include "module/notation_import.h"
#include "module/notation_read.h"
#include "module/score_reading.h"
#include "support/import_test_support.h"
#include "support/midi_test_support.h"
#include "support/module_test_support.h"
#include "support/musicxml_test_support.h"
#include "ui/boxes.h"

namespace {

using namespace midi_test;
using namespace import_test;

const std::string FIXTURES = std::string(TEST_SOURCE_DIR) + "/data/import";
const std::string MODULE_DIR = "/usr/share/games/tecnoballz/musics";

constexpr uint16_t FLAT = ACCIDENTAL_FLAT, SHARP = ACCIDENTAL_SHARP;
constexpr int C4 = 37;  // period-table index of middle C

class NotationImport : public module_test::ModuleTest {
protected:
    ImportOutcome import_file(const std::string& file, MappingChooser choose = nullptr, void* context = nullptr) {
        return import_notation_file(file, score, song, choose, context);
    }
    std::vector<Event> track_events(int t) { return events_of(records_of(t)); }
};

// --- the hand-written fixture ----------------------------------------------

TEST_F(NotationImport, FixtureMelodyWithChordTripletTieTempoAndThreeFlats) {
    const ImportOutcome out = import_file(FIXTURES + "/melody.musicxml");
    ASSERT_TRUE(out.imported) << out.message;
    EXPECT_EQ(score.key_flats, 3);
    EXPECT_EQ(score.key_sharps, 0);
    EXPECT_EQ(song.song_name, "Little Tune In E Flat");
    // Bar 1: the chord's top note, the triplet on the nearest 32nds, a rest,
    // B flat tied into bar 2 (one note); bar 2: E flat 5 forte. The chord's
    // top note gave its volume up to the opening tempo (100 = 0x64).
    const std::vector<Event> melody = {
        {0, C4 + 10, uint16_t(fx(0xF, 0x64) | FLAT), 1},  {8, C4 + 5, fx(0xC, 38), 1},
        {11, C4 + 7, fx(0xC, 38), 1},                      {13, C4 + 8, uint16_t(fx(0xC, 38) | FLAT), 1},
        {24, C4 + 10, uint16_t(fx(0xC, 38) | FLAT), 1},    {40, C4 + 15, uint16_t(fx(0xC, 50) | FLAT), 1},
    };
    EXPECT_EQ(track_events(1), melody);
    // The chord split top-down over the free tracks, in the part's sample;
    // the tempo change of bar 2 (140 = 0x8C) on the first track silent
    // there; speed 3 on the empty track.
    EXPECT_EQ(track_events(2), (std::vector<Event>{{0, C4 + 7, fx(0xC, 38), 1}, {32, 0, fx(0xF, 0x8C), 0}}));
    EXPECT_EQ(track_events(3), (std::vector<Event>{{0, C4 + 3, uint16_t(fx(0xC, 38) | FLAT), 1}}));
    EXPECT_EQ(track_events(4), (std::vector<Event>{{0, 0, fx(0xF, 3), 0}}));
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(length_of(records_of(t)), 64) << "track " << t;
    EXPECT_EQ(out.report, (std::vector<std::string>{"2 notes off the 32nd grid rounded (tuplets)",
                                                    "1 volume change gave way to tempo"}));
}

TEST_F(NotationImport, ChordsDroppedAreCountedWithTheirFirstBar) {
    struct DropAll {
        static bool choose(const NotationScore&, ImportMapping& m, void*) {
            m.chords = ChordRule::drop;
            return true;
        }
    };
    const ImportOutcome out = import_file(FIXTURES + "/melody.musicxml", DropAll::choose);
    ASSERT_TRUE(out.imported) << out.message;
    ASSERT_FALSE(out.report.empty());
    EXPECT_EQ(out.report[0], "2 notes of chords dropped, the first in bar 1");
    // Nothing gave way: the empty tracks took the speed and the tempo.
    EXPECT_EQ(track_events(1)[0], (Event{0, C4 + 10, uint16_t(fx(0xC, 38) | FLAT), 1}));
    EXPECT_EQ(track_events(2), (std::vector<Event>{{0, 0, fx(0xF, 3), 0}, {32, 0, fx(0xF, 0x8C), 0}}));
    EXPECT_EQ(track_events(3), (std::vector<Event>{{0, 0, fx(0xF, 0x64), 0}}));
}

TEST_F(NotationImport, MappingChoosesPartsSamplesAndCancel) {
    struct Choices {
        static bool to_track_3(const NotationScore& s, ImportMapping& m, void*) {
            EXPECT_EQ(s.voices.size(), 1u);
            m.source[1] = NO_SOURCE;
            m.source[3] = 0;
            m.sample[3] = 17;
            m.chords = ChordRule::drop;
            return true;
        }
        static bool cancel(const NotationScore&, ImportMapping&, void*) { return false; }
    };
    const ImportOutcome out = import_file(FIXTURES + "/melody.musicxml", Choices::to_track_3);
    ASSERT_TRUE(out.imported) << out.message;
    const std::vector<Event> t3 = track_events(3);
    ASSERT_FALSE(t3.empty());
    EXPECT_EQ(t3[0].index, C4 + 10);
    EXPECT_EQ(t3[0].sample, 17);

    insert_at_index(score, 1, uint16_t(period_table[C4]), VALUE_QUARTER, 5, 0, TRACK_SLOTS + 1);
    const auto before = all_records();
    const ImportOutcome cancelled = import_file(FIXTURES + "/melody.musicxml", Choices::cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.imported);
    EXPECT_EQ(all_records().size(), before.size());
    EXPECT_EQ(records_of(1).size(), before[0].size());
}

TEST(NotationSources, RangesAreNamedWithFlatsOnlyWhereTheKeyHasFlats) {
    const struct {
        bool has_key;
        int fifths;
        const char* range;
    } cases[] = {
        {true, -3, "Eb4-Bb5"}, {true, -1, "Eb4-Bb5"}, {true, 0, "D#4-A#5"}, {true, 2, "D#4-A#5"}, {false, 0, "D#4-A#5"},
    };
    for (const auto& c : cases) {
        NotationScore s;
        s.has_key = c.has_key;
        s.key_fifths = c.fifths;
        s.voices.push_back({"Horn", 0, false, {{0, 1, 63, 0, -1}, {1, 1, 82, 0, -1}, {2, 1, 64, 0, -1}}, -1, ""});
        const std::vector<ImportSource> sources = import_sources(s);
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(range_name(sources[0]), c.range) << c.fifths;
    }
    const struct {
        int key;
        const char *sharp, *flat;
    } names[] = {{60, "C4", "C4"}, {61, "C#4", "Db4"}, {70, "A#4", "Bb4"}, {0, "C-1", "C-1"}, {127, "G9", "G9"}};
    for (const auto& n : names) {
        EXPECT_EQ(key_name(n.key), n.sharp);
        EXPECT_EQ(key_name(n.key, true), n.flat);
    }
}

TEST(NotationSources, ListNotesAndRanges) {
    NotationScore s;
    ASSERT_TRUE(read_musicxml(file_text(FIXTURES + "/melody.musicxml"), s).ok);
    const std::vector<ImportSource> sources = import_sources(s);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].name, "Flute");
    EXPECT_EQ(sources[0].notes, 8);  // the tied B flat is one note
    // Three flats in the key: E flat, as the file spells it, not D sharp.
    EXPECT_TRUE(sources[0].flats);
    EXPECT_EQ(range_name(sources[0]), "Eb4-Eb5");
    ASSERT_EQ(s.tempos.size(), 2u);
    EXPECT_DOUBLE_EQ(s.tempos[1].start, 4.0);
    EXPECT_DOUBLE_EQ(s.tempos[1].bpm, 140.0);
}

// Each part's instrument: MIDI by its channel's first program change (in
// its own track, else in any), General MIDI's piano where none is given;
// MusicXML by its instrument's name and MIDI program, else by the name.
TEST(NotationSources, InstrumentsOfMidiChannelsAndMusicXmlParts) {
    TrackBytes conductor;
    conductor.name("Setup").program(0, 2, 40);  // channel 2's program set in another track
    TrackBytes band;
    band.name("Band").program(0, 1, 73).on(0, 1, 72, 90).on(0, 2, 60, 90).on(0, 3, 48, 90).on(0, 10, 36, 90);
    band.program(10, 1, 0).off(86, 1, 72).off(0, 2, 60).off(0, 3, 48).off(0, 10, 36);
    NotationScore s;
    ASSERT_TRUE(read_midi(smf(1, 96, {conductor, band}), s).ok);
    const std::vector<ImportSource> midi = import_sources(s);
    ASSERT_EQ(midi.size(), 4u);
    const char* want_midi[] = {"Flute", "Violin", "Acoustic Grand Piano", ""};
    for (size_t i = 0; i < midi.size(); ++i) EXPECT_EQ(midi[i].instrument, want_midi[i]) << midi[i].name;

    ASSERT_TRUE(read_musicxml(R"(<score-partwise><part-list>
        <score-part id="A"><part-name>Solo</part-name><score-instrument id="A-I1"><instrument-name>Oboe</instrument-name>
          </score-instrument><midi-instrument id="A-I1"><midi-program>69</midi-program></midi-instrument></score-part>
        <score-part id="B"><part-name>Violoncello</part-name></score-part>
        <score-part id="C"><part-name>Voice 2</part-name><score-instrument id="C-I1"><instrument-name>Alto</instrument-name>
          </score-instrument></score-part></part-list>
        <part id="A"><measure><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note></measure></part>
        <part id="B"><measure><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step><octave>3</octave></pitch><duration>1</duration></note></measure></part>
        <part id="C"><measure><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note></measure></part>
        </score-partwise>)", s).ok);
    const struct {
        int program;
        const char* instrument;
    } want_xml[] = {{68, "Oboe"}, {42, "Cello"}, {52, "Alto"}};
    ASSERT_EQ(s.voices.size(), std::size(want_xml));
    const std::vector<ImportSource> xml = import_sources(s);
    for (size_t i = 0; i < s.voices.size(); ++i) {
        EXPECT_EQ(s.voices[i].program, want_xml[i].program) << s.voices[i].name;
        EXPECT_EQ(xml[i].instrument, want_xml[i].instrument) << s.voices[i].name;
    }
}

TEST(NotationSources, DynamicsMarksAndTheLevelsBesideThem) {
    struct Case {
        const char* name;
        const char* before_note;  // a direction, or nothing
        const char* note_attributes;
        int volume;
    };
    const Case cases[] = {
        {"nothing said", "", "", -1},
        {"a mark", "<direction><direction-type><dynamics><f/></dynamics></direction-type></direction>", "", 50},
        {"a mark with its level", "<direction><direction-type><dynamics><f/></dynamics></direction-type>"
                                  "<sound dynamics=\"50\"/></direction>", "", 23},
        {"the note's own level", "", " dynamics=\"100\"", 45},
        {"a level out of the world", "<sound dynamics=\"1e300\"/>", "", 64},
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<score-partwise><part id=\"P\"><measure>") + c.before_note + "<note" +
                                c.note_attributes +
                                "><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
                                "</measure></part></score-partwise>";
        NotationScore s;
        ASSERT_TRUE(read_musicxml(xml, s).ok) << c.name;
        ASSERT_EQ(s.voices.size(), 1u) << c.name;
        ASSERT_EQ(s.voices[0].notes.size(), 1u) << c.name;
        EXPECT_EQ(s.voices[0].notes[0].volume, c.volume) << c.name;
    }
}

TEST(NotationSources, APercussionPartIsDrumsByItsInstrumentsKeys) {
    const std::string xml = R"(<score-partwise><part-list><score-part id="D"><part-name>Kit</part-name>
      <score-instrument id="D-36"><instrument-name>Bass Drum</instrument-name></score-instrument>
      <midi-instrument id="D-36"><midi-channel>10</midi-channel><midi-unpitched>37</midi-unpitched></midi-instrument>
      </score-part></part-list><part id="D"><measure><attributes><divisions>1</divisions>
      <transpose><chromatic>-12</chromatic></transpose></attributes>
      <note><unpitched><display-step>F</display-step><display-octave>4</display-octave></unpitched>
        <duration>1</duration><instrument id="D-36"/></note></measure></part></score-partwise>)";
    NotationScore s;
    ASSERT_TRUE(read_musicxml(xml, s).ok);
    ASSERT_EQ(s.voices.size(), 1u);
    EXPECT_TRUE(s.voices[0].drums);
    ASSERT_EQ(s.voices[0].notes.size(), 1u);
    EXPECT_EQ(s.voices[0].notes[0].pitch, 36) << "the instrument's key, not the display step, not transposed";
    EXPECT_EQ(drum_sound_of_key(s.voices[0].notes[0].pitch), DrumSound::bass);
}

// --- timewise and compressed MusicXML ---------------------------------------

TEST_F(NotationImport, TimewiseReadsAsPartwise) {
    const std::string partwise = R"(<score-partwise><part-list>
      <score-part id="A"><part-name>Up</part-name></score-part><score-part id="B"><part-name>Down</part-name></score-part>
      </part-list>
      <part id="A"><measure number="1"><attributes><divisions>2</divisions></attributes>
        <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration></note>
        <note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration></note></measure>
        <measure number="2"><note><pitch><step>E</step><alter>1</alter><octave>5</octave></pitch><duration>8</duration></note></measure></part>
      <part id="B"><measure number="1"><attributes><divisions>2</divisions></attributes>
        <note><rest/><duration>8</duration></note></measure>
        <measure number="2"><note><pitch><step>G</step><octave>3</octave></pitch><duration>8</duration></note></measure></part>
    </score-partwise>)";
    const std::string timewise = R"(<score-timewise><part-list>
      <score-part id="A"><part-name>Up</part-name></score-part><score-part id="B"><part-name>Down</part-name></score-part>
      </part-list>
      <measure number="1">
        <part id="A"><attributes><divisions>2</divisions></attributes>
          <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration></note>
          <note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration></note></part>
        <part id="B"><attributes><divisions>2</divisions></attributes><note><rest/><duration>8</duration></note></part>
      </measure>
      <measure number="2">
        <part id="A"><note><pitch><step>E</step><alter>1</alter><octave>5</octave></pitch><duration>8</duration></note></part>
        <part id="B"><note><pitch><step>G</step><octave>3</octave></pitch><duration>8</duration></note></part>
      </measure>
    </score-timewise>)";
    write_text(path("p.musicxml"), partwise);
    write_text(path("t.xml"), timewise);
    ASSERT_TRUE(import_file(path("p.musicxml")).imported);
    const auto from_partwise = std::vector<std::vector<Event>>{track_events(1), track_events(2)};
    ASSERT_TRUE(import_file(path("t.xml")).imported);
    EXPECT_EQ(track_events(1), from_partwise[0]);
    EXPECT_EQ(track_events(2), from_partwise[1]);
    // E sharp is F: a white key, no spelling; the parts on their tracks;
    // with no tempo said, 120 a minute (speed 3 on the first free row).
    EXPECT_EQ(from_partwise[0], (std::vector<Event>{{0, C4 + 12, fx(0xF, 3), 1}, {16, C4 + 14, 0, 1}, {32, C4 + 17, 0, 1}}));
    EXPECT_EQ(from_partwise[1], (std::vector<Event>{{0, 0, fx(0xF, 120), 0}, {32, C4 - 5, 0, 2}}));
}

// A zip of `members` (name, bytes) at `file`.
void write_zip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, bytes] : members) {
        zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

const std::string CONTAINER = R"(<?xml version="1.0" encoding="UTF-8"?>
<container><rootfiles><rootfile full-path="score/tune.musicxml" media-type="application/vnd.recordare.musicxml+xml"/></rootfiles></container>)";

TEST_F(NotationImport, CompressedMusicXmlReadsTheScoreTheContainerNames) {
    const std::string xml = file_text(FIXTURES + "/melody.musicxml");
    ASSERT_TRUE(import_file(FIXTURES + "/melody.musicxml").imported);
    const auto plain = all_records();
    new_module(song, score);
    write_zip(path("tune.mxl"), {{"mimetype", "application/vnd.recordare.musicxml"},
                                 {"META-INF/container.xml", CONTAINER},
                                 {"score/tune.musicxml", xml}});
    const ImportOutcome out = import_file(path("tune.mxl"));
    ASSERT_TRUE(out.imported) << out.message;
    const auto packed = all_records();
    for (int t = 0; t < TRACK_COUNT; ++t) EXPECT_EQ(events_of(packed[t]), events_of(plain[t])) << "track " << t + 1;
}

// --- damaged and foreign files: one message, the score untouched --------------

struct DamagedCase {
    const char* name;
    std::string bytes;  // empty: made by the test
    const char* message;
};

std::string truncated_fixture() {
    const std::string xml = file_text(FIXTURES + "/melody.musicxml");
    return xml.substr(0, xml.size() / 2);
}

std::string zip_bytes(const std::vector<std::pair<std::string, std::string>>& members) {
    char name[] = "/tmp/davadez_zip_XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    write_zip(name, members);
    std::string bytes = file_text(name);
    std::remove(name);
    return bytes;
}

std::string smf_with_bad_chunk_length() {
    std::string f = smf(1, 96, {TrackBytes().on(0, 1, 60, 100).off(96, 1, 60)});
    f[14 + 7] = char(0x7F);  // the MTrk length now runs far past the end
    return f;
}

TEST_F(NotationImport, DamagedAndForeignFilesLeaveTheScoreAsItWas) {
    const DamagedCase cases[] = {
        {"truncated XML", truncated_fixture(), nullptr},
        {"XML that is no score", "<?xml version=\"1.0\"?><html><body/></html>", "Not A MusicXML Score"},
        {"bad duration", "<score-partwise><part id=\"P\"><measure><note><pitch><step>C</step><octave>4</octave>"
                         "</pitch><duration>x</duration></note></measure></part></score-partwise>",
         "Damaged MusicXML: Note Duration In Measure 1 Of P"},
        {"pitch out of the world", "<score-partwise><part id=\"P\"><measure><note><pitch><step>H</step><octave>4"
                                   "</octave></pitch><duration>1</duration></note></measure></part></score-partwise>",
         "Damaged MusicXML: Pitch In Measure 1 Of P"},
        {".mxl without a container", zip_bytes({{"score.xml", file_text(FIXTURES + "/melody.musicxml")}}),
         "MXL File Has No META-INF/container.xml"},
        {".mxl naming a missing score", zip_bytes({{"META-INF/container.xml", CONTAINER}}),
         "MXL File Has No META-INF/container.xml"},
        {"cut-off zip", zip_bytes({{"META-INF/container.xml", CONTAINER}}).substr(0, 40), "Damaged MXL File"},
        {"MIDI chunk length past the end", smf_with_bad_chunk_length(), "Damaged MIDI File"},
        {"MIDI event cut off", smf(0, 96, {TrackBytes().on(0, 1, 60, 100)}).substr(0, 14 + 8 + 3), "Damaged MIDI File"},
        {"MIDI type 2", smf(2, 96, {TrackBytes().on(0, 1, 60, 100)}), "Only MIDI File Types 0 And 1 Can Be Imported"},
        {"MIDI in SMPTE frames", smf(1, 0xE728, {TrackBytes().on(0, 1, 60, 100)}),
         "MIDI Files Timed In SMPTE Frames Cannot Be Imported"},
        {"MIDI without notes", smf(1, 96, {TrackBytes().tempo(0, 90)}), IMPORT_NOTHING_MESSAGE},
        {"a MOD module", module_test::ModBuilder().bytes(), NOTATION_UNKNOWN_MESSAGE},
        {"an empty file", "", NOTATION_UNKNOWN_MESSAGE},
    };
    insert_at_index(score, 2, uint16_t(period_table[C4]), VALUE_HALF, 5, fx(0xC, 0x20), TRACK_SLOTS + 1);
    score.key_sharps = 2;
    song.song_name = "kept";
    const auto before = all_records();
    for (const DamagedCase& c : cases) {
        write_text(path("bad.musicxml"), c.bytes);
        const ImportOutcome out = import_file(path("bad.musicxml"));
        EXPECT_FALSE(out.imported) << c.name;
        if (c.message)
            EXPECT_EQ(out.message, c.message) << c.name;
        else
            EXPECT_EQ(out.message.rfind("Damaged MusicXML At Byte ", 0), 0u) << c.name << ": " << out.message;
        const auto after = all_records();
        for (int t = 0; t < TRACK_COUNT; ++t) {
            ASSERT_EQ(after[t].size(), before[t].size()) << c.name;
            for (size_t i = 0; i < after[t].size(); ++i) EXPECT_TRUE(notation_test::same_record(after[t][i], before[t][i])) << c.name;
        }
        EXPECT_EQ(score.key_sharps, 2) << c.name;
        EXPECT_EQ(song.song_name, "kept") << c.name;
    }
}

TEST_F(NotationImport, AGigabyteFileIsRefusedUnread) {
    const std::string big = path("huge.mid");
    {
        std::ofstream out(big, std::ios::binary);
        out << smf(0, 96, {TrackBytes().on(0, 1, 60, 100).off(96, 1, 60)});
    }
    std::filesystem::resize_file(big, 1ull << 30);  // sparse: no gigabyte is written
    const ImportOutcome out = import_file(big);
    EXPECT_FALSE(out.imported);
    EXPECT_EQ(out.message, NOTATION_TOO_LARGE_MESSAGE);
    EXPECT_EQ(import_file(path("missing.mid")).message, NOTATION_OPEN_MESSAGE);
    EXPECT_EQ(import_file(dir.path).message, NOTATION_OPEN_MESSAGE);
    // A FIFO with no writer is refused at once, not waited on for ever.
    const std::string fifo = path("pipe.musicxml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(import_file(fifo).message, NOTATION_NOT_A_FILE_MESSAGE);
}

// --- MIDI ---------------------------------------------------------------------------

TEST_F(NotationImport, MidiChannelsBecomeVoicesDrumsGoThroughTheTable) {
    // Type 0, 96 ticks a quarter: channel 1 plays C4 softly for a quarter,
    // then D4 (running status, an on with velocity 0 as the off); channel 10
    // a bass drum and a closed hi-hat together. F major, 90 a minute.
    TrackBytes t;
    t.name("Band").tempo(0, 90).key(0, -1).on(0, 1, 60, 50).on(0, 10, 36, 100).on(0, 10, 42, 100);
    t.off(96, 1, 60).on(0, 1, 61, 100).running(48, 61, 0).off(0, 10, 36).off(0, 10, 42);
    write_text(path("band.mid"), smf(0, 96, {t}));

    NotationScore s;
    ASSERT_TRUE(read_midi(file_text(path("band.mid")), s).ok);
    const std::vector<ImportSource> sources = import_sources(s);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "Band Ch 1");
    EXPECT_EQ(sources[0].notes, 2);
    EXPECT_EQ(range_name(sources[0]), "C4-Db4");  // F major: one flat
    EXPECT_TRUE(sources[1].drums);

    struct DrumSamples {
        static bool choose(const NotationScore&, ImportMapping& m, void*) {
            m.drum_sample[int(DrumSound::bass)] = 9;
            m.drum_sample[int(DrumSound::hihat)] = 11;
            return true;
        }
    };
    const ImportOutcome out = import_file(path("band.mid"), DrumSamples::choose);
    ASSERT_TRUE(out.imported) << out.message;
    EXPECT_EQ(score.key_flats, 1);
    // The loudest velocity is full volume, velocity 50 half of it; C sharp
    // spelled as D flat in a flat key; 90 a minute is speed 3, tempo 90,
    // on the first rows with room; the drum chord split bass drum first.
    EXPECT_EQ(track_events(1), (std::vector<Event>{{0, C4, fx(0xC, 32), 1}, {8, C4 + 1, FLAT, 1}}));
    EXPECT_EQ(track_events(2), (std::vector<Event>{{0, DRUM_PERIOD_INDEX, fx(0xF, 3), 9}}));
    EXPECT_EQ(track_events(3), (std::vector<Event>{{0, DRUM_PERIOD_INDEX, fx(0xF, 90), 11}}));
    EXPECT_EQ(track_events(4), (std::vector<Event>{}));
    EXPECT_TRUE(out.report.empty()) << out.report.front();
}

TEST(MidiRead, ReaderDetails) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t notes;  // of the first voice
        double first_length;
    };
    // An unknown chunk before the track is skipped; a note never switched
    // off lasts to the track's end; overlapping notes of one key pair first
    // on with first off.
    const std::string unknown = "XFIH" + be(3, 4) + "abc";
    std::string with_unknown = smf(1, 48, {TrackBytes().on(0, 1, 60, 90).off(48, 1, 60)});
    with_unknown.insert(14, unknown);
    const Case cases[] = {
        {"unknown chunk skipped", with_unknown, 1, 1.0},
        {"never switched off", smf(1, 48, {TrackBytes().on(0, 1, 60, 90).tempo(96, 120)}), 1, 2.0},
        {"same key twice", smf(1, 48, {TrackBytes().on(0, 1, 60, 90).on(24, 1, 60, 90).off(24, 1, 60).off(24, 1, 60)}),
         2, 1.0},
    };
    for (const Case& c : cases) {
        NotationScore s;
        const NotationRead r = read_midi(c.bytes, s);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        ASSERT_EQ(s.voices.size(), 1u) << c.name;
        EXPECT_EQ(s.voices[0].notes.size(), c.notes) << c.name;
        EXPECT_DOUBLE_EQ(s.voices[0].notes[0].length, c.first_length) << c.name;
    }
}

TEST(NotationTables, SpeedAndTempoPlayTheMarkedTempo) {
    for (double bpm : {20.0, 31.0, 60.0, 100.0, 120.0, 140.0, 200.0, 255.0, 300.0}) {
        const SpeedTempo st = speed_tempo_for_bpm(bpm);
        EXPECT_GE(st.tempo, 32) << bpm;
        EXPECT_LE(st.tempo, 255) << bpm;
        EXPECT_NEAR(bpm_of(st), bpm, bpm * 0.02) << bpm;
    }
    EXPECT_EQ(speed_tempo_for_bpm(120).speed, 3);
    EXPECT_EQ(speed_tempo_for_bpm(120).tempo, 120);
    // Marks beyond what a module plays get its fastest or slowest.
    EXPECT_EQ(speed_tempo_for_bpm(1e300).speed, 1);
    EXPECT_EQ(speed_tempo_for_bpm(1e300).tempo, 255);
    EXPECT_EQ(speed_tempo_for_bpm(1e-300).speed, 31);
    EXPECT_EQ(speed_tempo_for_bpm(1e-300).tempo, 32);
    EXPECT_EQ(volume_of_dynamics_percent(1e300), 64);
    EXPECT_EQ(volume_of_dynamics_percent(std::nan("")), 0);
}

TEST_F(NotationImport, AbsurdDurationsStayOnTheLastSheet) {
    // A duration of 1e308 divisions runs past every sheet; one backed up
    // by as much makes infinities cancel. Both import, nothing past the end.
    write_text(path("long.musicxml"),
               "<score-partwise><part id=\"P\"><measure><attributes><divisions>1e-300</divisions></attributes>"
               "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
               "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1e308</duration></note>"
               "<backup><duration>1e308</duration></backup>"
               "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>"
               "</measure></part></score-partwise>");
    const ImportOutcome out = import_file(path("long.musicxml"));
    ASSERT_TRUE(out.imported) << out.message;
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(length_of(records_of(t)), MAX_TRACK_UNITS);
}

// High notes: C6 to C8 sound at their written pitch (the nearest whole
// period to equal temperament); above C8 no whole period is in tune, so
// those notes move down by octaves and the report says so.
TEST_F(NotationImport, HighNotesSoundInTuneOrMoveByOctaves) {
    constexpr int C6 = 84, C8 = 108, KEY_OF_INDEX_1 = 24;
    NotationScore s;
    NotationVoice v;
    v.name = "Piccolo";
    double at = 0;
    for (int key = C6; key <= C8 + 14; ++key, at += 0.5) v.notes.push_back({at, 0.5, key, 0, -1});
    s.voices.push_back(v);
    s.end = at;
    const ImportResult r = build_import(s, default_mapping(s), song);
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<int> indexes;
    for (const NoteRecord& rec : r.tracks[1])
        if (!is_rest(rec.value_code)) indexes.push_back(period_to_index(int16_t(rec.period)));
    ASSERT_EQ(indexes.size(), v.notes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        const int key = v.notes[i].pitch, index = indexes[i];
        SCOPED_TRACE("key " + std::to_string(key));
        const int written = key - KEY_OF_INDEX_1 + 1;
        EXPECT_EQ(index, key <= C8 ? written : key <= C8 + 12 ? written - 12 : written - 24);
        const double tempered = 428.0 / std::pow(2.0, (index - 25) / 12.0);
        EXPECT_LE(std::fabs(period_table[index] - tempered), 0.5) << "period " << period_table[index];
    }
    EXPECT_EQ(r.counts.octave_moves, 14);
    const std::vector<std::string> told = import_report(r.counts);
    EXPECT_NE(std::find(told.begin(), told.end(), "14 notes moved by octaves into range"), told.end());
}

// The title becomes the song name cut to its 22 bytes between characters:
// a letter that would be cut in half is left out whole.
TEST_F(NotationImport, ALongTitleIsCutBetweenCharacters) {
    const struct {
        std::string title, name;
    } cases[] = {
        {std::string(21, 'a') + "\xC3\xA9tude", std::string(21, 'a')},
        {std::string(20, 'a') + "\xC3\xA9tude", std::string(20, 'a') + "\xC3\xA9"},
        {std::string(19, 'a') + "\xE2\x99\xAA\xE2\x99\xAA", std::string(19, 'a') + "\xE2\x99\xAA"},
    };
    for (const auto& c : cases) {
        write_text(path("title.musicxml"),
                   "<score-partwise><movement-title>" + c.title +
                       "</movement-title><part id=\"P\"><measure>"
                       "<attributes><divisions>1</divisions></attributes>"
                       "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
                       "</measure></part></score-partwise>");
        const ImportOutcome out = import_file(path("title.musicxml"));
        ASSERT_TRUE(out.imported) << out.message;
        EXPECT_EQ(song.song_name, c.name);
    }
}

// --- round trip through the program's own export ------------------------------

// The export writes the score as it sounds (notes held through the rows
// after them, the song's order, drums on parts of their own), so what comes
// back is the reading's pitched notes: each part "Track N" imported alone
// gives every note at its row and pitch (an arpeggio's chord keeps its
// highest note on the track).
class OwnRoundTrip : public NotationImport, public ::testing::WithParamInterface<std::string> {};

TEST_P(OwnRoundTrip, LoadExportImportGivesTheReadingsNotes) {
    const std::string module = GetParam();
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
    if (!module_file_check(module)) GTEST_SKIP() << module << " is no four-track module";
    const LoadOutcome loaded = load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    ASSERT_EQ(loaded.result, LoadResult::Loaded);
    ScoreReading reading;
    ASSERT_TRUE(read_score(score, song, heard_brightness(song), reading));
    const std::string xml = score_to_musicxml(score, song, heard_brightness(song));

    NotationScore s;
    const NotationRead read = read_musicxml(xml, s);
    ASSERT_TRUE(read.ok) << read.message;
    // The import lays the file's 32nds out as rows; the export writes each
    // row of the reading as ROWS_PER_QUARTER / rows_per_quarter of them.
    const int k = ROWS_PER_QUARTER / reading.rows_per_quarter;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        std::vector<std::pair<int, int>> want;  // row, period-table index
        // What lies past the last sheet the import fills is left out.
        for (const ReadNote& n : reading.notes[size_t(t)])
            if (!n.drum && n.start * k < MAX_TRACK_UNITS)
                want.push_back(
                    {n.start * k, n.midi - SOUNDING_MIDI_OF_INDEX_1 + 1});  // an arpeggio is its base note
        int voice = -1;
        for (size_t v = 0; v < s.voices.size(); ++v)
            if (s.voices[v].name == "Track " + std::to_string(t)) voice = int(v);
        if (want.empty()) continue;
        ASSERT_GE(voice, 0) << "track " << t;
        ImportMapping m;
        m.source[t] = voice;
        const ImportResult r = build_import(s, m, song);
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<std::pair<int, int>> got;
        int unit = 0;
        for (const NoteRecord& rec : r.tracks[t]) {
            if (!is_rest(rec.value_code)) got.push_back({unit, period_to_index(int16_t(rec.period))});
            unit += value_units(rec.value_code);
        }
        ASSERT_EQ(got.size(), want.size()) << "track " << t;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i]) {
                ADD_FAILURE() << "track " << t << " note " << i + 1 << ": row " << got[i].first << " index "
                              << got[i].second << ", written at row " << want[i].first << " index " << want[i].second;
                break;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, OwnRoundTrip, ::testing::ValuesIn(tecnoballz_modules()), module_test_name);

}  // namespace

// --- round trip through MuseScore -------------------------------------------------

namespace roundtrip {

// One heard note of a whole score: row, key, and whether a drum plays it.
struct Heard {
    int onset, key;
    bool drum;
    bool operator<(const Heard& o) const {
        return onset != o.onset ? onset < o.onset : key != o.key ? key < o.key : drum < o.drum;
    }
    bool operator==(const Heard& o) const { return onset == o.onset && key == o.key && drum == o.drum; }
};

// Every note of every voice, onsets on the 32nd grid (none may be off it).
std::vector<Heard> heard(const NotationScore& s, const std::string& what) {
    std::vector<Heard> out;
    for (const NotationVoice& v : s.voices)
        for (const NotationNote& n : v.notes) {
            const double u = n.start * 8;
            EXPECT_NEAR(u, std::round(u), 1e-6) << what << ": " << v.name;
            out.push_back({int(std::lround(u)), n.pitch, v.drums});
        }
    std::sort(out.begin(), out.end());
    return out;
}

void expect_same(const std::vector<Heard>& got, const std::vector<Heard>& want, const std::string& what) {
    EXPECT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (!(got[i] == want[i])) {
            ADD_FAILURE() << what << " note " << i << ": row " << got[i].onset << " key " << got[i].key
                          << (got[i].drum ? " drum" : "") << ", ours row " << want[i].onset << " key " << want[i].key
                          << (want[i].drum ? " drum" : "");
            return;
        }
}

}  // namespace roundtrip

class MuseScoreRoundTrip : public NotationImport, public ::testing::WithParamInterface<const char*> {};

// Our MusicXML through MuseScore 3 to MusicXML and to MIDI: each reads to
// the notes our own file reads to, row and key, drums as drums (by their
// General MIDI keys), and imports.
TEST_P(MuseScoreRoundTrip, ImportsTheSameNotes) {
    using namespace roundtrip;
    const std::string module = MODULE_DIR + "/" + GetParam();
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    ASSERT_EQ(load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31).result,
              LoadResult::Loaded);
    ASSERT_TRUE(export_musicxml(path("ours.musicxml"), score, song, heard_brightness(song)));
    for (const char* out : {"back.musicxml", "back.mid"}) {
        const CommandResult r = musicxml_test::musescore_convert(path("ours.musicxml"), path(out));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    NotationScore ours, back, mid;
    ASSERT_TRUE(read_musicxml(file_text(path("ours.musicxml")), ours).ok);
    const std::vector<Heard> want = heard(ours, "ours");
    ASSERT_GT(want.size(), 100u) << "a real song";
    ASSERT_TRUE(read_musicxml(file_text(path("back.musicxml")), back).ok);
    expect_same(heard(back, "MusicXML"), want, "MuseScore's MusicXML");
    ASSERT_TRUE(read_midi(file_text(path("back.mid")), mid).ok);
    expect_same(heard(mid, "MIDI"), want, "MuseScore's MIDI");
    for (const char* out : {"back.musicxml", "back.mid"}) {
        const ImportOutcome imported = import_file(path(out));
        EXPECT_TRUE(imported.imported) << out << ": " << imported.message;
    }
}

const char* const MUSESCORE_MODULES[] = {"high-score.mod", "over-theme.mod"};

INSTANTIATE_TEST_SUITE_P(Tecnoballz, MuseScoreRoundTrip, ::testing::ValuesIn(MUSESCORE_MODULES),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// --- what another player reads from the saved import ------------------------------

// Every note of the written module as libopenmpt's pattern walk finds it:
// (row from the start, channel, note, instrument).
struct PlayedNote {
    int row, channel, note, instrument;
    bool operator==(const PlayedNote& o) const {
        return row == o.row && channel == o.channel && note == o.note && instrument == o.instrument;
    }
};

std::vector<PlayedNote> pattern_walk(const std::string& bytes) {
    std::vector<PlayedNote> out;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!mod) return out;
    const int32_t orders = openmpt_module_get_num_orders(mod);
    for (int32_t o = 0; o < orders; ++o) {
        const int32_t p = openmpt_module_get_order_pattern(mod, o);
        const int32_t rows = openmpt_module_get_pattern_num_rows(mod, p);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < MOD_CHANNELS; ++c) {
                const int note = openmpt_module_get_pattern_row_channel_command(mod, p, r, c, OPENMPT_MODULE_COMMAND_NOTE);
                if (note > 0 && note < 120)
                    out.push_back({int(o) * PATTERN_ROWS + r, c + 1, note,
                                   openmpt_module_get_pattern_row_channel_command(mod, p, r, c,
                                                                                  OPENMPT_MODULE_COMMAND_INSTRUMENT)});
            }
    }
    openmpt_module_destroy(mod);
    return out;
}

// libopenmpt numbers ProTracker's C-1 (period-table index 13) as note 49.
constexpr int OPENMPT_NOTE_OF_INDEX_0 = 36;

TEST_F(NotationImport, SavedImportPlaysTheImportedNotesAtTheirRows) {
    for (const char* fixture : {"melody.musicxml", "melody.mxl", "tune.mid"}) {
        const ImportOutcome out = import_file(FIXTURES + "/" + fixture);
        ASSERT_TRUE(out.imported) << fixture << ": " << out.message;
        std::vector<PlayedNote> want;
        for (int t = 1; t <= TRACK_COUNT; ++t)
            for (const Event& e : track_events(t))
                if (e.index != 0) want.push_back({e.onset, t, e.index + OPENMPT_NOTE_OF_INDEX_0, e.sample});
        std::sort(want.begin(), want.end(), [](const PlayedNote& a, const PlayedNote& b) {
            return a.row != b.row ? a.row < b.row : a.channel < b.channel;
        });
        ASSERT_FALSE(want.empty()) << fixture;
        ASSERT_TRUE(save_module(path("import.mod"), song, score, score.sample_colour)) << fixture;
        EXPECT_EQ(pattern_walk(file_text(path("import.mod"))), want) << fixture;
    }
}
