// Standard MIDI Files in: type 0 and 1, ticks per quarter. Every chunk
// length is checked against the bytes that are there before anything in
// the chunk is read; notes pair by channel and key, first on first off.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "module/midi_export.h"
#include "module/notation_read.h"
#include "module/notation_tables.h"
#include "module/song.h"
#include "score/score_model.h"

namespace {

constexpr const char* DAMAGED_MIDI_MESSAGE = "Damaged MIDI File";
constexpr const char* MIDI_TYPE_MESSAGE = "Only MIDI File Types 0 And 1 Can Be Imported";
constexpr const char* MIDI_TIMING_MESSAGE = "MIDI Files Timed In SMPTE Frames Cannot Be Imported";
constexpr int HEADER_BYTES = 6;
constexpr int DRUM_CHANNEL = 10;
constexpr int CHANNELS = 16;
constexpr uint8_t META = 0xFF, SYSEX = 0xF0, SYSEX_CONTINUED = 0xF7;
constexpr uint8_t META_TRACK_NAME = 0x03, META_END = 0x2F, META_TEMPO = 0x51, META_KEY = 0x59;
// The marks of a file this program wrote are in midi_export.h.
constexpr int OWN_MOST_ROWS_PER_QUARTER = 64, OWN_MOST_REPEATS = 16, OWN_MOST_KEY = 143;
constexpr double MICROSECONDS_A_MINUTE = 60e6;
constexpr int MAX_VELOCITY = 127;

NotationRead failure(const std::string& m) { return {false, m}; }

struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    size_t left() const { return size_t(end - p); }
    uint8_t byte() {
        if (p >= end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
    uint32_t be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | byte();
        return v;
    }
    // A variable-length quantity: at most four bytes.
    uint32_t vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    void skip(uint32_t n) {
        if (n > left()) {
            ok = false;
            p = end;
        } else {
            p += n;
        }
    }
};

// Where a note comes from in an own file: track 1..4 (0: not said), sample, key.
struct OwnNote {
    uint8_t track = 0, sample = 0, key = 0;
};

struct OpenNote {
    uint64_t start;
    int velocity;
    OwnNote own;
};

// The marks of an own file, as read; they count only when the first
// track says the rows a quarter.
struct OwnMidiMarks {
    int rows_per_quarter = 0;
    std::vector<OwnMarks::Delay> delays;
    struct SpeedTempo {
        uint64_t tick;
        int speed, tempo;
    };
    std::vector<SpeedTempo> speed_tempos;
};

struct TrackVoices {
    std::string name;
    std::vector<NotationNote> notes[CHANNELS];
    std::vector<int> velocity[CHANNELS];  // beside notes, until the loudest is known
    int program[CHANNELS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // the first change
};

struct TempoEvent {
    uint64_t tick;
    uint32_t microseconds;  // a quarter
};

// A sequencer-specific event's data: an own file's mark, or nothing.
void read_own_mark(const uint8_t* data, uint32_t len, uint64_t tick, bool first_track, OwnMidiMarks& marks,
                   OwnNote& next_note) {
    constexpr uint32_t ID = sizeof OWN_MIDI_ID;
    if (len <= ID || std::memcmp(data, OWN_MIDI_ID, ID) != 0) return;
    const uint8_t kind = data[ID];
    const uint8_t* d = data + ID + 1;
    const uint32_t size = len - ID - 1;
    if (kind == OWN_MIDI_NOTE && size == 3) {
        if (d[0] >= 1 && d[0] <= TRACK_COUNT && d[1] >= 1 && d[1] <= SAMPLE_COUNT && d[2] <= OWN_MOST_KEY)
            next_note = {d[0], d[1], d[2]};
        return;
    }
    if (!first_track) return;
    if (kind == OWN_MIDI_ROWS && size == 1 && tick == 0 && d[0] >= 1 && d[0] <= OWN_MOST_ROWS_PER_QUARTER)
        marks.rows_per_quarter = d[0];
    else if (kind == OWN_MIDI_DELAY && size == 3 && d[2] >= 2 && d[2] <= OWN_MOST_REPEATS)
        marks.delays.push_back({d[0] << 8 | d[1], d[2]});
    else if (kind == OWN_MIDI_SPEED_TEMPO && size == 2 && d[0] >= 1 && d[0] <= 31 && d[1] >= 32)
        marks.speed_tempos.push_back({tick, d[0], d[1]});
}

// One MTrk chunk's events. False for damage inside it.
bool read_track(Cursor c, double division, TrackVoices& out, std::vector<TempoEvent>& tempos, NotationScore& score,
                bool first_track, OwnMidiMarks& marks) {
    uint64_t tick = 0;
    uint8_t status = 0;
    std::map<int, std::deque<OpenNote>> open[CHANNELS];  // key -> notes sounding, oldest first
    OwnNote next_note;  // an own file's mark for the note-on that follows it
    // The last note-on that had a mark: note-ons without one right after
    // it, at its tick on its channel, are its arpeggio's tones.
    struct {
        OwnNote own;
        uint64_t tick = 0;
        int channel = -1, key = 0;
    } chord_base;
    auto close = [&](int ch, int key, uint64_t at) {
        auto it = open[ch].find(key);
        if (it == open[ch].end() || it->second.empty()) return;  // an off with no on
        const OpenNote n = it->second.front();
        it->second.pop_front();
        out.notes[ch].push_back({double(n.start) / division, double(at - n.start) / division, key, 0, -1, n.own.track,
                                 n.own.sample, n.own.key});
        out.velocity[ch].push_back(n.velocity);
    };
    bool ended = false;
    while (c.ok && c.left() > 0 && !ended) {
        tick += c.vlq();
        uint8_t b = c.byte();
        if (!c.ok) break;
        if (b == META) {
            const uint8_t type = c.byte();
            const uint32_t len = c.vlq();
            if (!c.ok || len > c.left()) return false;
            const uint8_t* data = c.p;
            c.skip(len);
            if (type == META_END) ended = true;
            if (type == META_TRACK_NAME && out.name.empty()) out.name.assign(reinterpret_cast<const char*>(data), len);
            if (type == META_TEMPO && len == 3) {
                const uint32_t us = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                if (us > 0) tempos.push_back({tick, us});
            }
            if (type == MIDI_META_SEQUENCER) read_own_mark(data, len, tick, first_track, marks, next_note);
            if (type == META_KEY && len == 2 && !score.has_key) {
                const int sf = int8_t(data[0]);
                if (sf >= -7 && sf <= 7) {
                    score.has_key = true;
                    score.key_fifths = sf;
                }
            }
            continue;
        }
        if (b == SYSEX || b == SYSEX_CONTINUED) {
            const uint32_t len = c.vlq();
            if (!c.ok || len > c.left()) return false;
            c.skip(len);
            status = 0;  // running status ends at a system message
            continue;
        }
        if (b & 0x80) {
            status = b;
            if (b >= 0xF0) return false;  // no other system message belongs in a file
            b = c.byte();
        } else if (status == 0) {
            return false;  // data with no status to run on
        }
        const int kind = status >> 4, ch = status & 0x0F;
        const uint8_t d1 = b & 0x7F;
        const bool two = kind != 0xC && kind != 0xD;
        const uint8_t d2 = two ? (c.byte() & 0x7F) : 0;
        if (!c.ok) return false;
        if (kind == 0xC && out.program[ch] < 0) {
            out.program[ch] = d1;
        } else if (kind == 0x9 && d2 > 0) {
            OwnNote own = next_note;
            if (own.track != 0) {
                chord_base = {own, tick, ch, d1};
            } else if (chord_base.own.track != 0 && chord_base.tick == tick && chord_base.channel == ch) {
                const int key = chord_base.own.key + d1 - chord_base.key;
                if (key >= 0 && key <= OWN_MOST_KEY) own = {chord_base.own.track, chord_base.own.sample, uint8_t(key)};
            } else {
                chord_base = {};
            }
            open[ch][d1].push_back({tick, d2, own});
            next_note = {};
        } else if (kind == 0x8 || kind == 0x9) {
            close(ch, d1, tick);
        }
    }
    if (!c.ok) return false;
    // Notes still sounding when the track ends last until its end.
    for (int ch = 0; ch < CHANNELS; ++ch)
        for (auto& [key, notes] : open[ch])
            while (!notes.empty()) close(ch, key, tick);
    score.end = std::max(score.end, double(tick) / division);
    return true;
}

}  // namespace

NotationRead read_midi(const std::string& bytes, NotationScore& out) {
    out = NotationScore{};
    Cursor c{reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
    if (c.left() < 8 || bytes.compare(0, 4, "MThd") != 0) return failure(NOTATION_UNKNOWN_MESSAGE);
    c.skip(4);
    const uint32_t header_length = c.be(4);
    if (header_length < HEADER_BYTES || header_length > c.left()) return failure(DAMAGED_MIDI_MESSAGE);
    const uint32_t format = c.be(2), tracks = c.be(2), division = c.be(2);
    c.skip(header_length - HEADER_BYTES);
    if (format > 1) return failure(MIDI_TYPE_MESSAGE);
    if (division & 0x8000) return failure(MIDI_TIMING_MESSAGE);
    if (division == 0) return failure(DAMAGED_MIDI_MESSAGE);

    std::vector<TrackVoices> voices;
    std::vector<TempoEvent> tempos;
    OwnMidiMarks marks;
    uint32_t found = 0;
    while (c.left() > 0 && found < tracks) {
        if (c.left() < 8) return failure(DAMAGED_MIDI_MESSAGE);
        const std::string id(reinterpret_cast<const char*>(c.p), 4);
        c.skip(4);
        const uint32_t length = c.be(4);
        if (length > c.left()) return failure(DAMAGED_MIDI_MESSAGE);
        Cursor chunk{c.p, c.p + length};
        c.skip(length);
        if (id != "MTrk") continue;  // chunks of other kinds are skipped, as the format asks
        ++found;
        TrackVoices v;
        if (!read_track(chunk, double(division), v, tempos, out, found == 1, marks))
            return failure(DAMAGED_MIDI_MESSAGE);
        voices.push_back(std::move(v));
    }
    if (found < tracks) return failure(DAMAGED_MIDI_MESSAGE);
    OwnMarks& own = out.own;
    own.present = marks.rows_per_quarter > 0;
    own.delays_take_time = true;
    if (own.present) {
        own.rows_per_quarter = marks.rows_per_quarter;
        own.delays = marks.delays;
        settle_own_delays(own);
        // The export names the first track after the module.
        if (!voices.empty()) out.title = voices.front().name;
        std::stable_sort(marks.speed_tempos.begin(), marks.speed_tempos.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
        for (const auto& m : marks.speed_tempos) {
            // Of two marks at one tick the later holds.
            if (!own.speed_tempos.empty() && own.speed_tempos.back().start == double(m.tick) / division)
                own.speed_tempos.pop_back();
            own.speed_tempos.push_back({double(m.tick) / division, m.speed, m.tempo});
        }
    }

    // A channel's program may be set in another track (a type 1 file's
    // first): the first change anywhere; with none, the GM default, piano.
    int channel_program[CHANNELS];
    for (int ch = 0; ch < CHANNELS; ++ch) {
        channel_program[ch] = 0;
        for (auto it = voices.rbegin(); it != voices.rend(); ++it)
            if (it->program[ch] >= 0) channel_program[ch] = it->program[ch];
    }
    int loudest = 0;
    for (const TrackVoices& v : voices)
        for (int ch = 0; ch < CHANNELS; ++ch)
            for (int vel : v.velocity[ch]) loudest = std::max(loudest, vel);
    for (size_t t = 0; t < voices.size(); ++t) {
        TrackVoices& v = voices[t];
        int channels_used = 0;
        for (int ch = 0; ch < CHANNELS; ++ch) channels_used += !v.notes[ch].empty();
        for (int ch = 0; ch < CHANNELS; ++ch) {
            if (v.notes[ch].empty()) continue;
            NotationVoice voice;
            voice.channel = ch + 1;
            voice.drums = voice.channel == DRUM_CHANNEL;
            voice.program = v.program[ch] >= 0 ? v.program[ch] : channel_program[ch];
            std::string name = v.name.empty() ? "Track " + std::to_string(t + 1) : v.name;
            if (channels_used > 1 || v.name.empty()) name += " Ch " + std::to_string(ch + 1);
            voice.name = name;
            for (size_t i = 0; i < v.notes[ch].size(); ++i) {
                NotationNote n = v.notes[ch][i];
                // An own file's velocities are the volumes themselves, not against its loudest.
                n.volume = volume_of_velocity(v.velocity[ch][i], own.present ? MAX_VELOCITY : loudest);
                if (!own.present) n.own_track = n.own_sample = n.own_key = 0;
                voice.notes.push_back(n);
            }
            std::stable_sort(voice.notes.begin(), voice.notes.end(),
                             [](const NotationNote& a, const NotationNote& b) { return a.start < b.start; });
            out.voices.push_back(std::move(voice));
        }
    }
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
    for (const TempoEvent& e : tempos)
        out.tempos.push_back({double(e.tick) / division, MICROSECONDS_A_MINUTE / e.microseconds});
    return {true, {}};
}
