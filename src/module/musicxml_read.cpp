// MusicXML in: partwise and timewise scores, plain or in an .mxl zip.
// Times are counted in quarters as the file's divisions give them; the
// quantisation to rows happens later, once for every reader.
#include <dlfcn.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "module/general_midi.h"
#include "module/musicxml.h"
#include "module/notation_read.h"
#include "module/notation_tables.h"
#include "module/score_reading.h"

namespace {

constexpr const char* NOT_MUSICXML_MESSAGE = "Not A MusicXML Score";
constexpr const char* DAMAGED_MXL_MESSAGE = "Damaged MXL File";
constexpr const char* NO_CONTAINER_MESSAGE = "MXL File Has No META-INF/container.xml";
constexpr const char* NO_LIBZIP_MESSAGE = "Cannot Read MXL Files: " DAVADEZ_LIBZIP_SONAME " Is Missing";
constexpr const char* CONTAINER_PATH = "META-INF/container.xml";
constexpr double TIME_EPSILON = 1e-9;
// A file this program wrote names it as its software (musicxml.h has the other marks).
constexpr const char* OWN_SOFTWARE = "DavaDez";
constexpr int OWN_MOST_KEY = 143;  // of period-table index 120

NotationRead failure(const std::string& message) { return {false, message}; }

// A whole number written in the file, or false. Leading and trailing
// blanks are allowed, nothing else.
bool whole_number(const char* text, long& out) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '\0') return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool decimal_number(const char* text, double& out) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '\0') return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

int step_semitone(char step) {
    switch (step) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

// The key number of a written pitch: step, alter and octave, or unpitched
// display-step and display-octave. False for a pitch that is not one.
bool key_number(const pugi::xml_node& pitch, const char* step_name, const char* octave_name, int& key,
                int8_t& spelling) {
    const std::string step = pitch.child_value(step_name);
    long octave = 0;
    if (step.size() != 1 || step_semitone(step[0]) < 0 || !whole_number(pitch.child_value(octave_name), octave) ||
        octave < 0 || octave > 9)
        return false;
    double alter = 0;
    const pugi::xml_node a = pitch.child("alter");
    if (a && !decimal_number(a.child_value(), alter)) return false;
    if (alter < -2 || alter > 2) return false;
    const int whole_alter = int(std::lround(alter));
    key = int(octave + 1) * 12 + step_semitone(step[0]) + whole_alter;
    spelling = whole_alter < 0 ? -1 : whole_alter > 0 ? 1 : 0;
    return true;
}

struct PartState {
    NotationVoice voice;
    std::map<std::string, int> drum_keys;  // instrument id -> General MIDI key, from <midi-unpitched>
    int unpitched = 0, pitched = 0;
    double divisions = 1;
    int transpose = 0;      // semitones from written to sounding
    double measure_start = 0;
    double measure_length = 4;  // from the time signature, for a measure with nothing in it
    int16_t volume = -1;
    std::map<int, size_t> open_ties;  // key number (and own track) -> note waiting for its tie stop
    // An own file: the last note that said its source, whose chord notes
    // without a source of their own are its arpeggio's tones.
    struct {
        int track = 0, sample = 0, own_key = 0, key = 0;
    } chord_base;
};

// An own file's "track sample key" of a note; false without one.
bool own_source(const pugi::xml_node& note, int& track, int& sample, int& key) {
    for (const pugi::xml_node play : note.children("play"))
        for (const pugi::xml_node other : play.children("other-play")) {
            if (std::string(other.attribute("type").value()) != OWN_SOURCE_PLAY) continue;
            char end = 0;
            return std::sscanf(other.child_value(), "%d %d %d %c", &track, &sample, &key, &end) == 3 && track >= 1 &&
                   track <= TRACK_COUNT && sample >= 1 && sample <= SAMPLE_COUNT && key >= 0 && key <= OWN_MOST_KEY;
        }
    return false;
}

struct ReadContext {
    NotationScore& score;
    std::string problem;          // the first damage found
    std::map<double, double> tempos;  // first tempo said at each time
    std::map<double, std::pair<int, int>> own_speed_tempos;  // an own file's speed and tempo at each time
};

void damaged(ReadContext& c, const std::string& what, const PartState& p, long measure) {
    if (c.problem.empty())
        c.problem = "Damaged MusicXML: " + what + " In Measure " + std::to_string(measure) + " Of " + p.voice.name;
}

// A duration child in quarters; false when absent or not a number.
bool duration_of(const pugi::xml_node& node, const PartState& p, double& quarters) {
    long d = 0;
    const pugi::xml_node dn = node.child("duration");
    if (!dn) return false;
    double dv = 0;
    if (!whole_number(dn.child_value(), d)) {
        if (!decimal_number(dn.child_value(), dv)) return false;
    } else {
        dv = double(d);
    }
    if (dv < 0) return false;
    quarters = dv / p.divisions;
    return true;
}

void read_attributes(ReadContext& c, PartState& p, const pugi::xml_node& a, long measure) {
    if (const pugi::xml_node d = a.child("divisions")) {
        double v = 0;
        if (!decimal_number(d.child_value(), v) || v <= 0) return damaged(c, "Divisions", p, measure);
        p.divisions = v;
    }
    if (const pugi::xml_node k = a.child("key")) {
        long fifths = 0;
        if (k.child("fifths") && whole_number(k.child_value("fifths"), fifths) && !c.score.has_key) {
            c.score.has_key = true;
            c.score.key_fifths = int(std::clamp(fifths, -7L, 7L));
        }
    }
    if (const pugi::xml_node t = a.child("time")) {
        long beats = 0, beat_type = 0;
        if (whole_number(t.child_value("beats"), beats) && whole_number(t.child_value("beat-type"), beat_type) &&
            beats > 0 && beats < 1000 && beat_type > 0 && beat_type <= 128)
            p.measure_length = 4.0 * double(beats) / double(beat_type);
    }
    if (const pugi::xml_node t = a.child("transpose")) {
        long chromatic = 0, octave = 0;
        whole_number(t.child_value("chromatic"), chromatic);
        whole_number(t.child_value("octave-change"), octave);
        p.transpose = int(std::clamp(chromatic + 12 * octave, -48L, 48L));
    }
}

// An own file's "S T" (speed and tempo after the row's commands) beside its tempo.
void read_own_speed_tempo(ReadContext& c, const pugi::xml_node& sound, double at) {
    for (const pugi::xml_node play : sound.children("play"))
        for (const pugi::xml_node other : play.children("other-play")) {
            if (std::string(other.attribute("type").value()) != OWN_SPEED_TEMPO_PLAY) continue;
            int speed = 0, tempo = 0;
            char end = 0;
            if (std::sscanf(other.child_value(), "%d %d %c", &speed, &tempo, &end) == 2 && speed >= 1 &&
                speed <= 31 && tempo >= 32 && tempo <= 255)
                c.own_speed_tempos.emplace(at, std::make_pair(speed, tempo));
        }
}

void read_sound(ReadContext& c, PartState& p, const pugi::xml_node& sound, double at) {
    if (c.score.own.present) read_own_speed_tempo(c, sound, at);
    double v = 0;
    if (const pugi::xml_attribute t = sound.attribute("tempo"); t && decimal_number(t.value(), v) && v > 0)
        c.tempos.emplace(at, v);
    if (const pugi::xml_attribute d = sound.attribute("dynamics"); d && decimal_number(d.value(), v) && v >= 0)
        p.volume = volume_of_dynamics_percent(v);
}

// A dynamics mark sets the part's volume by the table; a <sound
// dynamics> beside it says the level the writer played, which holds.
void read_direction(ReadContext& c, PartState& p, const pugi::xml_node& dir, double at) {
    for (const pugi::xml_node type : dir.children("direction-type")) {
        for (const pugi::xml_node dyn : type.children("dynamics"))
            for (const pugi::xml_node mark : dyn.children()) {
                const int v = volume_of_dynamic(mark.name());
                if (v >= 0) p.volume = int16_t(v);
            }
        if (const pugi::xml_node m = type.child("metronome")) {
            double per_minute = 0;
            const double beat = beat_unit_quarters(m.child_value("beat-unit"), bool(m.child("beat-unit-dot")));
            if (beat > 0 && decimal_number(m.child_value("per-minute"), per_minute) && per_minute > 0 &&
                !dir.child("sound").attribute("tempo"))
                c.tempos.emplace(at, per_minute * beat);
        }
    }
    if (const pugi::xml_node s = dir.child("sound")) read_sound(c, p, s, at);
}

void read_note(ReadContext& c, PartState& p, const pugi::xml_node& n, double& pos, double& chord_start,
               double& measure_end, long measure) {
    if (n.child("grace")) {
        ++c.score.grace_notes;
        return;
    }
    const bool chord = bool(n.child("chord"));
    double length = 0;
    if (!duration_of(n, p, length)) return damaged(c, "Note Duration", p, measure);
    const double start = chord ? chord_start : pos;
    if (!chord) {
        chord_start = pos;
        pos += length;
    }
    measure_end = std::max(measure_end, start + length);
    if (n.child("rest") || n.child("cue")) return;
    int key = 0;
    int8_t spelling = 0;
    if (const pugi::xml_node pitch = n.child("pitch")) {
        if (!key_number(pitch, "step", "octave", key, spelling)) return damaged(c, "Pitch", p, measure);
        ++p.pitched;
    } else if (const pugi::xml_node u = n.child("unpitched")) {
        // A drum sounds by its instrument's key; the display step only places it.
        const auto drum = p.drum_keys.find(n.child("instrument").attribute("id").value());
        if (drum != p.drum_keys.end()) key = drum->second;
        else if (!key_number(u, "display-step", "display-octave", key, spelling)) key = 60;
        spelling = 0;
        ++p.unpitched;
    } else {
        return damaged(c, "Note Without Pitch", p, measure);
    }
    if (!n.child("unpitched")) key += p.transpose;
    // An own file's note says its track, sample and the key of its period;
    // a chord note that does not is a tone of the arpeggio of the note before.
    int own_track = 0, own_sample = 0, own_key = 0;
    if (c.score.own.present) {
        if (own_source(n, own_track, own_sample, own_key)) {
            p.chord_base = {own_track, own_sample, own_key, key};
        } else if (chord && p.chord_base.track != 0) {
            own_key = p.chord_base.own_key + key - p.chord_base.key;
            if (own_key >= 0 && own_key <= OWN_MOST_KEY) {
                own_track = p.chord_base.track;
                own_sample = p.chord_base.sample;
            }
        } else {
            p.chord_base = {};
        }
        if (own_track == 0) own_sample = own_key = 0;
    }
    int16_t volume = p.volume;
    double percent = 0;
    if (const pugi::xml_attribute d = n.attribute("dynamics"); d && decimal_number(d.value(), percent) && percent >= 0)
        volume = volume_of_dynamics_percent(percent);
    bool tie_start = false, tie_stop = false;
    for (const pugi::xml_node t : n.children("tie")) {
        const std::string type = t.attribute("type").value();
        tie_start |= type == "start";
        tie_stop |= type == "stop";
    }
    std::vector<NotationNote>& notes = p.voice.notes;
    // Ties join notes of one key (in an own file, of one track too).
    const int tie_key = key + 256 * own_track;
    const auto open = p.open_ties.find(tie_key);
    if (tie_stop && open != p.open_ties.end() &&
        std::fabs(notes[open->second].start + notes[open->second].length - start) < 1e-6) {
        NotationNote& first = notes[open->second];
        first.length = start + length - first.start;
        if (!tie_start) p.open_ties.erase(open);
        return;
    }
    notes.push_back({start, length, key, spelling, volume, uint8_t(own_track), uint8_t(own_sample), uint8_t(own_key)});
    if (tie_start)
        p.open_ties[tie_key] = notes.size() - 1;
    else if (open != p.open_ties.end())
        p.open_ties.erase(open);
}

void read_measure(ReadContext& c, PartState& p, const pugi::xml_node& m, long measure) {
    double pos = p.measure_start, chord_start = p.measure_start, end = p.measure_start;
    for (const pugi::xml_node e : m.children()) {
        if (!c.problem.empty()) return;
        const std::string name = e.name();
        double d = 0;
        if (name == "attributes") {
            read_attributes(c, p, e, measure);
        } else if (name == "note") {
            read_note(c, p, e, pos, chord_start, end, measure);
        } else if (name == "backup") {
            if (!duration_of(e, p, d)) return damaged(c, "Backup", p, measure);
            pos = std::max(p.measure_start, pos - d);
        } else if (name == "forward") {
            if (!duration_of(e, p, d)) return damaged(c, "Forward", p, measure);
            pos += d;
            end = std::max(end, pos);
        } else if (name == "direction") {
            read_direction(c, p, e, pos);
        } else if (name == "sound") {
            read_sound(c, p, e, pos);
        }
    }
    // A measure with nothing in it lasts what its time signature says.
    p.measure_start = end > p.measure_start + TIME_EPSILON ? end : p.measure_start + p.measure_length;
}

// An entity the file names but the reader does not define ("&lol9;", of a
// document type declaring entities within entities) stays in the text as
// written: it is taken out, with the blanks around it made one.
std::string without_entity_references(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            size_t j = i + 1;
            auto name_char = [&](size_t k) {
                const unsigned char ch = static_cast<unsigned char>(text[k]);
                return std::isalnum(ch) || ch == '_' || ch == ':' || ch == '.' || ch == '-' || ch == '#' || ch >= 0x80;
            };
            while (j < text.size() && name_char(j)) ++j;
            if (j > i + 1 && j < text.size() && text[j] == ';') {
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    std::string tidy;
    for (char ch : out) {
        const bool blank = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
        if (blank && (tidy.empty() || tidy.back() == ' ')) continue;
        tidy += blank ? ' ' : ch;
    }
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return tidy;
}

std::string part_name_of(const pugi::xml_node& score_part, const std::string& id) {
    for (const char* field : {"part-name", "part-abbreviation"}) {
        const std::string name = without_entity_references(score_part.child_value(field));
        if (!name.empty() && name != "MusicXML Part") return name;
    }
    return id;
}

// The part's instrument: its first named one, and the General MIDI program
// the file gives it (else the one its name suggests).
void instrument_of(const pugi::xml_node& score_part, NotationVoice& voice) {
    std::string name = score_part.child("score-instrument").child_value("instrument-name");
    name.erase(0, name.find_first_not_of(" \t\r\n"));
    name.erase(name.find_last_not_of(" \t\r\n") + 1);
    voice.instrument = name;
    for (const pugi::xml_node mi : score_part.children("midi-instrument")) {
        long program = 0;
        if (whole_number(mi.child_value("midi-program"), program) && program >= 1 && program <= GM_PROGRAMS) {
            voice.program = int(program - 1);
            return;
        }
    }
    voice.program = gm_program_of_name(name);
    if (voice.program < 0) voice.program = gm_program_of_name(voice.name);
}

std::string title_of(const pugi::xml_node& root) {
    std::string t = without_entity_references(root.child("work").child_value("work-title"));
    if (t.empty()) t = without_entity_references(root.child_value("movement-title"));
    return t;
}

// A file this program wrote says so, and how many rows it wrote a quarter.
void read_own_marks(const pugi::xml_node& root, OwnMarks& own) {
    constexpr int MOST_ROWS_PER_QUARTER = 64;
    const pugi::xml_node id = root.child("identification");
    if (std::string(id.child("encoding").child_value("software")).rfind(OWN_SOFTWARE, 0) != 0) return;
    for (const pugi::xml_node field : id.child("miscellaneous").children("miscellaneous-field")) {
        long v = 0;
        if (std::string(field.attribute("name").value()) == OWN_ROWS_PER_QUARTER_FIELD &&
            whole_number(field.child_value(), v) && v >= 1 && v <= MOST_ROWS_PER_QUARTER) {
            own.present = true;
            own.rows_per_quarter = int(v);
        }
    }
}

// An own file writes a row held by a pattern delay as one row with a
// tempo of its own, the module's divided by the row's repeats: that row
// gets its delay back.
void find_own_delays(const ReadContext& c, OwnMarks& own) {
    constexpr int MOST_REPEATS = 16;
    constexpr double CLOSE = 0.01;
    for (const auto& [at, bpm] : c.tempos) {
        const auto holds = c.own_speed_tempos.upper_bound(at + TIME_EPSILON);
        if (holds == c.own_speed_tempos.begin()) continue;
        const auto& [speed, tempo] = std::prev(holds)->second;
        const double module_bpm = beat_bpm(speed, tempo, own.rows_per_quarter);
        const double ratio = module_bpm / bpm;
        const long repeats = std::lround(ratio);
        if (repeats >= 2 && repeats <= MOST_REPEATS && std::fabs(ratio - double(repeats)) < CLOSE * double(repeats))
            own.delays.push_back({own_row(own, at), int(repeats)});
    }
    settle_own_delays(own);
}

// libzip is opened the first time an .mxl is read: linked in, it and the
// libcrypto it pulls in cost every run of the editor 1.5 MB of memory.
struct ZipCalls {
    decltype(&zip_error_init) error_init = nullptr;
    decltype(&zip_error_fini) error_fini = nullptr;
    decltype(&zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&zip_source_free) source_free = nullptr;
    decltype(&zip_open_from_source) open_from_source = nullptr;
    decltype(&zip_name_locate) name_locate = nullptr;
    decltype(&zip_fopen_index) fopen_index = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    decltype(&zip_discard) discard = nullptr;
};

template <typename F>
bool find_call(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// Null when the library or one of its calls is missing. Kept open for the
// rest of the run.
const ZipCalls* zip_calls() {
    static const ZipCalls* calls = [] () -> const ZipCalls* {
        void* library = dlopen(DAVADEZ_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static ZipCalls z;
        const bool all = find_call(library, "zip_error_init", z.error_init) &&
                         find_call(library, "zip_error_fini", z.error_fini) &&
                         find_call(library, "zip_source_buffer_create", z.source_buffer_create) &&
                         find_call(library, "zip_source_free", z.source_free) &&
                         find_call(library, "zip_open_from_source", z.open_from_source) &&
                         find_call(library, "zip_name_locate", z.name_locate) &&
                         find_call(library, "zip_fopen_index", z.fopen_index) &&
                         find_call(library, "zip_fread", z.fread) && find_call(library, "zip_fclose", z.fclose) &&
                         find_call(library, "zip_discard", z.discard);
        if (!all) {
            dlclose(library);
            return nullptr;
        }
        return &z;
    }();
    return calls;
}

// Reads a zip member whole, refusing one that grows past the limit.
bool read_member(const ZipCalls& zc, zip_t* za, zip_int64_t index, std::string& out) {
    zip_file_t* f = zc.fopen_index(za, zip_uint64_t(index), 0);
    if (!f) return false;
    out.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zc.fread(f, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        out.append(buffer, size_t(got));
        if (out.size() > NOTATION_FILE_MAX_BYTES) {
            ok = false;
            break;
        }
    }
    zc.fclose(f);
    return ok;
}

}  // namespace

NotationRead read_musicxml(const std::string& bytes, NotationScore& out) {
    out = NotationScore{};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) return failure("Damaged MusicXML At Byte " + std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    const std::string kind = root.name();
    const bool partwise = kind == "score-partwise";
    if (!partwise && kind != "score-timewise") return failure(NOT_MUSICXML_MESSAGE);

    ReadContext c{out, {}, {}, {}};
    out.title = title_of(root);
    read_own_marks(root, out.own);

    // Parts in the order of the part list; each with its measures in order.
    std::vector<std::string> order;
    std::map<std::string, PartState> parts;
    std::map<std::string, std::vector<pugi::xml_node>> measures;
    for (const pugi::xml_node sp : root.child("part-list").children("score-part")) {
        const std::string id = sp.attribute("id").value();
        if (parts.count(id)) continue;
        order.push_back(id);
        parts[id].voice.name = part_name_of(sp, id);
        for (const pugi::xml_node mi : sp.children("midi-instrument")) {
            long unpitched = 0;
            if (whole_number(mi.child_value("midi-unpitched"), unpitched) && unpitched >= 1 && unpitched <= 128)
                parts[id].drum_keys[mi.attribute("id").value()] = int(unpitched - 1);
        }
        instrument_of(sp, parts[id].voice);
    }
    auto part_for = [&](const std::string& id) -> PartState& {
        if (!parts.count(id)) {
            order.push_back(id);
            parts[id].voice.name = id;
        }
        return parts[id];
    };
    if (partwise) {
        for (const pugi::xml_node part : root.children("part")) {
            const std::string id = part.attribute("id").value();
            part_for(id);
            for (const pugi::xml_node m : part.children("measure")) measures[id].push_back(m);
        }
    } else {
        for (const pugi::xml_node m : root.children("measure"))
            for (const pugi::xml_node part : m.children("part")) {
                const std::string id = part.attribute("id").value();
                part_for(id);
                measures[id].push_back(part);
            }
    }
    if (measures.empty()) return failure(NOT_MUSICXML_MESSAGE);

    for (const std::string& id : order) {
        PartState& p = parts[id];
        long number = 0;
        for (const pugi::xml_node m : measures[id]) {
            ++number;
            read_measure(c, p, m, number);
            if (!c.problem.empty()) return failure(c.problem);
        }
        out.end = std::max(out.end, p.measure_start);
        // A part of drums only (a percussion staff): its keys name drum sounds.
        p.voice.drums = p.unpitched > 0 && p.pitched == 0 && !p.drum_keys.empty();
        std::stable_sort(p.voice.notes.begin(), p.voice.notes.end(),
                         [](const NotationNote& a, const NotationNote& b) { return a.start < b.start; });
        out.voices.push_back(std::move(p.voice));
    }
    for (const auto& [at, bpm] : c.tempos) out.tempos.push_back({at, bpm});
    for (const auto& [at, st] : c.own_speed_tempos) out.own.speed_tempos.push_back({at, st.first, st.second});
    if (out.own.present) find_own_delays(c, out.own);
    return {true, {}};
}

NotationRead read_mxl(const std::string& bytes, NotationScore& out) {
    out = NotationScore{};
    const ZipCalls* calls = zip_calls();
    if (!calls) return failure(NO_LIBZIP_MESSAGE);
    const ZipCalls& zc = *calls;
    zip_error_t error;
    zc.error_init(&error);
    zip_source_t* source = zc.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zc.error_fini(&error);
        return failure(DAMAGED_MXL_MESSAGE);
    }
    zip_t* za = zc.open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zc.error_fini(&error);
    if (!za) {
        zc.source_free(source);
        return failure(DAMAGED_MXL_MESSAGE);
    }
    NotationRead result = failure(NO_CONTAINER_MESSAGE);
    std::string text;
    const zip_int64_t container = zc.name_locate(za, CONTAINER_PATH, 0);
    if (container >= 0) {
        if (!read_member(zc, za, container, text)) {
            result = failure(DAMAGED_MXL_MESSAGE);
        } else {
            pugi::xml_document doc;
            std::string score_path;
            if (doc.load_buffer(text.data(), text.size()))
                for (const pugi::xml_node rf : doc.child("container").child("rootfiles").children("rootfile")) {
                    const std::string type = rf.attribute("media-type").value();
                    if (type.empty() || type == "application/vnd.recordare.musicxml+xml") {
                        score_path = rf.attribute("full-path").value();
                        break;
                    }
                }
            const zip_int64_t member = score_path.empty() ? -1 : zc.name_locate(za, score_path.c_str(), 0);
            if (member < 0)
                result = failure(NO_CONTAINER_MESSAGE);
            else if (!read_member(zc, za, member, text))
                result = failure(DAMAGED_MXL_MESSAGE);
            else
                result = read_musicxml(text, out);
        }
    }
    zc.discard(za);
    return result;
}
