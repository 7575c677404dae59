// Checking exported MusicXML with the outside world: xmllint against the
// schema kept in tests/data/musicxml, and MuseScore 3, whose own .mscx
// output is read back just far enough to list the notes it understood.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "module/score_reading.h"
#include "score/score_model.h"
#include "support/command_support.h"

namespace musicxml_test {

inline std::string schema_dir() { return std::string(TEST_SOURCE_DIR) + "/data/musicxml"; }

inline CommandResult validate(const std::string& file) {
    const std::string dir = schema_dir();
    return run_command("XML_CATALOG_FILES='" + dir + "/catalog.xml' xmllint --noout --nonet --schema '" + dir +
                       "/musicxml.xsd' '" + file + "'");
}

inline CommandResult musescore_convert(const std::string& in, const std::string& out) {
    return run_command("QT_QPA_PLATFORM=offscreen mscore3 -o '" + out + "' '" + in + "'");
}

// Lines of MuseScore's output that report a problem.
inline std::vector<std::string> error_lines(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower.find("error") != std::string::npos || lower.find("fail") != std::string::npos ||
            lower.find("invalid") != std::string::npos)
            out.push_back(line);
    }
    return out;
}

// One sounding note: start and length in 32nds, MIDI pitch.
struct HeardNote {
    int onset, units, midi;
    bool operator==(const HeardNote& o) const { return onset == o.onset && units == o.units && midi == o.midi; }
};

inline std::string between(const std::string& s, const std::string& open, const std::string& close,
                           size_t from = 0) {
    size_t a = s.find(open, from);
    if (a == std::string::npos) return "";
    a += open.size();
    size_t b = s.find(close, a);
    return b == std::string::npos ? "" : s.substr(a, b - a);
}

// Every top-level element <tag ...>...</tag> of `s`, in order (no nesting
// of the same tag).
inline std::vector<std::string> blocks(const std::string& s, const std::string& tag) {
    std::vector<std::string> out;
    const std::string open = "<" + tag, close = "</" + tag + ">";
    size_t pos = 0;
    for (;;) {
        size_t a = s.find(open, pos);
        if (a == std::string::npos) break;
        char after = s[a + open.size()];
        if (after != '>' && after != ' ') {
            pos = a + 1;
            continue;
        }
        size_t b = s.find(close, a);
        if (b == std::string::npos) break;
        out.push_back(s.substr(a, b + close.size() - a));
        pos = b + close.size();
    }
    return out;
}

inline int duration_units(const std::string& type, int dots) {
    static const std::map<std::string, int> units = {{"32nd", 1}, {"16th", 2},  {"eighth", 4},
                                                     {"quarter", 8}, {"half", 16}, {"whole", 32},
                                                     {"measure", 32}};
    auto it = units.find(type);
    int u = it == units.end() ? 0 : it->second, add = u;
    for (int d = 0; d < dots; ++d) u += (add /= 2);
    return u;
}

// The notes of each staff (1-based, as MuseScore numbers them) in an .mscx
// file, tied chords joined into one note.
inline std::map<int, std::vector<HeardNote>> read_mscx_notes(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::map<int, std::vector<HeardNote>> out;
    for (const std::string& staff : blocks(text, "Staff")) {
        if (staff.find("<Measure") == std::string::npos) continue;  // the part's staff description
        const int id = std::atoi(between(staff, "id=\"", "\"").c_str());
        std::vector<HeardNote>& notes = out[id];
        std::vector<bool> tie_on;  // per note: tied into the next
        int bar = 0, bar_units = 32;
        for (const std::string& measure : blocks(staff, "Measure")) {
            for (const std::string& voice : blocks(measure, "voice")) {
                int t = bar;
                size_t pos = 0;
                for (;;) {
                    size_t c = voice.find("<Chord>", pos), r = voice.find("<Rest>", pos);
                    if (c == std::string::npos && r == std::string::npos) break;
                    const bool chord = c < r;
                    const size_t a = chord ? c : r;
                    const std::string close = chord ? "</Chord>" : "</Rest>";
                    const size_t b = voice.find(close, a);
                    const std::string el = voice.substr(a, b - a);
                    pos = b + close.size();
                    const int dots = std::atoi(between(el, "<dots>", "</dots>").c_str());
                    const int u = duration_units(between(el, "<durationType>", "</durationType>"), dots);
                    if (chord) {
                        for (const std::string& note : blocks(el, "Note")) {
                            const int midi = std::atoi(between(note, "<pitch>", "</pitch>").c_str());
                            const bool ties_on = note.find("<Spanner type=\"Tie\">") != std::string::npos &&
                                                 between(note, "<Spanner type=\"Tie\">", "</Spanner>")
                                                         .find("<next>") != std::string::npos;
                            bool joined = false;
                            for (size_t k = notes.size(); k-- > 0;)
                                if (tie_on[k] && notes[k].midi == midi && notes[k].onset + notes[k].units == t) {
                                    notes[k].units += u;
                                    tie_on[k] = ties_on;
                                    joined = true;
                                    break;
                                }
                            if (!joined) {
                                notes.push_back({t, u, midi});
                                tie_on.push_back(ties_on);
                            }
                        }
                    }
                    t += u;
                }
            }
            // A time signature holds until the next; a bar that differs
            // from its own says so: <Measure len="9/16">.
            const std::string sig = between(measure, "<TimeSig>", "</TimeSig>");
            if (!sig.empty()) {
                const int n = std::atoi(between(sig, "<sigN>", "</sigN>").c_str());
                const int d = std::atoi(between(sig, "<sigD>", "</sigD>").c_str());
                if (d > 0) bar_units = 32 * n / d;
            }
            const std::string tag = measure.substr(0, measure.find('>'));
            const size_t len = tag.find("len=\"");
            int units = bar_units;
            if (len != std::string::npos) {
                const int num = std::atoi(tag.c_str() + len + 5);
                const int den = std::atoi(tag.c_str() + tag.find('/', len) + 1);
                if (den > 0) units = 32 * num / den;
            }
            bar += units;
        }
    }
    return out;
}

constexpr int MIDI_OF_INDEX_1 = 24;  // index 37, middle C, is MIDI 60

// What a listener hears of a track's records: start, length and pitch of
// each note.
inline std::vector<HeardNote> heard_notes(const std::vector<NoteRecord>& records) {
    std::vector<HeardNote> out;
    int t = 0;
    for (const NoteRecord& r : records) {
        const int u = value_units(r.value_code);
        if (!is_rest(r.value_code)) out.push_back({t, u, period_to_index(int16_t(r.period)) + MIDI_OF_INDEX_1 - 1});
        t += u;
    }
    return out;
}

// A track's notes as MuseScore read them: its two staves (treble 2t - 1,
// bass 2t) together, in order of start, lower pitch first.
inline std::vector<HeardNote> track_as_read(std::map<int, std::vector<HeardNote>>& staves, int track) {
    std::vector<HeardNote> heard = staves[2 * track - 1];
    heard.insert(heard.end(), staves[2 * track].begin(), staves[2 * track].end());
    std::sort(heard.begin(), heard.end(), [](const HeardNote& a, const HeardNote& b) {
        return a.onset != b.onset ? a.onset < b.onset : a.midi < b.midi;
    });
    return heard;
}

// Every note of every track, in MuseScore's .mscx as in the score; stops at
// a track's first difference.
inline void expect_same_notes(const std::string& mscx, const std::vector<std::vector<NoteRecord>>& tracks) {
    std::map<int, std::vector<HeardNote>> staves = read_mscx_notes(mscx);
    for (size_t t = 1; t <= tracks.size(); ++t) {
        const std::vector<HeardNote> heard = track_as_read(staves, int(t));
        const std::vector<HeardNote> want = heard_notes(tracks[t - 1]);
        EXPECT_EQ(heard.size(), want.size()) << "track " << t;
        for (size_t i = 0; i < std::min(heard.size(), want.size()); ++i) {
            const HeardNote &h = heard[i], &w = want[i];
            if (h == w) continue;
            ADD_FAILURE() << "track " << t << " note " << i << ": read at " << h.onset << " for " << h.units
                          << " MIDI " << h.midi << ", written at " << w.onset << " for " << w.units << " MIDI "
                          << w.midi;
            break;
        }
    }
}

// The ids of the staves MuseScore keeps as drums (their pitches are drum keys).
inline std::vector<int> percussion_staves(const std::string& mscx) {
    std::ifstream in(mscx);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<int> out;
    for (const std::string& part : blocks(ss.str(), "Part"))
        for (const std::string& staff : blocks(part, "Staff"))
            if (staff.find("group=\"percussion\"") != std::string::npos)
                out.push_back(std::atoi(between(staff, "id=\"", "\"").c_str()));
    return out;
}

// Every pitched note of the reading (and, for study, its arpeggio's chord tones) as
// MuseScore read it: start and length in 32nds (ties joined; the reading's
// rows turned into 32nds) and key.
inline void expect_reading_notes(const std::string& mscx, const ScoreReading& reading,
                                 EffectMode effects = EffectMode::reading) {
    std::map<int, std::vector<HeardNote>> staves = read_mscx_notes(mscx);
    for (int id : percussion_staves(mscx)) staves.erase(id);
    std::vector<HeardNote> read, want;
    for (const auto& [id, notes] : staves) read.insert(read.end(), notes.begin(), notes.end());
    const int k = ROWS_PER_QUARTER / reading.rows_per_quarter;  // 32nds a row
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (const ReadNote& n : reading.notes[size_t(t)]) {
            if (n.drum) continue;
            want.push_back({n.start * k, n.rows * k, n.midi});
            if (effects == EffectMode::reading) continue;  // an arpeggio's base note alone
            if (n.arpeggio >> 4) want.push_back({n.start * k, n.rows * k, n.midi + (n.arpeggio >> 4)});
            if (n.arpeggio & 0x0F) want.push_back({n.start * k, n.rows * k, n.midi + (n.arpeggio & 0x0F)});
        }
    const auto order = [](const HeardNote& a, const HeardNote& b) {
        return std::tie(a.onset, a.midi, a.units) < std::tie(b.onset, b.midi, b.units);
    };
    std::sort(read.begin(), read.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(read.size(), want.size());
    for (size_t i = 0; i < std::min(read.size(), want.size()); ++i) {
        if (read[i] == want[i]) continue;
        ADD_FAILURE() << "note " << i << ": read at " << read[i].onset << " for " << read[i].units << " MIDI "
                      << read[i].midi << ", written at " << want[i].onset << " for " << want[i].units << " MIDI "
                      << want[i].midi;
        break;
    }
}

}  // namespace musicxml_test
