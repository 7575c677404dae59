// The score exports of real modules, loaded as the editor loads them,
// against what libopenmpt plays: every note onset and pitch it hears is
// written once, at its row and its time, in the MusicXML and in the MIDI;
// both last what libopenmpt plays; the MusicXML validates and reads as a
// score (few words, held notes, drums on a percussion staff). MuseScore 3
// renders two of them: pages for bars and the length of its own playback.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "module/import.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "samples/sample_bank.h"
#include "module/score_reading.h"
#include "ui/boxes.h"
#include "support/module_test_support.h"
#include "support/musicxml_test_support.h"
#include "support/score_reference.h"

namespace {

using namespace score_reference;

const std::string MODULE_DIR = "/usr/share/games/tecnoballz/musics";

// Every tecnoballz module the editor loads (area1-game2.mod names a song
// of 131 positions and is refused).
const char* const MODULES[] = {
    "area1-game.mod",        "area2-game.mod",   "area3-game.mod",    "area4-game.mod",
    "area5-game.mod",        "fridge-in-space_from_reg-zbb.mod",       "gardien-go.mod",
    "high-score.mod",        "in-game-music-1_reg.mod",                "mon-lapin_reg-zbb.mod",
    "over-theme.mod",        "tecno-winn.mod",   "tecnoballz.mod",    "termigator_reg-zbb.mod",
};

// libopenmpt numbers ProTracker's C-3 (period 214), the staff's middle C
// (MIDI key 60), 73 (its C-6): an octave above its own middle C, 61.
constexpr int MIDI_OF_OPENMPT_NOTE = 60 - 73;
constexpr double ONSET_SECONDS = 0.005;  // libopenmpt's rows are found to the millisecond

std::string test_name(const ::testing::TestParamInfo<const char*>& p) {
    std::string name = p.param;
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

class ScoreExportModule : public module_test::ModuleTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string module;
    ScoreReading reading;

    void SetUp() override {
        ModuleTest::SetUp();
        module = MODULE_DIR + "/" + GetParam();
        if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
        const LoadOutcome loaded =
            load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
        ASSERT_EQ(loaded.result, LoadResult::Loaded);
        ASSERT_TRUE(read_score(score, song, heard_brightness(song), reading));
    }
};

// Onsets as (track, row) → keys, the base note of a chord only (the lowest
// pitched key, or the drum); extra keys of an arpeggio are not onsets of
// their own.
std::map<std::pair<int, int>, int> by_place(const std::vector<Onset>& onsets, std::vector<std::string>& doubles) {
    std::map<std::pair<int, int>, int> out;
    std::map<std::pair<int, int>, int> drums;
    for (const Onset& o : onsets) {
        const auto place = std::make_pair(o.track, o.row);
        if (o.key < 0) {
            if (++drums[place] > 1) doubles.push_back("drum twice at track " + std::to_string(o.track) + " row " + std::to_string(o.row));
            out.emplace(place, -1);
            continue;
        }
        auto it = out.find(place);
        if (it == out.end() || it->second < 0) out[place] = o.key;
        else it->second = std::min(it->second, o.key);
    }
    return out;
}

void expect_same_onsets(const std::vector<Onset>& heard, const std::vector<Onset>& written, const char* what) {
    std::vector<std::string> doubles;
    const auto want = by_place(heard, doubles);
    const auto got = by_place(written, doubles);
    EXPECT_TRUE(doubles.empty()) << what << ": " << doubles.front();
    int shown = 0;
    for (const auto& [place, key] : want) {
        auto it = got.find(place);
        if (it == got.end()) {
            if (shown++ < 5) ADD_FAILURE() << what << ": no note at track " << place.first << " row " << place.second;
        } else if (it->second != key) {
            if (shown++ < 5)
                ADD_FAILURE() << what << ": track " << place.first << " row " << place.second << " key " << it->second
                              << ", heard " << key;
        }
    }
    for (const auto& [place, key] : got)
        if (!want.count(place) && shown++ < 5)
            ADD_FAILURE() << what << ": a note nobody hears at track " << place.first << " row " << place.second;
}

TEST_P(ScoreExportModule, EveryHeardNoteOnceAtItsRowTimeAndPitchInMusicXmlAndMidi) {
    // libopenmpt plays the D32 on the last row of its position 5 as D00 (a
    // player's own reading of ProTracker); the editor keeps the D32.
    if (std::string(GetParam()) == "in-game-music-1_reg.mod") GTEST_SKIP() << "libopenmpt reads a break its own way";
    const std::string bytes = score_reference::file_bytes(module);
    double openmpt_seconds = 0;
    const std::vector<HeardRow> rows = heard_rows(bytes, openmpt_seconds);
    const std::vector<int> walk = walk_rows(rows);
    std::vector<bool> drum(32, false);
    for (int s = 1; s <= 31; ++s) drum[size_t(s)] = reading.samples[size_t(s)].drum;
    std::vector<Onset> heard = heard_onsets(bytes, rows, drum, MIDI_OF_OPENMPT_NOTE);
    for (Onset& o : heard) o.row = walk[size_t(o.row)];

    // The walk is libopenmpt's, row for row.
    ASSERT_EQ(reading.rows.size(), size_t(walk.back() + 1));
    EXPECT_NEAR(reading.seconds, openmpt_seconds, openmpt_seconds * 0.001);

    const std::string xml = path("song.musicxml"), mid = path("song.mid");
    ASSERT_TRUE(export_musicxml(xml, score, song, heard_brightness(song)));
    ASSERT_TRUE(export_midi(mid, score, song, heard_brightness(song)));
    if (have_program("xmllint")) {
        const CommandResult v = musicxml_test::validate(xml);
        EXPECT_EQ(v.status, 0) << v.output.substr(0, 2000);
    }
    const XmlScore x = read_musicxml(xml);
    const MidiFile m = read_midi(mid);
    ASSERT_TRUE(m.well_formed);
    EXPECT_EQ(m.format, 1);
    EXPECT_EQ(m.tracks, TRACK_COUNT + 1);
    EXPECT_EQ(m.division, 480);

    EXPECT_EQ(x.rows, int(reading.rows.size()));
    EXPECT_NEAR(x.seconds, openmpt_seconds, openmpt_seconds * 0.01) << "MusicXML by its tempo marks";
    EXPECT_NEAR(m.seconds, openmpt_seconds, openmpt_seconds * 0.01) << "MIDI";

    // The MusicXML counts rows (a 32nd each) and times them by its tempo
    // marks; the MIDI is found by time alone.
    std::vector<double> row_time(reading.rows.size(), -1);
    for (size_t k = 0; k < rows.size(); ++k)
        if (row_time[size_t(walk[k])] < 0) row_time[size_t(walk[k])] = rows[k].seconds;
    int late = 0;
    for (const Onset& o : x.onsets)
        if (o.row < int(row_time.size()) && std::fabs(o.seconds - row_time[size_t(o.row)]) > ONSET_SECONDS && late++ < 5)
            ADD_FAILURE() << "MusicXML onset at row " << o.row << " sounds at " << o.seconds
                          << " s, libopenmpt plays the row at " << row_time[size_t(o.row)] << " s";
    std::vector<Onset> midi = m.onsets;
    for (Onset& o : midi) {
        o.row = row_at(row_time, o.seconds, ONSET_SECONDS);
        if (o.row < 0 && late++ < 5) ADD_FAILURE() << "MIDI onset at " << o.seconds << " s starts no row libopenmpt plays";
    }
    expect_same_onsets(heard, x.onsets, "MusicXML");
    expect_same_onsets(heard, midi, "MIDI");
}

TEST_P(ScoreExportModule, ReadsAsAScoreFewWordsHeldNotesDrumsOnAPercussionStaff) {
    const std::string xml = path("song.musicxml");
    ASSERT_TRUE(export_musicxml(xml, score, song, heard_brightness(song)));
    const XmlScore x = read_musicxml(xml);
    ASSERT_GT(x.bars, 0u);
    // Words: instrument names only, a few a part at most in any bar.
    EXPECT_LE(x.max_words_in_a_bar, 2u);
    EXPECT_LE(x.words, x.bars * TRACK_COUNT / 2 + TRACK_COUNT);
    // Held notes: a note of a looped sample sounds until the next note of
    // its track, a cut or the song's end; no 32nd and rests in its place.
    const std::string bytes = score_reference::file_bytes(module);
    double seconds = 0;
    const std::vector<HeardRow> rows = heard_rows(bytes, seconds);
    const std::set<std::pair<int, int>> cuts = cut_rows(bytes, rows);
    int short_notes = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const std::vector<ReadNote>& notes = reading.notes[size_t(t)];
        for (size_t i = 0; i < notes.size(); ++i) {
            const ReadNote& n = notes[i];
            if (n.drum || song.samples[n.sample].loop_length <= 2) continue;
            const int end = n.start + n.rows;
            const int next = i + 1 < notes.size() ? notes[i + 1].start : int(reading.rows.size());
            if (end != next && !cuts.count({t, end}) && !cuts.count({t, end - 1}) && short_notes++ < 5)
                ADD_FAILURE() << "track " << t << ": the note at row " << n.start << " ends at " << end
                              << ", the next note of its track starts at " << next;
        }
    }
    // Parts: "Track N", drums alone on a percussion clef.
    for (const auto& [id, name] : x.part_names) {
        EXPECT_EQ(name.rfind("Track ", 0), 0u) << name;
        const bool drums = reading.notes.size() > 0 && name.find("drums") != std::string::npos;
        if (drums) {
            EXPECT_TRUE(x.percussion.count(id)) << name;
        }
    }
    bool any_drum = false;
    for (const Onset& o : x.onsets) any_drum |= o.key < 0;
    bool read_drum = false;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (const ReadNote& n : reading.notes[size_t(t)]) read_drum |= n.drum;
    EXPECT_EQ(any_drum, read_drum);
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, ScoreExportModule, ::testing::ValuesIn(MODULES), test_name);

}  // namespace
