/*
 * Turns a ScoreReading into Standard MIDI File bytes. A prefix table maps each reading row to its
 * start tick, so a delayed row takes its repeats' worth of ticks. Each track's events are gathered
 * unsorted, then chunk orders them by tick and priority, writes the delta times and ends every
 * track at the same tick. score_to_midi reads the score first, and export_midi writes the bytes
 * through a pending file that is committed only after a complete write.
 */
#include "module/midi_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "module/score_reading.h"
#include "platform/file_transfer.h"

// ticks_per_row in reading_to_midi is an integer division, so a remainder would be lost on every
// row.
static_assert(MIDI_TICKS_PER_QUARTER % 8 == 0 && MIDI_TICKS_PER_QUARTER % 3 == 0, "a row is a whole number of ticks");

namespace {

constexpr uint8_t NOTE_OFF = 0x80, NOTE_ON = 0x90, PROGRAM_CHANGE = 0xC0, META = 0xFF;
constexpr uint8_t META_TRACK_NAME = 0x03, META_END_OF_TRACK = 0x2F, META_TEMPO = 0x51, META_TIME_SIGNATURE = 0x58;
constexpr double MICROSECONDS_PER_MINUTE = 60e6;

struct Event {
    long tick;
    int order;  // at one tick: offs, then meta and programs, then ons
    std::vector<uint8_t> bytes;
};

// Collects seven-bit groups lowest first, setting the continuation bit on all groups above the
// lowest, then writes them in reverse. For example, 200 collects {0x48, 0x81} and writes 81 48.
// Five bytes hold any 32-bit value.
void put_variable(std::string& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(v & 0x7F);
    while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n > 0) out += char(buf[--n]);
}

// Writes the lowest `bytes` bytes of v, most significant first.
void put_be(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}

// The length is a variable-length quantity, so longer text such as a title still forms a valid FF
// type len data event.
std::vector<uint8_t> meta(uint8_t type, const std::string& data) {
    std::vector<uint8_t> b{META, type};
    std::string len;
    put_variable(len, uint32_t(data.size()));
    b.insert(b.end(), len.begin(), len.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Names are raw module bytes: kept printable ASCII, the rest a space.
std::string plain(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw) out += (c >= 0x20 && c < 0x7F) ? char(c) : ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The sort works on a copy. Stable sorting keeps insertion order among equal tick and order, which
// puts a note's own mark ahead of its note-on, since both have order 2.
std::string chunk(const std::vector<Event>& unsorted, long end_tick) {
    std::vector<Event> events = unsorted;
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    long at = 0;
    for (const Event& e : events) {
        put_variable(body, uint32_t(e.tick - at));
        at = e.tick;
        body.append(e.bytes.begin(), e.bytes.end());
    }
    // Clamped to zero so an event placed after end_tick cannot produce a negative delta that wraps
    // to a huge unsigned value.
    put_variable(body, uint32_t(std::max(0L, end_tick - at)));
    body += char(META);
    body += char(META_END_OF_TRACK);
    body += char(0);
    std::string out = "MTrk";
    // The body is built first because the chunk header needs its length.
    put_be(out, uint32_t(body.size()), 4);
    return out + body;
}

constexpr uint32_t MAX_TEMPO_MICROSECONDS = 0xFFFFFF;

std::vector<uint8_t> own_mark(uint8_t type, std::initializer_list<uint8_t> data) {
    // The length is written as a single byte. This is a valid variable-length quantity only below
    // 128; the largest value used here is 3 + 1 + 3 = 7.
    std::vector<uint8_t> b{META, MIDI_META_SEQUENCER, uint8_t(std::size(OWN_MIDI_ID) + 1 + data.size())};
    b.insert(b.end(), std::begin(OWN_MIDI_ID), std::end(OWN_MIDI_ID));
    b.push_back(type);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

std::string reading_to_midi(const ScoreReading& r, const std::string& title, EffectMode effects) {
    const long ticks_per_row = MIDI_TICKS_PER_QUARTER / r.rows_per_quarter;
    std::vector<long> row_tick(r.rows.size() + 1, 0);
    // Prefix sums of row durations. For example, with rows_per_quarter 4 each row is 120 ticks,
    // and a row with 3 repeats spans 360.
    for (size_t k = 0; k < r.rows.size(); ++k) row_tick[k + 1] = row_tick[k] + long(r.rows[k].repeats) * ticks_per_row;
    // The clamp lets a row index one past the last row, such as the end of a note on the final
    // row, return the end tick.
    const auto tick_of = [&](int row) { return row_tick[size_t(std::clamp(row, 0, int(r.rows.size())))]; };
    const long end = tick_of(int(r.rows.size()));
    std::string out = "MThd";
    put_be(out, 6, 4);
    put_be(out, 1, 2);  // type 1
    put_be(out, TRACK_COUNT + 1, 2);
    put_be(out, MIDI_TICKS_PER_QUARTER, 2);

    std::vector<Event> tempo_track;
    tempo_track.push_back({0, 0, meta(META_TRACK_NAME, plain(title))});
    tempo_track.push_back({0, 0, own_mark(OWN_MIDI_ROWS, {uint8_t(r.rows_per_quarter)})});
    for (size_t k = 0; k < r.rows.size(); ++k)
        if (r.rows[k].repeats > 1)
            tempo_track.push_back(
                {tick_of(int(k)), 1, own_mark(OWN_MIDI_DELAY, {uint8_t(k >> 8), uint8_t(k & 0xFF), r.rows[k].repeats})});
    int last_rows = -1;
    const int k = ROWS_PER_QUARTER / r.rows_per_quarter;
    for (const ReadBar& b : r.bars) {
        // A time signature is written only where the bar length changes.
        if (b.rows == last_rows) continue;
        last_rows = b.rows;
        // Numerator, denominator as a power of two, clocks a click, 32nds a quarter.
        int beats = b.rows * k, power = 5;
        // Halves the count while it is even, stopping at a quarter denominator. For example, 32
        // with power 5 becomes 16/4, then 8/3, then 4/2, which is 4/4.
        while (power > 2 && beats % 2 == 0) {
            beats /= 2;
            --power;
        }
        tempo_track.push_back({tick_of(b.first), 1, {META, META_TIME_SIGNATURE, 4, uint8_t(beats), uint8_t(power), 24, 8}});
    }
    double bpm = 0;
    for (size_t k = 0; k < r.rows.size(); ++k) {
        const PlayedRow& row = r.rows[k];
        const double b = beat_bpm(row.speed, row.tempo, r.rows_per_quarter);
        // A tempo event is also written where speed or tempo change with an unchanged bpm, so
        // every F mark sits beside a tempo event.
        const bool commands = k == 0 || row.speed != r.rows[k - 1].speed || row.tempo != r.rows[k - 1].tempo;
        if (std::fabs(b - bpm) < 1e-9 && !commands) continue;
        bpm = b;
        // The tempo data is three bytes, which caps it at 0xFFFFFF microseconds.
        const uint32_t us = uint32_t(std::min<double>(std::lround(MICROSECONDS_PER_MINUTE / b), MAX_TEMPO_MICROSECONDS));
        tempo_track.push_back({tick_of(int(k)), 1, {META, META_TEMPO, 3, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
        if (commands) tempo_track.push_back({tick_of(int(k)), 1, own_mark(OWN_MIDI_SPEED_TEMPO, {row.speed, row.tempo})});
    }
    out += chunk(tempo_track, end);

    for (int t = 1; t <= TRACK_COUNT; ++t) {
        std::vector<Event> events;
        events.push_back({0, 0, meta(META_TRACK_NAME, "Track " + std::to_string(t))});
        const uint8_t channel = uint8_t(t - 1);
        // -1 forces a program change before the first pitched note. Drum notes never change the
        // program.
        int program = -1;
        for (const ReadNote& n : r.notes[size_t(t)]) {
            const uint8_t ch = n.drum ? MIDI_DRUM_CHANNEL : channel;
            if (!n.drum && r.samples[n.sample].program != program) {
                program = r.samples[n.sample].program;
                events.push_back({tick_of(n.start), 1, {uint8_t(PROGRAM_CHANGE | ch), uint8_t(program)}});
            }
            const uint8_t velocity = velocity_for_volume(n.volume);
            std::vector<int> keys{n.midi};
            // The score for a player writes an arpeggio's base note; study writes the chord.
            const bool chord = !n.drum && effects == EffectMode::study;
            // The high and low nibbles are semitone offsets. For example, 0x37 on key 60 gives
            // keys 60, 63 and 67.
            if (chord && (n.arpeggio >> 4)) keys.push_back(n.midi + (n.arpeggio >> 4));
            if (chord && (n.arpeggio & 0x0F)) keys.push_back(n.midi + (n.arpeggio & 0x0F));
            for (size_t i = 0; i < keys.size(); ++i) {
                // Keys above the MIDI range are held at 127.
                const uint8_t key = uint8_t(std::min(keys[i], 127));
                // The source of a heard note; an arpeggio's added tones have none.
                if (i == 0)
                    events.push_back({tick_of(n.start), 2,
                                      own_mark(OWN_MIDI_NOTE, {n.track, n.sample, uint8_t(pitched_key(n.period))})});
                events.push_back({tick_of(n.start), 2, {uint8_t(NOTE_ON | ch), key, velocity}});
                // Offs use order 0, so a note that ends where another starts on the same key is
                // switched off before the new note-on.
                events.push_back({tick_of(n.start + n.rows), 0, {uint8_t(NOTE_OFF | ch), key, 0}});
            }
        }
        out += chunk(events, end);
    }
    return out;
}

std::string score_to_midi(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                          const DrumMarks& drums, EffectMode effects) {
    ScoreReading reading;
    // An empty string means the read failed, and export_midi treats empty as failure.
    if (!read_score(store, song, brightness, reading, drums)) return {};
    return reading_to_midi(reading, song.song_name, effects);
}

bool export_midi(const std::string& path, ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                 const DrumMarks& drums, EffectMode effects) {
    const std::string bytes = score_to_midi(store, song, brightness, drums, effects);
    if (bytes.empty()) return false;
    PendingFile out;
    if (!pending_open_beside(out, path)) return false;
    // A short write discards the temporary file, leaving any earlier file at `path` untouched.
    if (!write_exactly(out.file, bytes.data(), bytes.size())) {
        pending_discard(out);
        return false;
    }
    return pending_commit(out);
}
