// The reference for the score exports: what libopenmpt plays of a module,
// and readers of what the exports wrote (MusicXML through pugixml, MIDI
// through its chunk layout), all brought to one form: notes with the row
// of the song walk they start on, the time they start and their MIDI key.
#pragma once
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace score_reference {

// One row as libopenmpt plays it.
struct HeardRow {
    int order, pattern, row;
    double seconds;  // when it starts
};

// A note onset: track 1..4, row of the walk, time, MIDI key (-1 for a
// drum: its sound is the exporter's choice, its time is not).
struct Onset {
    int track;
    int row;
    double seconds;
    int key;
};

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Rows in the order libopenmpt plays sub-song 0, found by rendering it a
// millisecond at a time and noting where its position moves on.
inline std::vector<HeardRow> heard_rows(const std::string& module_bytes, double& total_seconds) {
    constexpr int RATE = 8000, FRAMES = 8;  // 1 ms steps
    openmpt::module mod(module_bytes.data(), module_bytes.size());
    mod.select_subsong(0);
    mod.set_repeat_count(0);
    std::vector<HeardRow> out;
    std::vector<int16_t> buffer(FRAMES);
    int order = -1, row = -1;
    double at = 0;
    for (;;) {
        const int o = mod.get_current_order(), r = mod.get_current_row();
        if (o != order || r != row) {
            out.push_back({o, mod.get_current_pattern(), r, at});
            order = o;
            row = r;
        }
        const size_t got = mod.read(RATE, FRAMES, buffer.data());
        if (got == 0) break;
        at += double(got) / RATE;
    }
    total_seconds = mod.get_duration_seconds();
    // Once the song is over the position goes back to where it began.
    while (!out.empty() && out.back().seconds >= total_seconds - 0.001) out.pop_back();
    return out;
}

// MOD sample headers straight from the file: volume and whether it has
// bytes at all (libopenmpt does not tell the default volume).
struct ModSample {
    int volume = 0;
    uint32_t length = 0;
};
inline std::vector<ModSample> mod_samples(const std::string& bytes) {
    std::vector<ModSample> out(32);
    for (int s = 1; s <= 31; ++s) {
        const size_t h = 20 + size_t(s - 1) * 30;
        const auto b = [&](size_t i) { return uint8_t(bytes[h + i]); };
        out[size_t(s)].length = uint32_t((b(22) << 8) | b(23)) * 2;
        out[size_t(s)].volume = std::min<int>(b(25), 64);
    }
    return out;
}

// The onsets libopenmpt hears: every note on a played row whose sample
// has bytes and whose volume is not 0 there, except a note cut on its own
// row (C00, EC0). `drum_samples` lists the samples the exporter writes as
// drums (their pitch is not compared).
inline std::vector<Onset> heard_onsets(const std::string& module_bytes, const std::vector<HeardRow>& rows,
                                       const std::vector<bool>& drum_samples, int note_to_midi) {
    openmpt::module mod(module_bytes.data(), module_bytes.size());
    const std::vector<ModSample> samples = mod_samples(module_bytes);
    std::vector<Onset> out;
    int sample[5] = {}, volume[5] = {};
    int previous_order = -1, previous_row = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        const HeardRow& r = rows[k];
        if (r.order == previous_order && r.row == previous_row) continue;  // a delayed row shows once
        previous_order = r.order;
        previous_row = r.row;
        for (int c = 0; c < 4; ++c) {
            using M = openmpt::module;
            const int note = mod.get_pattern_row_channel_command(r.pattern, r.row, c, M::command_note);
            const int ins = mod.get_pattern_row_channel_command(r.pattern, r.row, c, M::command_instrument);
            const std::string effect = mod.format_pattern_row_channel_command(r.pattern, r.row, c, M::command_effect);
            const int param = mod.get_pattern_row_channel_command(r.pattern, r.row, c, M::command_parameter);
            const std::string volcmd =
                mod.format_pattern_row_channel_command(r.pattern, r.row, c, M::command_volumeffect);
            const int vol = mod.get_pattern_row_channel_command(r.pattern, r.row, c, M::command_volume);
            if (ins >= 1 && ins <= 31) {
                sample[c + 1] = ins;
                volume[c + 1] = samples[size_t(ins)].volume;
            }
            if (effect == "C") volume[c + 1] = std::min(param, 64);
            if (volcmd == "v") volume[c + 1] = std::min(vol, 64);
            const bool cut_here = (effect == "E" && param == 0xC0);
            if (note < 1 || note > 120 || sample[c + 1] == 0) continue;
            if (samples[size_t(sample[c + 1])].length < 4 || volume[c + 1] == 0 || cut_here) continue;
            const bool drum = drum_samples[size_t(sample[c + 1])];
            out.push_back({c + 1, int(k), r.seconds, drum ? -1 : note + note_to_midi});
        }
    }
    return out;
}

// The row of `times` (ascending) that starts within `tolerance` of
// `seconds`, or -1.
inline int row_at(const std::vector<double>& times, double seconds, double tolerance) {
    const auto it = std::lower_bound(times.begin(), times.end(), seconds - tolerance);
    if (it == times.end() || *it > seconds + tolerance) return -1;
    return int(it - times.begin());
}

// (track, walk row) of every note cut libopenmpt meets: C00 or ECx.
inline std::set<std::pair<int, int>> cut_rows(const std::string& module_bytes, const std::vector<HeardRow>& rows) {
    openmpt::module mod(module_bytes.data(), module_bytes.size());
    std::set<std::pair<int, int>> out;
    int n = -1, po = -1, pr = -1;
    for (const HeardRow& r : rows) {
        if (r.order != po || r.row != pr) ++n;
        po = r.order;
        pr = r.row;
        for (int c = 0; c < 4; ++c) {
            using M = openmpt::module;
            const std::string effect = mod.format_pattern_row_channel_command(r.pattern, r.row, c, M::command_effect);
            const int param = mod.get_pattern_row_channel_command(r.pattern, r.row, c, M::command_parameter);
            if ((effect == "C" && param == 0) || (effect == "E" && (param >> 4) == 0xC)) out.insert({c + 1, n});
        }
    }
    return out;
}

// The walk's row number of each heard row (a delayed row counts once).
inline std::vector<int> walk_rows(const std::vector<HeardRow>& rows) {
    std::vector<int> out(rows.size());
    int n = -1, po = -1, pr = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].order != po || rows[k].row != pr) ++n;
        po = rows[k].order;
        pr = rows[k].row;
        out[k] = n;
    }
    return out;
}

// --- MusicXML ---------------------------------------------------------------

constexpr int STEP_SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G

// A tempo map: from `at` (in rows) on, a quarter (`rows_per_quarter` rows) at `bpm`.
using TempoMap = std::vector<std::pair<int, double>>;

inline double seconds_at(const TempoMap& map, int row, int rows_per_quarter) {
    double s = 0, bpm = 120;
    int at = 0;
    for (const auto& [r, b] : map) {
        if (r > row) break;
        s += (r - at) * 60.0 / (bpm * rows_per_quarter);
        at = r;
        bpm = b;
    }
    return s + (row - at) * 60.0 / (bpm * rows_per_quarter);
}

// Rows are the exporting program's: the file's own rows a quarter (8, a
// 32nd a row, in a file without the mark). A note's track is the one its
// source mark names, else the one its part's name ("Track N") names.
struct XmlScore {
    int rows_per_quarter = 8;
    std::vector<Onset> onsets;  // row: from the start; seconds by the tempo marks
    int rows = 0;               // the whole length in rows
    double seconds = 0;
    size_t bars = 0;
    size_t words = 0, max_words_in_a_bar = 0;
    std::map<std::string, std::string> part_names;  // id -> name
    std::map<std::string, bool> percussion;         // id -> on a percussion clef
    std::map<std::string, size_t> notes_of_value;   // written <type> of notes -> count
};

// Part "Track N" or "Track N drums" → N.
inline int track_of_part(const std::string& name) { return std::atoi(name.c_str() + std::string("Track ").size()); }

inline int xml_key(const pugi::xml_node& p) {
    return STEP_SEMITONE[p.child_value("step")[0] - 'A'] + std::atoi(p.child_value("alter")) +
           12 * (std::atoi(p.child_value("octave")) + 1);
}

inline XmlScore read_musicxml(const std::string& path) {
    XmlScore out;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        ADD_FAILURE() << "unreadable MusicXML " << path;
        return out;
    }
    const pugi::xml_node score = doc.child("score-partwise");
    const pugi::xml_node own = score.child("identification").child("miscellaneous").find_child_by_attribute(
        "miscellaneous-field", "name", "davadez-rows-per-quarter");
    if (own) out.rows_per_quarter = std::atoi(own.child_value());
    const int rpq = out.rows_per_quarter;
    for (pugi::xml_node sp : score.child("part-list").children("score-part"))
        out.part_names[sp.attribute("id").value()] = sp.child_value("part-name");
    TempoMap tempo;
    bool first_part = true;
    for (pugi::xml_node part : score.children("part")) {
        const std::string id = part.attribute("id").value();
        const int track = track_of_part(out.part_names[id]);
        int divisions = 8, t = 0, last_start = 0;
        for (pugi::xml_node m : part.children("measure")) {
            size_t words = 0;
            for (pugi::xml_node e : m.children()) {
                const std::string name = e.name();
                if (name == "attributes") {
                    if (e.child("divisions")) divisions = std::atoi(e.child_value("divisions"));
                    for (pugi::xml_node c : e.children("clef"))
                        if (std::string(c.child_value("sign")) == "percussion") out.percussion[id] = true;
                } else if (name == "direction" || name == "sound") {
                    words += e.select_nodes(".//words").size();
                    const pugi::xml_node s = name == "sound" ? e : e.child("sound");
                    if (first_part && s && s.attribute("tempo"))
                        tempo.push_back({t * rpq / divisions, s.attribute("tempo").as_double()});
                } else if (name == "backup") {
                    t -= std::atoi(e.child_value("duration"));
                } else if (name == "forward") {
                    t += std::atoi(e.child_value("duration"));
                } else if (name == "note") {
                    const int d = std::atoi(e.child_value("duration"));
                    const int start = e.child("chord") ? last_start : t;
                    if (!e.child("chord")) t += d;
                    last_start = start;
                    if (e.child("rest")) continue;
                    ++out.notes_of_value[e.child_value("type")];
                    if (e.find_child_by_attribute("tie", "type", "stop")) continue;
                    const int key = e.child("pitch") ? xml_key(e.child("pitch")) : -1;
                    const pugi::xml_node source =
                        e.child("play").find_child_by_attribute("other-play", "type", "davadez-source");
                    const int from = source ? std::atoi(source.child_value()) : track;
                    out.onsets.push_back({from, start * rpq / divisions, 0, key});
                }
            }
            out.max_words_in_a_bar = std::max(out.max_words_in_a_bar, words);
            out.words += words;
            if (first_part) ++out.bars;
        }
        if (first_part) out.rows = t * rpq / divisions;
        first_part = false;
    }
    std::stable_sort(tempo.begin(), tempo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (Onset& o : out.onsets) o.seconds = seconds_at(tempo, o.row, rpq);
    out.seconds = seconds_at(tempo, out.rows, rpq);
    return out;
}

// --- MIDI -------------------------------------------------------------------

// Events in file order: sequencer meta events (kind 0x7F, data as written),
// tempo events (0x51) and note-ons (0x90, data: channel, key, velocity).
struct MidiEvent {
    int track;  // the file's track, 0 the first
    long tick;
    uint8_t kind;
    std::string data;
};

struct MidiFile {
    int format = -1, tracks = 0, division = 0;
    std::vector<MidiEvent> events;
    std::vector<Onset> onsets;  // track: the file's track (1..4 after the tempo track); row: -1 (unknown)
    double seconds = 0;         // the last event, by the tempo map
    bool well_formed = false;
};

inline uint32_t midi_variable(const std::string& b, size_t& p) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < b.size(); ++i) {
        const uint8_t c = uint8_t(b[p++]);
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) break;
    }
    return v;
}

inline MidiFile read_midi(const std::string& path) {
    MidiFile out;
    const std::string b = file_bytes(path);
    auto be = [&](size_t p, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(b[p + size_t(i)]);
        return v;
    };
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || be(4, 4) != 6) return out;
    out.format = int(be(8, 2));
    out.tracks = int(be(10, 2));
    out.division = int(be(12, 2));
    std::vector<std::pair<long, uint32_t>> tempo;  // tick, microseconds a quarter
    struct Raw {
        int track;
        long tick;
        int key;
        int channel;
    };
    std::vector<Raw> ons;
    long last_tick = 0;
    size_t p = 14;
    for (int t = 0; t < out.tracks; ++t) {
        if (p + 8 > b.size() || b.compare(p, 4, "MTrk") != 0) return out;
        const size_t end = p + 8 + be(p + 4, 4);
        if (end > b.size()) return out;
        p += 8;
        long tick = 0;
        uint8_t status = 0;
        bool ended = false;
        while (p < end) {
            tick += long(midi_variable(b, p));
            uint8_t c = uint8_t(b[p]);
            if (c == 0xFF) {
                const uint8_t type = uint8_t(b[p + 1]);
                p += 2;
                const uint32_t len = midi_variable(b, p);
                if (type == 0x51 && len == 3) tempo.push_back({tick, be(p, 3)});
                if (type == 0x51 || type == 0x7F) out.events.push_back({t, tick, type, b.substr(p, len)});
                if (type == 0x2F) ended = true;
                p += len;
                continue;
            }
            if (c & 0x80) {
                status = c;
                ++p;
            }
            const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if ((status & 0xF0) == 0x90 && uint8_t(b[p + 1]) > 0) {
                ons.push_back({t, tick, uint8_t(b[p]), status & 0x0F});
                out.events.push_back({t, tick, 0x90, std::string(1, char(status & 0x0F)) + b.substr(p, 2)});
            }
            p += size_t(data);
        }
        if (!ended || p != end) return out;
        last_tick = std::max(last_tick, tick);
    }
    std::stable_sort(tempo.begin(), tempo.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    auto seconds_of = [&](long tick) {
        double s = 0;
        long at = 0;
        uint32_t us = 500000;
        for (const auto& [k, u] : tempo) {
            if (k > tick) break;
            s += double(k - at) * us / out.division / 1e6;
            at = k;
            us = u;
        }
        return s + double(tick - at) * us / out.division / 1e6;
    };
    for (const Raw& r : ons) out.onsets.push_back({r.track, -1, seconds_of(r.tick), r.channel == 9 ? -1 : r.key});
    out.seconds = seconds_of(last_tick);
    out.well_formed = true;
    return out;
}

}  // namespace score_reference
