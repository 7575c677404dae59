// The marks by which an import knows a MusicXML or MIDI file as one this
// program wrote: rows a quarter, each note's track, sample and period, the
// module's speed and tempo where they change, and rows held by a pattern
// delay. Checked on a small score with a drum track, two samples on one
// track, a speed and tempo change that keeps the quarter's length, and a
// pattern delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "module/midi_export.h"
#include "module/musicxml.h"
#include "module/score_reading.h"
#include "module/song.h"
#include "samples/sample_bank.h"
#include "support/musicxml_test_support.h"
#include "support/notation_test_support.h"
#include "support/score_reference.h"
#include "support/scratch_dir.h"

namespace {

using namespace musicxml_test;
using Source = std::tuple<int, int, int>;  // track, sample, key of the period

NoteRecord note(int index, uint8_t code, uint16_t effect = 0, uint8_t sample = 1) {
    return {uint16_t(period_table[index]), code, sample, effect};
}

class ExportMarks : public notation_test::ScoreScreen {
protected:
    SongRecord song;
    ScratchDir dir;

    void SetUp() override {
        ScoreScreen::SetUp();
        init_song(song);
        song.samples[1] = {"lead", 20000, 0, 64, 0, 20000};
        song.samples[2] = {"pad", 20000, 0, 48, 0, 20000};
        song.samples[3] = {"kick", 1000, 0, 64, 0, 0};  // unlooped, one pitch: a drum
        // Row 0: speed 4, tempo 100 (a quarter at 75). Row 8: held three
        // times by a pattern delay. Row 16: speed 6, tempo 150, a quarter
        // still at 75.
        append(1, {note(37, VALUE_QUARTER, 0x0F04), note(39, VALUE_QUARTER, 0x0EE2, 2), note(41, VALUE_QUARTER, 0x0F06),
                   note(42, VALUE_QUARTER)});
        append(2, {note(25, VALUE_QUARTER, 0x0F64, 3), note(25, VALUE_QUARTER, 0, 3), note(25, VALUE_QUARTER, 0x0F96, 3),
                   note(25, VALUE_QUARTER, 0, 3)});
    }

    std::vector<Source> expected_sources() {
        ScoreReading reading;
        EXPECT_TRUE(read_score(score, song, heard_brightness(song), reading));
        std::vector<Source> out;
        for (int t = 1; t <= TRACK_COUNT; ++t)
            for (const ReadNote& n : reading.notes[size_t(t)]) out.push_back({n.track, n.sample, pitched_key(n.period)});
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ExportMarks, MusicXmlNamesRowsAQuarterEachNotesSourceAndTheSpeedAndTempo) {
    const std::string path = dir.path + "/marks.musicxml";
    ASSERT_TRUE(export_musicxml(path, score, song, heard_brightness(song)));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    const pugi::xml_node root = doc.child("score-partwise");
    const pugi::xml_node id = root.child("identification");
    EXPECT_STREQ(id.child("encoding").child_value("software"), "DavaDez");
    EXPECT_STREQ(id.child("miscellaneous").find_child_by_attribute("miscellaneous-field", "name", OWN_ROWS_PER_QUARTER_FIELD)
                     .child_value(),
                 "8");

    std::vector<Source> sources;
    std::vector<std::pair<int, std::string>> speed_tempo;  // divisions from the start, "S T"
    bool first_part = true;
    for (pugi::xml_node part : root.children("part")) {
        int t = 0;
        for (pugi::xml_node m : part.children("measure"))
            for (pugi::xml_node e : m.children()) {
                const std::string name = e.name();
                if (name == "backup") t -= std::atoi(e.child_value("duration"));
                const pugi::xml_node sound = name == "sound" ? e : e.child("sound");
                if (first_part && sound)
                    for (pugi::xml_node play : sound.children("play"))
                        speed_tempo.push_back(
                            {t, play.find_child_by_attribute("other-play", "type", OWN_SPEED_TEMPO_PLAY).child_value()});
                if (name != "note") continue;
                if (!e.child("chord")) t += std::atoi(e.child_value("duration"));
                const pugi::xml_node mark = e.child("play").find_child_by_attribute("other-play", "type", OWN_SOURCE_PLAY);
                if (e.child("rest")) {
                    EXPECT_FALSE(mark) << "a rest comes from no sample";
                    continue;
                }
                int track = 0, sample = 0, key = 0;
                ASSERT_EQ(std::sscanf(mark.child_value(), "%d %d %d", &track, &sample, &key), 3) << "every note is marked";
                // A value tied on from the one before repeats its note's mark.
                if (!e.find_child_by_attribute("tie", "type", "stop")) sources.push_back({track, sample, key});
                else EXPECT_EQ(sources.back(), Source(track, sample, key));
            }
        first_part = false;
    }
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, expected_sources());
    // The drum's mark keeps the key its period gives (index 25: 48), not its drum sound.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), Source{2, 3, 48}), 4);
    const std::vector<std::pair<int, std::string>> want{{0, "4 100"}, {16, "6 150"}};
    EXPECT_EQ(speed_tempo, want);
    if (have_program("xmllint")) {
        const CommandResult v = validate(path);
        EXPECT_EQ(v.status, 0) << v.output;
    }
}

TEST_F(ExportMarks, MidiNamesRowsAQuarterEachNotesSourceTheSpeedAndTempoAndTheDelayedRow) {
    const std::string path = dir.path + "/marks.mid";
    ASSERT_TRUE(export_midi(path, score, song, heard_brightness(song)));
    const score_reference::MidiFile m = score_reference::read_midi(path);
    ASSERT_TRUE(m.well_formed);
    const std::string own = "\x7D" "DZ";
    struct Want {
        int track;
        long tick;
        std::string data;
    };
    // Rows 0..7 at 60 ticks, row 8 three times, rows 9..15: row 16 at tick 1080.
    const Want first_track[] = {
        {0, 0, own + "R\x08"},
        {0, 0, own + "F\x04\x64"},
        {0, 480, own + "D" + std::string(1, '\0') + "\x08\x03"},
        {0, 1080, own + "F\x06\x96"},
    };
    std::vector<Want> marks;
    std::vector<Source> sources;
    for (size_t i = 0; i < m.events.size(); ++i) {
        const score_reference::MidiEvent& e = m.events[i];
        if (e.kind == 0x7F && e.track == 0) marks.push_back({e.track, e.tick, e.data});
        if (e.kind != 0x90) continue;
        // The mark goes immediately before its note-on, in its track, at its tick.
        ASSERT_GT(i, 0u);
        const score_reference::MidiEvent& mark = m.events[i - 1];
        ASSERT_EQ(mark.kind, 0x7F) << "note-on at tick " << e.tick << " has no mark before it";
        EXPECT_EQ(mark.track, e.track);
        EXPECT_EQ(mark.tick, e.tick);
        ASSERT_EQ(mark.data.size(), 7u);
        EXPECT_EQ(mark.data.substr(0, 4), own + "N");
        sources.push_back({uint8_t(mark.data[4]), uint8_t(mark.data[5]), uint8_t(mark.data[6])});
        // A pitched note sounds the key its mark names; a drum its drum sound on channel 10.
        if (e.data[0] != MIDI_DRUM_CHANNEL) {
            EXPECT_EQ(uint8_t(e.data[1]), uint8_t(mark.data[6]));
        }
    }
    ASSERT_EQ(marks.size(), std::size(first_track));
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].tick, first_track[i].tick) << i;
        EXPECT_EQ(marks[i].data, first_track[i].data) << i;
    }
    // Each speed and tempo mark sits beside a tempo event.
    for (const Want& w : first_track)
        if (w.data[3] == 'F') {
            EXPECT_TRUE(std::any_of(m.events.begin(), m.events.end(), [&](const score_reference::MidiEvent& e) {
                return e.kind == 0x51 && e.tick == w.tick;
            })) << w.tick;
        }
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, expected_sources());
}

}  // namespace
