// MusicXML export. Each track becomes a part on a grand staff with one
// voice per staff: a note sounds in the voice of the staff the editor draws
// it on while the other staff rests, so both voices always fill the bar.
#include "module/musicxml.h"

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "notation/sheet.h"
#include "platform/file_transfer.h"
#include "score/track_storage.h"

namespace {

constexpr int XML_OCTAVE_OF_INDEX_1 = 1;  // index 37 (middle C) is C4
constexpr int XML_HIGHEST_OCTAVE = 9;
constexpr int16_t MIDDLE_C_Y = 40;        // the ledger position between the staves
constexpr int MEASURE_UNITS = SHEET_UNITS;
constexpr int MAX_VALUE_UNITS = 32;

// Letter and alteration of semitones 1..12, spelled with sharps and with flats.
constexpr char SHARP_STEP[SEMITONES] = {'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};
constexpr char FLAT_STEP[SEMITONES] = {'C', 'D', 'D', 'E', 'E', 'F', 'G', 'G', 'A', 'A', 'B', 'B'};

struct Event {
    int start;  // units from the start of the track
    int units;
    NoteRecord rec;
};

// The six values of notes and rests; anything else takes no time.
bool is_valid_value(uint8_t code) {
    const int u = value_units(code);
    return u > 0 && u <= MAX_VALUE_UNITS && (u & (u - 1)) == 0;
}

const char* type_name(int units) {
    switch (units) {
        case 1: return "32nd";
        case 2: return "16th";
        case 4: return "eighth";
        case 8: return "quarter";
        case 16: return "half";
        default: return "whole";
    }
}

// The largest note value that fits in `units`.
int largest_value(int units) {
    int v = MAX_VALUE_UNITS;
    while (v > units) v /= 2;
    return v;
}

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

std::vector<Event> track_events(ScoreStore& store, int track) {
    make_resident(store, track);
    std::vector<Event> out;
    int t = 0;
    for (int i = 1; i < store.next_index[track]; ++i) {
        const NoteRecord& r = store.records.slot(i);
        if (!is_valid_value(r.value_code)) continue;  // draws nothing and takes no time
        int u = value_units(r.value_code);
        out.push_back({t, u, r});
        t += u;
    }
    return out;
}

std::string effect_text(uint16_t w) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%02X", effect_letter(w), unsigned(effect_param(w)));
    return buf;
}

void add_direction(std::string& x, uint16_t effect_word, int staff) {
    x += "      <direction placement=\"above\"><direction-type><words>";
    x += effect_text(effect_word);
    x += "</words></direction-type><voice>" + std::to_string(staff) + "</voice><staff>" +
         std::to_string(staff) + "</staff></direction>\n";
}

// One written note or rest of a standard value. A note with tie_in
// continues the previous one; with tie_out it goes on into the next.
void add_note(std::string& x, const NoteRecord* note, int units, int staff, bool tie_in, bool tie_out) {
    x += "      <note>";
    if (note) {
        XmlPitch p = musicxml_pitch(note->period, note->effect_word);
        x += "<pitch><step>";
        x += p.step;
        x += "</step>";
        if (p.alter != 0) x += "<alter>" + std::to_string(p.alter) + "</alter>";
        x += "<octave>" + std::to_string(p.octave) + "</octave></pitch>";
    } else {
        x += "<rest/>";
    }
    x += "<duration>" + std::to_string(units) + "</duration>";
    if (note && tie_in) x += "<tie type=\"stop\"/>";
    if (note && tie_out) x += "<tie type=\"start\"/>";
    x += "<voice>" + std::to_string(staff) + "</voice><type>";
    x += type_name(units);
    x += "</type><staff>" + std::to_string(staff) + "</staff>";
    if (note && (tie_in || tie_out)) {
        x += "<notations>";
        if (tie_in) x += "<tied type=\"stop\"/>";
        if (tie_out) x += "<tied type=\"start\"/>";
        x += "</notations>";
    }
    x += "</note>\n";
}

// `units` written as standard values, largest first, tied when a note.
void add_span(std::string& x, const NoteRecord* note, int units, int staff, bool tie_in, bool tie_out) {
    while (units > 0) {
        int v = largest_value(units);
        units -= v;
        add_note(x, note, v, staff, tie_in, tie_out || units > 0);
        tie_in = true;
    }
}

// One staff's voice through measure m (0-based).
void add_staff_voice(std::string& x, const std::vector<Event>& events, size_t& first, int m, int staff) {
    const int bar_start = m * MEASURE_UNITS, bar_end = bar_start + MEASURE_UNITS;
    while (first < events.size() && events[first].start + events[first].units <= bar_start) ++first;
    int t = bar_start;
    for (size_t i = first; i < events.size() && events[i].start < bar_end; ++i) {
        const Event& e = events[i];
        const int from = std::max(e.start, bar_start);
        const int to = std::min(e.start + e.units, bar_end);
        const bool rest = is_rest(e.rec.value_code);
        const bool here = !rest && musicxml_staff(e.rec.period, e.rec.effect_word) == staff;
        const bool begins = from == e.start;
        if (begins && effect_without_accidental(e.rec.effect_word) != 0 &&
            (here || (rest && staff == MUSICXML_TREBLE_STAFF)))
            add_direction(x, e.rec.effect_word, staff);
        add_span(x, here ? &e.rec : nullptr, to - from, staff, here && !begins,
                 here && e.start + e.units > bar_end);
        t = to;
    }
    add_span(x, nullptr, bar_end - t, staff, false, false);  // past the track's end
}

void add_attributes(std::string& x, const ScoreStore& store) {
    const int fifths = store.key_sharps > 0 ? int(store.key_sharps) : -int(store.key_flats);
    x += "      <attributes><divisions>" + std::to_string(MUSICXML_DIVISIONS) +
         "</divisions><key><fifths>" + std::to_string(fifths) +
         "</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
         "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
         "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>\n";
}

std::string part_name(const std::vector<Event>& events, const SongRecord& song, int track) {
    for (const Event& e : events) {
        if (is_rest(e.rec.value_code) || e.rec.sample < 1 || e.rec.sample > SAMPLE_COUNT) continue;
        std::string name = xml_text(song.samples[e.rec.sample].name);
        if (!name.empty()) return name;
        break;
    }
    return "Track " + std::to_string(track);
}

}  // namespace

XmlPitch musicxml_pitch(uint16_t period, uint16_t effect_word) {
    const int n = period_to_index(int16_t(period));
    const int semitone = (n - 1) % SEMITONES;  // 0 = C
    int octave = (n - 1) / SEMITONES + XML_OCTAVE_OF_INDEX_1;
    while (octave > XML_HIGHEST_OCTAVE) --octave;
    if (!is_black_key(semitone + 1)) return {SHARP_STEP[semitone], 0, octave};
    if (is_flat(effect_word)) return {FLAT_STEP[semitone], -1, octave};
    return {SHARP_STEP[semitone], 1, octave};
}

int musicxml_staff(uint16_t period, uint16_t effect_word) {
    return layout_note(period, effect_word).y_offset <= MIDDLE_C_Y ? MUSICXML_TREBLE_STAFF : MUSICXML_BASS_STAFF;
}

std::string score_to_musicxml(ScoreStore& store, const SongRecord& song) {
    const int was_resident = store.resident_track;
    std::vector<Event> events[TRACK_COUNT + 1];
    int longest = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        events[t] = track_events(store, t);
        if (!events[t].empty()) longest = std::max(longest, events[t].back().start + events[t].back().units);
    }
    make_resident(store, was_resident);
    const int measures = std::max(1, (longest + MEASURE_UNITS - 1) / MEASURE_UNITS);

    std::string x;
    x.reserve(size_t(measures) * TRACK_COUNT * 4096);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
         "<score-partwise version=\"4.0\">\n";
    x += "  <work><work-title>" + xml_text(song.song_name) + "</work-title></work>\n";
    x += "  <identification><encoding><software>DavaDez</software></encoding></identification>\n";
    x += "  <part-list>\n";
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        // Importers want an instrument behind every part.
        const std::string id = "P" + std::to_string(t), name = part_name(events[t], song, t);
        x += "    <score-part id=\"" + id + "\"><part-name>" + name + "</part-name><score-instrument id=\"" + id +
             "-I1\"><instrument-name>" + name + "</instrument-name></score-instrument></score-part>\n";
    }
    x += "  </part-list>\n";
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        x += "  <part id=\"P" + std::to_string(t) + "\">\n";
        size_t first[3] = {0, 0, 0};
        for (int m = 0; m < measures; ++m) {
            x += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
            if (m == 0) add_attributes(x, store);
            add_staff_voice(x, events[t], first[MUSICXML_TREBLE_STAFF], m, MUSICXML_TREBLE_STAFF);
            x += "      <backup><duration>" + std::to_string(MEASURE_UNITS) + "</duration></backup>\n";
            add_staff_voice(x, events[t], first[MUSICXML_BASS_STAFF], m, MUSICXML_BASS_STAFF);
            x += "    </measure>\n";
        }
        x += "  </part>\n";
    }
    x += "</score-partwise>\n";
    return x;
}

bool export_musicxml(const std::string& path, ScoreStore& store, const SongRecord& song, int* error) {
    const std::string text = score_to_musicxml(store, song);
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
