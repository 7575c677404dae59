// Standard MIDI Files built byte by byte for the import tests and the
// import fuzz target's seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace midi_test {

inline std::string be(uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string vlq(uint32_t v) {
    std::string out(1, char(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
    return out;
}

// One track's events, each with its delta time before it.
struct TrackBytes {
    std::string events;
    TrackBytes& on(uint32_t delta, int channel, int key, int velocity) {
        events += vlq(delta) + char(0x90 | (channel - 1)) + char(key) + char(velocity);
        return *this;
    }
    TrackBytes& off(uint32_t delta, int channel, int key) {
        events += vlq(delta) + char(0x80 | (channel - 1)) + char(key) + char(64);
        return *this;
    }
    // Data bytes only: the status of the event before runs on.
    TrackBytes& running(uint32_t delta, int key, int velocity) {
        events += vlq(delta) + char(key) + char(velocity);
        return *this;
    }
    TrackBytes& program(uint32_t delta, int channel, int program) {
        events += vlq(delta) + char(0xC0 | (channel - 1)) + char(program);
        return *this;
    }
    TrackBytes& tempo(uint32_t delta, double bpm) {
        events += vlq(delta) + "\xFF\x51\x03" + be(uint32_t(60e6 / bpm + 0.5), 3);
        return *this;
    }
    TrackBytes& key(uint32_t delta, int fifths) {
        events += vlq(delta) + "\xFF\x59\x02" + char(int8_t(fifths)) + char(0);
        return *this;
    }
    // A sequencer-specific meta event with these data bytes.
    TrackBytes& sequencer(uint32_t delta, const std::string& data) {
        events += vlq(delta) + "\xFF\x7F" + vlq(uint32_t(data.size())) + data;
        return *this;
    }
    TrackBytes& name(const std::string& n) {
        events += vlq(0) + "\xFF\x03" + vlq(uint32_t(n.size())) + n;
        return *this;
    }
    std::string chunk() const {
        const std::string body = events + vlq(0) + "\xFF\x2F" + char(0);
        return "MTrk" + be(uint32_t(body.size()), 4) + body;
    }
};

inline std::string smf(int format, int division, const std::vector<TrackBytes>& tracks) {
    std::string out = "MThd" + be(6, 4) + be(uint32_t(format), 2) + be(uint32_t(tracks.size()), 2) +
                      be(uint32_t(division), 2);
    for (const TrackBytes& t : tracks) out += t.chunk();
    return out;
}

}  // namespace midi_test
