// MusicXML export: the musical reading laid out as a score. Each part has
// a pitched staff (two, a grand staff, where it spans both clefs), a
// one-line percussion staff, or both; one voice a staff; bars and tempo
// marks as the song plays; note values spelled by the beat with ties,
// dots and beams.
#include "module/musicxml.h"

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "module/score_reading.h"
#include "notation/sheet.h"
#include "platform/file_transfer.h"

namespace {

constexpr int XML_OCTAVE_OF_INDEX_1 = 1;  // index 37 (middle C) is C4
constexpr int XML_HIGHEST_OCTAVE = 9;
constexpr int16_t MIDDLE_C_Y = 40;        // the ledger position between the staves
constexpr int CLEF_PASSAGE_BARS = 8;      // a clef holds at least this long
constexpr int CLEF_HYSTERESIS = 3;        // semitones past a boundary before the clef changes or a grand
                                          // staff's notes move to the other staff
constexpr int NAME_GAP_ROWS = ROWS_PER_BAR;  // an instrument's name at most once a bar

// Letter and alteration of semitones 1..12, spelled with sharps and with flats.
constexpr char SHARP_STEP[SEMITONES] = {'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};
constexpr char FLAT_STEP[SEMITONES] = {'C', 'D', 'D', 'E', 'E', 'F', 'G', 'G', 'A', 'A', 'B', 'B'};

// Module names are raw bytes: Latin-1 becomes UTF-8, control bytes spaces,
// and trailing blanks go.
std::string xml_text(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) out += ' ';
        else if (c < 0x80) out += char(c);
        else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// --- page -------------------------------------------------------------------

// The page a reader lays the score out on: A4 portrait, a 4.5 mm staff
// (between the 5 mm of a printed part and the 4 mm below which it is hard
// to read), 10 mm margins, 4 staff spaces between the staves of a system
// and 5 between systems. Four parts of 32nd-note bars, each with a drum
// line, then still fit about four bars a page.
constexpr double STAFF_MM = 4.5;
constexpr int TENTHS_PER_STAFF = 40;
constexpr double PAGE_WIDTH_MM = 210, PAGE_HEIGHT_MM = 297, PAGE_MARGIN_MM = 10;
constexpr int STAFF_DISTANCE_TENTHS = 40, SYSTEM_DISTANCE_TENTHS = 50;

std::string page_defaults() {
    auto tenths = [](double mm) { return std::to_string(int(std::lround(mm * TENTHS_PER_STAFF / STAFF_MM))); };
    const std::string margin = tenths(PAGE_MARGIN_MM);
    std::string margins;
    for (const char* side : {"left", "right", "top", "bottom"})
        margins += std::string("<") + side + "-margin>" + margin + "</" + side + "-margin>";
    return "  <defaults><scaling><millimeters>" + num(STAFF_MM) + "</millimeters><tenths>" +
           std::to_string(TENTHS_PER_STAFF) + "</tenths></scaling><page-layout><page-height>" + tenths(PAGE_HEIGHT_MM) +
           "</page-height><page-width>" + tenths(PAGE_WIDTH_MM) + "</page-width><page-margins type=\"both\">" + margins +
           "</page-margins></page-layout><system-layout><system-margins><left-margin>0</left-margin><right-margin>0"
           "</right-margin></system-margins><system-distance>" + std::to_string(SYSTEM_DISTANCE_TENTHS) +
           "</system-distance><top-system-distance>" + std::to_string(SYSTEM_DISTANCE_TENTHS) +
           "</top-system-distance></system-layout><staff-layout><staff-distance>" +
           std::to_string(STAFF_DISTANCE_TENTHS) + "</staff-distance></staff-layout></defaults>\n";
}

// --- note values --------------------------------------------------------

struct Value {
    const char* type;
    int dots;
};

Value value_of(int rows) {
    switch (rows) {
        case 1: return {"32nd", 0};
        case 2: return {"16th", 0};
        case 3: return {"16th", 1};
        case 4: return {"eighth", 0};
        case 6: return {"eighth", 1};
        case 8: return {"quarter", 0};
        case 12: return {"quarter", 1};
        case 16: return {"half", 0};
        case 24: return {"half", 1};
        default: return {"whole", 0};
    }
}

// --- clefs ----------------------------------------------------------------

enum class Clef { bass_8vb, bass, treble, treble_8va };
constexpr int CLEF_BOUNDS[] = {36, 57, 84};  // median MIDI key where the next clef up begins

Clef clef_for(int median) {
    int c = 0;
    while (c < 3 && median >= CLEF_BOUNDS[c]) ++c;
    return Clef(c);
}

std::string clef_xml(Clef c, int staff) {
    std::string x = "<clef number=\"" + std::to_string(staff) + "\">";
    switch (c) {
        case Clef::bass_8vb: x += "<sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change>"; break;
        case Clef::bass: x += "<sign>F</sign><line>4</line>"; break;
        case Clef::treble: x += "<sign>G</sign><line>2</line>"; break;
        case Clef::treble_8va: x += "<sign>G</sign><line>2</line><clef-octave-change>1</clef-octave-change>"; break;
    }
    return x + "</clef>";
}

// The clef of each bar: chosen by the median pitch of passages of eight
// bars, changed only when a passage lies clearly past the boundary.
std::vector<Clef> bar_clefs(const std::vector<ReadBar>& bars, const std::vector<const ReadNote*>& notes) {
    std::vector<Clef> out(bars.size(), Clef::treble);
    std::vector<std::vector<int>> passage((bars.size() + CLEF_PASSAGE_BARS - 1) / CLEF_PASSAGE_BARS);
    size_t b = 0;
    for (const ReadNote* n : notes) {
        while (b + 1 < bars.size() && bars[b + 1].first <= n->start) ++b;
        passage[b / CLEF_PASSAGE_BARS].push_back(n->midi);
    }
    bool chosen = false;
    Clef clef = Clef::treble;
    std::vector<Clef> per_passage(passage.size(), clef);
    for (size_t p = 0; p < passage.size(); ++p) {
        std::vector<int>& m = passage[p];
        if (!m.empty()) {
            std::nth_element(m.begin(), m.begin() + long(m.size() / 2), m.end());
            const int median = m[m.size() / 2];
            if (!chosen) {
                clef = clef_for(median);
                chosen = true;
                for (size_t q = 0; q < p; ++q) per_passage[q] = clef;
            } else {
                const Clef up = clef_for(median - CLEF_HYSTERESIS), down = clef_for(median + CLEF_HYSTERESIS);
                if (up > clef) clef = up;
                else if (down < clef) clef = down;
            }
        }
        per_passage[p] = clef;
    }
    for (size_t i = 0; i < bars.size(); ++i) out[i] = per_passage[i / CLEF_PASSAGE_BARS];
    return out;
}

// --- grand staff -------------------------------------------------------------

// A part spans both clefs where one staff would write many of its notes on
// three or more ledger lines: G4 and above is that far over a bass staff,
// F3 and below that far under a treble staff. A passage (the clef's eight
// bars) spans both when a fifth of its notes lie that high and a fifth that
// low; a part whose spanning passages hold a quarter of its notes gets a
// grand staff, every other part one staff whose clef follows its passages.
constexpr int HIGH_OVER_BASS = 67;   // G4
constexpr int LOW_UNDER_TREBLE = 53;  // F3
constexpr int SPAN_SHARE = 5;        // 1/5 high and 1/5 low: a passage spans both
constexpr int GRAND_SHARE = 4;       // 1/4 of the part's notes in such passages
constexpr int MIDDLE_C = 60;

bool spans_both_clefs(const std::vector<ReadBar>& bars, const std::vector<const ReadNote*>& notes) {
    struct Count {
        int all = 0, high = 0, low = 0;
    };
    std::vector<Count> passage((bars.size() + CLEF_PASSAGE_BARS - 1) / CLEF_PASSAGE_BARS);
    size_t b = 0;
    for (const ReadNote* n : notes) {
        while (b + 1 < bars.size() && bars[b + 1].first <= n->start) ++b;
        Count& c = passage[b / CLEF_PASSAGE_BARS];
        ++c.all;
        c.high += n->midi >= HIGH_OVER_BASS;
        c.low += n->midi <= LOW_UNDER_TREBLE;
    }
    int spanning = 0;
    for (const Count& c : passage)
        if (c.all > 0 && c.high * SPAN_SHARE >= c.all && c.low * SPAN_SHARE >= c.all) spanning += c.all;
    return !notes.empty() && spanning * GRAND_SHARE >= int(notes.size());
}

// The staff of each note of a grand staff, 1 (treble) or 2 (bass), chosen
// per beat (a quarter from the bar's start) by the median of the notes
// that start in it: a beat stays on the staff of the beat before unless its
// median lies three semitones past middle C on the other side. A note
// keeps its staff to its end; the other staff rests.
std::vector<uint8_t> grand_staff_split(const std::vector<ReadBar>& bars, const std::vector<const ReadNote*>& notes) {
    std::vector<uint8_t> out(notes.size(), MUSICXML_TREBLE_STAFF);
    int staff = 0;  // none chosen yet
    size_t b = 0, i = 0;
    while (i < notes.size()) {
        while (b + 1 < bars.size() && bars[b + 1].first <= notes[i]->start) ++b;
        const int beat = (notes[i]->start - bars[b].first) / ROWS_PER_QUARTER;
        const int beat_end = std::min(bars[b].first + (beat + 1) * ROWS_PER_QUARTER, bars[b].first + bars[b].rows);
        size_t j = i;
        std::vector<int> keys;
        while (j < notes.size() && notes[j]->start < beat_end) keys.push_back(notes[j++]->midi);
        std::nth_element(keys.begin(), keys.begin() + long(keys.size() / 2), keys.end());
        const int median = keys[keys.size() / 2];
        if (staff == 0) staff = median >= MIDDLE_C ? MUSICXML_TREBLE_STAFF : MUSICXML_BASS_STAFF;
        else if (staff == MUSICXML_TREBLE_STAFF && median <= MIDDLE_C - CLEF_HYSTERESIS) staff = MUSICXML_BASS_STAFF;
        else if (staff == MUSICXML_BASS_STAFF && median >= MIDDLE_C + CLEF_HYSTERESIS) staff = MUSICXML_TREBLE_STAFF;
        for (; i < j; ++i) out[i] = uint8_t(staff);
    }
    return out;
}

// --- time signatures --------------------------------------------------------

void time_of_bar(int rows, int& beats, int& beat_type) {
    if (rows % ROWS_PER_QUARTER == 0) {
        beats = rows / ROWS_PER_QUARTER;
        beat_type = 4;
    } else if (rows % 4 == 0) {
        beats = rows / 4;
        beat_type = 8;
    } else if (rows % 2 == 0) {
        beats = rows / 2;
        beat_type = 16;
    } else {
        beats = rows;
        beat_type = 32;
    }
}

// --- parts ------------------------------------------------------------------

// A written piece of a note or a rest within one bar.
struct Piece {
    int at;     // rows into the bar
    int rows;
    const ReadNote* note;  // null: a rest
    int index;             // the note's place in its staff's list
    bool tie_in, tie_out;
};

// One staff of one part. A track whose notes are all pitched (or that is
// silent) is one part; one of drums alone is one part on a percussion
// staff; one with both is two parts bracketed together, the drums below,
// since a notation program gives a part either pitches or drum sounds.
struct PartPlan {
    int track;
    bool drums;
    bool paired;  // the track has a part of each kind
    std::vector<const ReadNote*> notes;
    std::vector<Clef> clefs;  // one staff: the clef of each bar
    bool has_tempo = false;   // the first part carries the tempo marks
    bool grand = false;       // a treble and a bass staff
    std::vector<uint8_t> staff_of;  // a grand staff: each note's staff
    std::vector<std::pair<int, int>> instruments;  // pitched: (row, sample) where the written instrument changes
    std::vector<bool> chord_named;  // reading: the note begins a run of one arpeggio
    int staves() const { return grand ? 2 : 1; }
    int staff_of_note(size_t i) const { return grand ? staff_of[i] : 1; }
    std::string id() const { return "P" + std::to_string(track) + (drums && paired ? "D" : ""); }
    std::string name() const { return "Track " + std::to_string(track) + (drums && paired ? " drums" : ""); }
};

// Where a pitched part's written instrument changes, each change named by
// words: at its first note, then at a note of another sample at least a bar
// after the last change. Notes in between keep the instrument named last,
// so a track that alternates samples note by note does not make a reader
// stack an instrument change over every note.
std::vector<std::pair<int, int>> instrument_changes(const std::vector<const ReadNote*>& notes) {
    std::vector<std::pair<int, int>> out;
    for (const ReadNote* n : notes)
        if (out.empty() || (n->sample != out.back().second && n->start - out.back().first >= NAME_GAP_ROWS))
            out.push_back({n->start, n->sample});
    return out;
}

std::string pitched_instrument_id(const PartPlan& p, int sample) { return p.id() + "-I" + std::to_string(sample); }
std::string drum_instrument_id(const PartPlan& p, int key) { return p.id() + "-D" + std::to_string(key); }

const char* drum_name(int key) {
    switch (key) {
        case GM_BASS_DRUM: return "Bass Drum";
        case GM_SNARE: return "Snare Drum";
        case GM_LOW_TOM: return "Low Tom";
        case GM_CLOSED_HI_HAT: return "Closed Hi-Hat";
        default: return "Crash Cymbal";
    }
}

// Where a drum sits on the one-line staff: below, on or above the line.
void drum_display(int key, char& step, int& octave, bool& cross) {
    cross = key == GM_CLOSED_HI_HAT || key == GM_CRASH;
    if (key == GM_BASS_DRUM) {
        step = 'A';
        octave = 4;
    } else if (cross) {
        step = 'C';
        octave = 5;
    } else {
        step = 'B';
        octave = 4;
    }
}

struct Writer {
    const ScoreReading& r;
    std::string x;
    bool use_editor_spelling;
    EffectMode effects = EffectMode::reading;

    void score_part(const PartPlan& p) {
        if (p.paired && !p.drums)
            x += "    <part-group type=\"start\" number=\"" + std::to_string(p.track) +
                 "\"><group-symbol>bracket</group-symbol></part-group>\n";
        x += "    <score-part id=\"" + p.id() + "\"><part-name>" + p.name() + "</part-name>";
        std::vector<int> samples, keys;
        for (const ReadNote* n : p.notes) (p.drums ? keys : samples).push_back(p.drums ? n->midi : n->sample);
        for (auto* v : {&samples, &keys}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        if (samples.empty() && keys.empty()) samples.push_back(0);  // importers want an instrument behind a part  // importers want an instrument behind a part
        std::string midi;
        for (int s : samples) {
            const std::string iid = pitched_instrument_id(p, s);
            const std::string name = s == 0 ? "Track " + std::to_string(p.track) : xml_text(r.samples[size_t(s)].written_name);
            x += "<score-instrument id=\"" + iid + "\"><instrument-name>" + name + "</instrument-name></score-instrument>";
            midi += "<midi-instrument id=\"" + iid + "\"><midi-channel>" + std::to_string(p.track) +
                    "</midi-channel><midi-program>" + std::to_string((s == 0 ? 0 : r.samples[size_t(s)].program) + 1) +
                    "</midi-program></midi-instrument>";
        }
        for (int k : keys) {
            const std::string iid = drum_instrument_id(p, k);
            x += "<score-instrument id=\"" + iid + "\"><instrument-name>" + drum_name(k) +
                 "</instrument-name></score-instrument>";
            midi += "<midi-instrument id=\"" + iid + "\"><midi-channel>" + std::to_string(MIDI_DRUM_CHANNEL + 1) +
                    "</midi-channel><midi-unpitched>" + std::to_string(k + 1) + "</midi-unpitched></midi-instrument>";
        }
        x += midi + "</score-part>\n";
        if (p.paired && p.drums)
            x += "    <part-group type=\"stop\" number=\"" + std::to_string(p.track) + "\"/>\n";
    }

    void attributes(const PartPlan& p, size_t bar, int rows, int last_rows, bool clef_change) {
        const bool first = bar == 0;
        const bool time_change = first || rows != last_rows;
        if (!first && !time_change && !clef_change) return;
        x += "      <attributes>";
        if (first) {
            x += "<divisions>" + std::to_string(ROWS_PER_QUARTER) + "</divisions><key><fifths>" +
                 std::to_string(r.key_fifths) + "</fifths>" + (r.key_minor ? "<mode>minor</mode>" : "<mode>major</mode>") +
                 "</key>";
        }
        if (time_change) {
            int beats = 4, type = 4;
            time_of_bar(rows, beats, type);
            x += "<time><beats>" + std::to_string(beats) + "</beats><beat-type>" + std::to_string(type) +
                 "</beat-type></time>";
        }
        if (first && p.grand)
            x += "<staves>2</staves><part-symbol>brace</part-symbol>" + clef_xml(Clef::treble, MUSICXML_TREBLE_STAFF) +
                 clef_xml(Clef::bass, MUSICXML_BASS_STAFF);
        else if (!p.drums && (first || clef_change))
            x += clef_xml(p.clefs[bar], 1);
        if (first && p.drums)
            x += "<clef number=\"1\"><sign>percussion</sign></clef><staff-details number=\"1\">"
                 "<staff-lines>1</staff-lines></staff-details>";
        x += "</attributes>\n";
    }

    // The tempo; where the module's speed or tempo change, they go with it
    // for an import (other programs pass over an unknown play).
    void tempo_direction(const TempoChange& c) {
        std::string sound = "<sound tempo=\"" + num(c.bpm) + "\"";
        if (c.commands)
            sound += "><play><other-play type=\"" + std::string(OWN_SPEED_TEMPO_PLAY) + "\">" + std::to_string(c.speed) +
                     " " + std::to_string(c.tempo) + "</other-play></play></sound>";
        else
            sound += "/>";
        if (!c.shown) {
            x += "      " + sound + "\n";
            return;
        }
        const double rounded = std::round(c.bpm * 10) / 10;
        x += "      <direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit>"
             "<per-minute>" + num(rounded) + "</per-minute></metronome></direction-type><staff>1</staff>" + sound +
             "</direction>\n";
    }

    void words(const std::string& text, int staff) {
        x += "      <direction placement=\"above\"><direction-type><words>" + text +
             "</words></direction-type><staff>" + std::to_string(staff) + "</staff></direction>\n";
    }

    void dynamics(const char* mark, int volume, int staff) {
        x += "      <direction placement=\"below\"><direction-type><dynamics><" + std::string(mark) +
             "/></dynamics></direction-type><staff>" + std::to_string(staff) + "</staff><sound dynamics=\"" +
             num(velocity_for_volume(volume) * 100.0 / 90.0) + "\"/></direction>\n";
    }

    void pitch(int midi, bool flat) {
        const XmlPitch p = spell_midi(midi, flat);
        x += "<pitch><step>";
        x += p.step;
        x += "</step>";
        if (p.alter != 0) x += "<alter>" + std::to_string(p.alter) + "</alter>";
        x += "<octave>" + std::to_string(p.octave) + "</octave></pitch>";
    }

    int accent_from = 99;  // dynamic step from which a note of this bar is accented

    // The instrument a note or rest at `row` names: a drum's own sound; on a
    // pitched part the one named last by then (else its first).
    static std::string instrument_of(const PartPlan& p, const ReadNote* n, int row) {
        if (n != nullptr && n->drum) return drum_instrument_id(p, n->midi);
        if (p.instruments.empty()) return pitched_instrument_id(p, 0);
        const auto after = std::upper_bound(p.instruments.begin(), p.instruments.end(), row,
                                            [](int at, const std::pair<int, int>& c) { return at < c.first; });
        return pitched_instrument_id(p, (after == p.instruments.begin() ? after : after - 1)->second);
    }

    bool spelled_flat(const ReadNote& n) const { return use_editor_spelling ? n.flat : r.key_fifths < 0; }

    // The note whose instrument a rest at `row` names: the last one begun
    // by then, else the part's first.
    static const ReadNote* sounding_at(const PartPlan& p, int row) {
        if (p.notes.empty()) return nullptr;
        const auto after = std::upper_bound(p.notes.begin(), p.notes.end(), row,
                                            [](int at, const ReadNote* n) { return at < n->start; });
        return after == p.notes.begin() ? p.notes.front() : *(after - 1);
    }

    // One written piece: the note (and its arpeggio's chord tones) or a rest.
    void piece(const PartPlan& p, const Piece& pc, int staff, const char* beam, bool slide_in, bool slide_out,
               bool whole_bar, int bar_rows, int row, const ReadNote* rest_instrument) {
        const ReadNote* n = pc.note;
        std::vector<int> tones;
        if (n != nullptr) {
            tones.push_back(n->midi);
            if (effects == EffectMode::study) {
                if (n->arpeggio >> 4) tones.push_back(n->midi + (n->arpeggio >> 4));
                if (n->arpeggio & 0x0F) tones.push_back(n->midi + (n->arpeggio & 0x0F));
            }
        } else {
            tones.push_back(-1);
        }
        const Value v = value_of(pc.rows);
        for (size_t t = 0; t < tones.size(); ++t) {
            x += "      <note>";
            if (t > 0) x += "<chord/>";
            if (n == nullptr) {
                x += whole_bar ? "<rest measure=\"yes\"/>" : "<rest/>";
            } else if (n->drum) {
                char step;
                int octave;
                bool cross;
                drum_display(n->midi, step, octave, cross);
                x += "<unpitched><display-step>";
                x += step;
                x += "</display-step><display-octave>" + std::to_string(octave) + "</display-octave></unpitched>";
            } else {
                pitch(std::min(tones[t], 127), spelled_flat(*n));
            }
            x += "<duration>" + std::to_string(pc.rows) + "</duration>";
            if (n != nullptr) {
                if (pc.tie_in) x += "<tie type=\"stop\"/>";
                if (pc.tie_out) x += "<tie type=\"start\"/>";
            }
            // Rests too: a reader takes a note without one for a change of instrument.
            x += "<instrument id=\"" + instrument_of(p, n != nullptr ? n : rest_instrument, row) + "\"/>";
            x += "<voice>" + std::to_string(staff) + "</voice>";
            if (!(whole_bar && n == nullptr) || bar_rows == ROWS_PER_BAR) {
                x += "<type>";
                x += v.type;
                x += "</type>";
                for (int d = 0; d < v.dots; ++d) x += "<dot/>";
            }
            if (n != nullptr && n->drum) {
                char step;
                int octave;
                bool cross;
                drum_display(n->midi, step, octave, cross);
                if (cross) x += "<notehead>x</notehead>";
            }
            x += "<staff>" + std::to_string(staff) + "</staff>";
            if (beam != nullptr && t == 0) x += "<beam number=\"1\">" + std::string(beam) + "</beam>";
            std::string marks;
            if (n != nullptr) {
                if (pc.tie_in) marks += "<tied type=\"stop\"/>";
                if (pc.tie_out) marks += "<tied type=\"start\"/>";
                if (t == 0) {
                    // Lines are numbered by staff: the staves of a part are
                    // written one after the other, so a line still open on
                    // the first is not closed by one of the second.
                    const std::string number = " number=\"" + std::to_string(staff) + "\"/>";
                    if (slide_in && !pc.tie_in) marks += "<slide type=\"stop\"" + number;
                    if (slide_out && !pc.tie_out) marks += "<slide type=\"start\" line-type=\"solid\"" + number;
                    // Vibrato (study): a wavy line over the tied values of a
                    // note. Never a trill sign: MuseScore plays it as a trill.
                    std::string orn;
                    const bool vibrato = n->vibrato && effects == EffectMode::study;
                    if (vibrato && !pc.tie_in && pc.tie_out) orn += "<wavy-line type=\"start\"" + number;
                    else if (vibrato && pc.tie_in && !pc.tie_out) orn += "<wavy-line type=\"stop\"" + number;
                    if (!orn.empty()) marks += "<ornaments>" + orn + "</ornaments>";
                }
                if (tones.size() > 1 && !pc.tie_in) marks += "<arpeggiate/>";
                if (t == 0 && !pc.tie_in && dynamic_step(n->volume) >= accent_from)
                    marks += "<articulations><accent/></articulations>";
            }
            if (!marks.empty()) x += "<notations>" + marks + "</notations>";
            // Where the note comes from, for an import of this file: track,
            // sample and the key its period gives. An arpeggio's added tones
            // are no notes of the module and carry none.
            if (n != nullptr && t == 0)
                x += "<play><other-play type=\"" + std::string(OWN_SOURCE_PLAY) + "\">" + std::to_string(n->track) + " " +
                     std::to_string(n->sample) + " " + std::to_string(pitched_key(n->period)) + "</other-play></play>";
            x += "</note>\n";
        }
    }

    // The pieces of one staff in one bar, split also at `cuts` (rows of the walk).
    std::vector<Piece> staff_pieces(const PartPlan& s, int staff, size_t& first, const ReadBar& bar,
                                    const std::vector<int>& cuts) {
        std::vector<Piece> out;
        const int bar_end = bar.first + bar.rows;
        while (first < s.notes.size() && s.notes[first]->start + s.notes[first]->rows <= bar.first) ++first;
        int t = bar.first;
        auto add = [&](int from, int to, const ReadNote* n, int index, bool tie_in, bool tie_out) {
            // Split at tempo changes so that a change always meets a note's start.
            std::vector<int> points{from};
            for (int c : cuts)
                if (c > from && c < to) points.push_back(c);
            points.push_back(to);
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const int a = points[i] - bar.first, b = points[i + 1] - bar.first;
                const std::vector<int> values = spell_rows(a, b);
                int at = a;
                for (size_t j = 0; j < values.size(); ++j) {
                    const bool in = tie_in || i > 0 || j > 0, out_tie = tie_out || i + 2 < points.size() || j + 1 < values.size();
                    out.push_back({at, values[j], n, index, n != nullptr && in, n != nullptr && out_tie});
                    at += values[j];
                }
            }
        };
        for (size_t i = first; i < s.notes.size() && s.notes[i]->start < bar_end; ++i) {
            if (s.staff_of_note(i) != staff) continue;
            const ReadNote& n = *s.notes[i];
            const int from = std::max(n.start, bar.first), to = std::min(n.start + n.rows, bar_end);
            if (from < t) continue;  // overlaps the note before (cannot happen on one track)
            if (from > t) add(t, from, nullptr, -1, false, false);
            add(from, to, &n, int(i), from > n.start, n.start + n.rows > bar_end);
            t = to;
        }
        if (t < bar_end) add(t, bar_end, nullptr, -1, false, false);
        return out;
    }

    // Beams: notes shorter than a quarter within one beat, no rest between.
    static std::vector<const char*> beams(const std::vector<Piece>& pieces) {
        std::vector<const char*> out(pieces.size(), nullptr);
        size_t i = 0;
        while (i < pieces.size()) {
            auto beamable = [&](size_t k) { return pieces[k].note != nullptr && pieces[k].rows < ROWS_PER_QUARTER; };
            if (!beamable(i)) {
                ++i;
                continue;
            }
            const int beat = pieces[i].at / ROWS_PER_QUARTER;
            size_t j = i;
            while (j + 1 < pieces.size() && beamable(j + 1) && pieces[j + 1].at / ROWS_PER_QUARTER == beat) ++j;
            if (j > i) {
                out[i] = "begin";
                for (size_t k = i + 1; k < j; ++k) out[k] = "continue";
                out[j] = "end";
            }
            i = j + 1;
        }
        return out;
    }

    // What goes before a note piece: a dynamic, an instrument's name.
    struct Marking {
        const char* dynamic = nullptr;
        bool name = false;
        bool chord = false;
    };

    void bar(const PartPlan& p, size_t& first, size_t bar_index, const std::vector<int>& cuts, size_t& tempo_next,
             int& last_level) {
        const ReadBar& bar = r.bars[bar_index];
        const int staves = p.staves();
        std::vector<std::vector<Piece>> pieces(size_t(staves + 1));
        std::vector<std::vector<Marking>> marking(size_t(staves + 1));
        // Where notes begin, in time order over the staves.
        std::vector<std::pair<int, std::pair<int, size_t>>> onsets;
        for (int st = 1; st <= staves; ++st) {
            size_t from = first;
            // Tempo marks sit on the first staff, so only its pieces are cut at them.
            pieces[size_t(st)] = staff_pieces(p, st, from, bar, st == 1 ? cuts : std::vector<int>{});
            if (st == staves) first = from;
            marking[size_t(st)].resize(pieces[size_t(st)].size());
            for (size_t i = 0; i < pieces[size_t(st)].size(); ++i) {
                const Piece& pc = pieces[size_t(st)][i];
                if (pc.note != nullptr && !pc.tie_in) onsets.push_back({pc.at, {st, i}});
            }
        }
        std::sort(onsets.begin(), onsets.end());
        // One dynamic a bar at most: the level most of its notes start at
        // (the louder on a draw), marked at the first note of that level;
        // notes two steps or more above it get an accent.
        int count[8] = {};
        for (const auto& o : onsets) ++count[dynamic_step(pieces[size_t(o.second.first)][o.second.second].note->volume)];
        int bar_level = 0;
        for (int l = 1; l < 8; ++l)
            if (count[l] > 0 && count[l] >= count[bar_level]) bar_level = l;
        accent_from = bar_level == 0 ? 99 : bar_level + 2;
        for (const auto& o : onsets) {
            const ReadNote* n = pieces[size_t(o.second.first)][o.second.second].note;
            Marking& m = marking[size_t(o.second.first)][o.second.second];
            const int row = bar.first + o.first;
            if (bar_level != 0 && bar_level != last_level && dynamic_step(n->volume) == bar_level) {
                m.dynamic = dynamic_for_volume(n->volume);
                last_level = bar_level;
            }
            if (!n->drum)
                m.name = std::binary_search(p.instruments.begin(), p.instruments.end(), std::make_pair(row, int(n->sample)));
            const int index = pieces[size_t(o.second.first)][o.second.second].index;
            m.chord = !n->drum && index >= 0 && size_t(index) < p.chord_named.size() && p.chord_named[size_t(index)];
        }
        for (int st = 1; st <= staves; ++st) {
            if (st > 1) x += "      <backup><duration>" + std::to_string(bar.rows) + "</duration></backup>\n";
            const std::vector<Piece>& list = pieces[size_t(st)];
            const std::vector<const char*> beam = beams(list);
            for (size_t i = 0; i < list.size(); ++i) {
                const Piece& pc = list[i];
                const int row = bar.first + pc.at;
                if (p.has_tempo && st == 1)
                    while (tempo_next < r.tempos.size() && r.tempos[tempo_next].row <= row) {
                        tempo_direction(r.tempos[tempo_next]);
                        ++tempo_next;
                    }
                const ReadNote* n = pc.note;
                if (marking[size_t(st)][i].dynamic != nullptr) dynamics(marking[size_t(st)][i].dynamic, n->volume, st);
                if (marking[size_t(st)][i].name && r.samples[n->sample].named)
                    words(xml_text(r.samples[n->sample].written_name), st);
                if (marking[size_t(st)][i].chord) words(arpeggio_name(n->midi, n->arpeggio, spelled_flat(*n)), st);
                // A slide joins two notes of one staff.
                const size_t k = size_t(pc.index);
                const bool slide_in = n != nullptr && n->slide && k > 0 && p.staff_of_note(k - 1) == st;
                const bool slide_out = n != nullptr && !n->drum && k + 1 < p.notes.size() && p.notes[k + 1]->slide &&
                                       p.staff_of_note(k + 1) == st;
                piece(p, pc, st, beam[i], slide_in, slide_out, list.size() == 1 && n == nullptr, bar.rows,
                      row, n != nullptr ? n : sounding_at(p, row));
            }
        }
    }

    void part(const PartPlan& p) {
        x += "  <part id=\"" + p.id() + "\">\n";
        std::vector<int> cuts;
        if (p.has_tempo)
            for (const TempoChange& c : r.tempos) cuts.push_back(c.row);
        size_t first = 0, tempo_next = 0;
        int last_level = 0;
        int last_rows = -1;
        // A song that opens with a short bar opens with a pickup: numbered 0,
        // under the time signature of the bars that follow.
        const bool pickup = r.bars.size() > 1 && r.bars[0].rows < r.bars[1].rows;
        for (size_t b = 0; b < r.bars.size(); ++b) {
            const ReadBar& bar = r.bars[b];
            x += "    <measure number=\"" + std::to_string(pickup ? b : b + 1) + "\"" +
                 (pickup && b == 0 ? " implicit=\"yes\"" : "") + ">\n";
            const bool clef_change = !p.drums && !p.grand && b > 0 && p.clefs[b] != p.clefs[b - 1];
            const int signature = pickup && b == 0 ? r.bars[1].rows : bar.rows;
            attributes(p, b, signature, last_rows, clef_change);
            last_rows = signature;
            this->bar(p, first, b, cuts, tempo_next, last_level);
            if (b + 1 == r.bars.size()) x += "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n";
            x += "    </measure>\n";
        }
        x += "  </part>\n";
    }
};

}  // namespace

XmlPitch spell_midi(int midi, bool flat) {
    const int semitone = midi % SEMITONES;  // 0 = C
    int octave = midi / SEMITONES - 1;
    octave = std::clamp(octave, 0, XML_HIGHEST_OCTAVE);
    if (!is_black_key(semitone + 1)) return {SHARP_STEP[semitone], 0, octave};
    if (flat) return {FLAT_STEP[semitone], -1, octave};
    return {SHARP_STEP[semitone], 1, octave};
}

XmlPitch musicxml_pitch(uint16_t period, uint16_t effect_word) {
    const int n = period_to_index(int16_t(period));
    XmlPitch p = spell_midi(n + SOUNDING_MIDI_OF_INDEX_1 - 1, is_flat(effect_word));
    p.octave = std::min((n - 1) / SEMITONES + XML_OCTAVE_OF_INDEX_1, XML_HIGHEST_OCTAVE);
    return p;
}

int musicxml_staff(uint16_t period, uint16_t effect_word) {
    return layout_note(period, effect_word).y_offset <= MIDDLE_C_Y ? MUSICXML_TREBLE_STAFF : MUSICXML_BASS_STAFF;
}

// The reading with rows turned into 32nds, the unit values are spelled in.
ScoreReading in_32nds(const ScoreReading& r) {
    const int k = ROWS_PER_QUARTER / r.rows_per_quarter;
    ScoreReading out;
    out.rows_per_quarter = r.rows_per_quarter;
    out.bar_rows = r.bar_rows * k;
    out.bars = r.bars;
    for (ReadBar& b : out.bars) {
        b.first *= k;
        b.rows *= k;
    }
    out.tempos = r.tempos;
    for (TempoChange& c : out.tempos) c.row *= k;
    out.notes = r.notes;
    for (std::vector<ReadNote>& track : out.notes)
        for (ReadNote& n : track) {
            n.start *= k;
            n.rows *= k;
        }
    out.samples = r.samples;
    out.key_fifths = r.key_fifths;
    out.key_minor = r.key_minor;
    out.key_guessed = r.key_guessed;
    out.seconds = r.seconds;
    return out;
}

std::string arpeggio_name(int midi, uint8_t arpeggio, bool flat) {
    std::vector<int> tones{midi, midi + (arpeggio >> 4), midi + (arpeggio & 0x0F)};
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    std::string out = "arp. ";
    for (size_t i = 0; i < tones.size(); ++i) {
        const XmlPitch p = spell_midi(std::min(tones[i], 127), flat);
        if (i > 0) out += "\u2013";
        out += p.step;
        if (p.alter < 0) out += "\u266D";
        if (p.alter > 0) out += "\u266F";
    }
    return out;
}

std::string reading_to_musicxml(const ScoreReading& rows_reading, const std::string& title, EffectMode effects) {
    const ScoreReading reading = in_32nds(rows_reading);
    Writer w{reading, {}, !reading.key_guessed, effects};
    std::string& x = w.x;
    x.reserve(rows_reading.rows.size() * TRACK_COUNT * 200 + 4096);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
         "<score-partwise version=\"4.0\">\n";
    x += "  <work><work-title>" + xml_text(title) + "</work-title></work>\n";
    x += "  <identification><encoding><software>DavaDez</software></encoding><miscellaneous>"
         "<miscellaneous-field name=\"" + std::string(OWN_ROWS_PER_QUARTER_FIELD) + "\">" +
         std::to_string(reading.rows_per_quarter) + "</miscellaneous-field></miscellaneous></identification>\n";
    x += page_defaults();
    // Sample names that read as messages (greetings, credits, a date), in
    // sample order, once at the foot of page 1: never over the notes.
    std::string messages;
    for (int s = 1; s <= SAMPLE_COUNT; ++s)
        if (reading.samples[size_t(s)].message) messages += (messages.empty() ? "" : " ") + reading.samples[size_t(s)].name;
    if (!messages.empty())
        x += "  <credit page=\"1\"><credit-words justify=\"left\" valign=\"bottom\" font-size=\"8\">" +
             xml_text(messages) + "</credit-words></credit>\n";
    std::vector<PartPlan> plans;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        PartPlan pitched{t, false, false, {}, {}, plans.empty(), false, {}, {}, {}}, drums{t, true, false, {}, {}, false, false, {}, {}, {}};
        for (const ReadNote& n : reading.notes[size_t(t)]) (n.drum ? drums : pitched).notes.push_back(&n);
        const bool has_pitched = !pitched.notes.empty() || drums.notes.empty();
        pitched.paired = drums.paired = has_pitched && !drums.notes.empty();
        if (has_pitched) {
            pitched.clefs = bar_clefs(reading.bars, pitched.notes);
            pitched.grand = spans_both_clefs(reading.bars, pitched.notes);
            if (pitched.grand) pitched.staff_of = grand_staff_split(reading.bars, pitched.notes);
            pitched.instruments = instrument_changes(pitched.notes);
            if (effects == EffectMode::reading) {
                pitched.chord_named.assign(pitched.notes.size(), false);
                for (size_t i = 0; i < pitched.notes.size(); ++i) {
                    const ReadNote& n = *pitched.notes[i];
                    const ReadNote* before = i > 0 ? pitched.notes[i - 1] : nullptr;
                    pitched.chord_named[i] = n.arpeggio != 0 && (before == nullptr || before->arpeggio != n.arpeggio ||
                                                                 before->midi % SEMITONES != n.midi % SEMITONES);
                }
            }
            plans.push_back(std::move(pitched));
        }
        if (!drums.notes.empty()) {
            drums.has_tempo = plans.empty();
            plans.push_back(std::move(drums));
        }
    }
    x += "  <part-list>\n";
    for (const PartPlan& p : plans) w.score_part(p);
    x += "  </part-list>\n";
    if (reading.bars.empty()) {
        // Nothing plays: one empty bar, so that the document is still a score.
        ScoreReading empty = reading;
        empty.bars.push_back({0, reading.bar_rows});
        Writer e{empty, std::move(x), w.use_editor_spelling, effects};
        for (PartPlan& p : plans) {
            p.clefs.assign(1, Clef::treble);
            e.part(p);
        }
        e.x += "</score-partwise>\n";
        return e.x;
    }
    for (const PartPlan& p : plans) w.part(p);
    x += "</score-partwise>\n";
    return x;
}

std::string score_to_musicxml(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                              const DrumMarks& drums, EffectMode effects) {
    ScoreReading reading;
    if (!read_score(store, song, brightness, reading, drums)) return {};
    return reading_to_musicxml(reading, song.song_name, effects);
}

bool export_musicxml(const std::string& path, ScoreStore& store, const SongRecord& song,
                     const SampleBrightness& brightness, int* error, const DrumMarks& drums, EffectMode effects) {
    const std::string text = score_to_musicxml(store, song, brightness, drums, effects);
    if (error) *error = 0;
    if (text.empty()) return false;
    PendingFile out;
    bool ok = pending_open_beside(out, path);
    errno = 0;
    if (ok && !write_exactly(out.file, text.data(), text.size())) {
        out.error = errno ? errno : EIO;
        pending_discard(out);
        ok = false;
    }
    if (ok) ok = pending_commit(out);
    if (error) *error = ok ? 0 : (out.read_only ? EACCES : out.error);
    return ok;
}
