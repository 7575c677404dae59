// The small tables between notation and a module: dynamics and velocities
// to sample volumes, tempo marks to speed and tempo commands, note values
// to quarters, and General MIDI drum keys to the drum sounds that share a
// sample.
#pragma once
#include <cstdint>
#include <string>

constexpr int MOD_MAX_VOLUME = 64;

// Volume 0..64 of a dynamics mark ("pp", "mf", "sfz"); -1 for a mark that
// is no level.
int volume_of_dynamic(const std::string& mark);
// MusicXML's <sound dynamics>: a percentage of velocity 90.
int16_t volume_of_dynamics_percent(double percent);
// A MIDI velocity 1..127 against the loudest velocity of the file, which
// plays at full volume.
int16_t volume_of_velocity(int velocity, int loudest);

// Quarters of a beat unit ("quarter", "eighth", ...), dotted or not; 0 for
// a name that is none.
double beat_unit_quarters(const std::string& unit, bool dotted);

// Rows are 32nds: a quarter lasts 8 rows of `speed` ticks each, a tick
// 2.5 / tempo seconds, so quarters a minute = 3 * tempo / speed.
struct SpeedTempo {
    int speed;  // ticks a row, 1..31
    int tempo;  // 32..255
};
constexpr int DEFAULT_SPEED = 6, DEFAULT_TEMPO = 125;
SpeedTempo speed_tempo_for_bpm(double bpm);
double bpm_of(SpeedTempo st);

// The drum sounds MIDI channel 10 is mapped through.
enum class DrumSound : uint8_t { bass, snare, hihat, tom, cymbal, other };
constexpr int DRUM_SOUNDS = 6;
DrumSound drum_sound_of_key(int key);
const char* drum_sound_name(DrumSound d);
