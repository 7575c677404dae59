/*
 * Converts between notation and module values. Dynamics marks, MusicXML sound-dynamics percentages
 * and MIDI velocities become volumes on 0..64, and beat-unit names become lengths in quarters. A
 * metronome mark becomes a speed and tempo pair, and bpm_of turns such a pair back into quarters a
 * minute. General MIDI drum keys are grouped into shared drum sounds with display names. Every
 * function is a lookup or a formula over file-local tables and constants, and none of them keeps
 * state.
 */
#include "module/notation_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// One row of the mark table. The lookup is an exact, case-sensitive string match, so "FF" or " f"
// are not found.
struct DynamicLevel {
    const char* mark;
    int volume;
};

// Even steps of 8 from ppp to fff; the accents count as forte.
constexpr DynamicLevel DYNAMIC_LEVELS[] = {
    {"pppppp", 4}, {"ppppp", 6}, {"pppp", 8}, {"ppp", 16}, {"pp", 24}, {"p", 32}, {"mp", 40}, {"mf", 48},
    {"f", 56},     {"ff", 60},   {"fff", 64}, {"ffff", 64}, {"fffff", 64}, {"ffffff", 64},
    {"sf", 56},    {"sfz", 56},  {"sffz", 64}, {"fz", 56},  {"rf", 56},  {"rfz", 56},  {"sfp", 32},
    {"sfpp", 24},  {"fp", 32},   {"sfzp", 32}, {"pf", 56},  {"n", 0},
};

constexpr double SOUND_DYNAMICS_VELOCITY = 90.0;  // <sound dynamics="100"> is velocity 90
constexpr double MAX_VELOCITY = 127.0;
constexpr int MIN_SPEED = 1, MAX_SPEED = 31, MIN_TEMPO = 32, MAX_TEMPO = 255;
constexpr int ROWS_PER_QUARTER = 8;
constexpr double SECONDS_PER_TEMPO_TICK = 2.5;  // a tick lasts 2.5 / tempo seconds

// Scales a 0..127 velocity onto 0..64, rounds to the nearest value and clamps it. For example, 90
// gives 90 * 64 / 127 = 45.35, which rounds to 45.
int16_t volume_from_velocity(double velocity) {
    return int16_t(std::clamp<long>(std::lround(velocity * MOD_MAX_VOLUME / MAX_VELOCITY), 0, MOD_MAX_VOLUME));
}

}  // namespace

// Scans the table linearly and returns the volume of the first exact match. Note that "n" gives 0,
// a real level, while an unknown or empty mark gives -1.
int volume_of_dynamic(const std::string& mark) {
    for (const DynamicLevel& d : DYNAMIC_LEVELS)
        if (mark == d.mark) return d.volume;
    return -1;
}

int16_t volume_of_dynamics_percent(double percent) {
    // With percent 50, the velocity is 45, which becomes lround(22.68) = 23. Any percent above
    // about 141 clamps to 64.
    return volume_from_velocity(percent * SOUND_DYNAMICS_VELOCITY / 100.0);
}

int16_t volume_of_velocity(int velocity, int loudest) {
    // A non-positive loudest would divide by zero, so every velocity then plays at full volume.
    // Otherwise a velocity equal to loudest gives 64, and half of it gives 32.
    if (loudest <= 0) return MOD_MAX_VOLUME;
    return int16_t(std::clamp<long>(std::lround(double(velocity) * MOD_MAX_VOLUME / loudest), 0, MOD_MAX_VOLUME));
}

double beat_unit_quarters(const std::string& unit, bool dotted) {
    static const struct {
        const char* name;
        double quarters;
    } UNITS[] = {{"breve", 8}, {"whole", 4}, {"half", 2}, {"quarter", 1}, {"eighth", 0.5}, {"16th", 0.25},
                 {"32nd", 0.125}, {"64th", 0.0625}};
    for (const auto& u : UNITS)
        if (unit == u.name) return dotted ? u.quarters * 1.5 : u.quarters;
    return 0;
}

SpeedTempo speed_tempo_for_bpm(double bpm) {
    // The smallest speed whose tempo fits: fine steps of tempo, and effects
    // that act per tick keep as many ticks as they can.
    if (!(bpm > 0)) return {DEFAULT_SPEED, DEFAULT_TEMPO};
    // Speeds run upward from 3, where the tempo equals the bpm. For bpm 120 this returns {3, 120}.
    // For bpm 10, speed 3 gives tempo 10, which is too low, and the first speed to reach 32 is 10,
    // giving tempo 33.
    for (int speed = 3; speed <= MAX_SPEED; ++speed) {
        const long tempo = std::lround(bpm * speed / 3.0);
        if (tempo >= MIN_TEMPO && tempo <= MAX_TEMPO) return {speed, int(tempo)};
        // Raising the speed only raises the tempo further, so once it passes 255 no higher speed
        // can fit.
        if (tempo > MAX_TEMPO) break;
    }
    // Only fast marks reach this loop. For bpm 300 it returns {2, 200}, for bpm 500 it returns {1,
    // 167}, and for bpm 1000 every speed overflows, giving {1, 255}.
    for (int speed = 2; speed >= MIN_SPEED; --speed) {
        const long tempo = std::lround(bpm * speed / 3.0);
        if (tempo <= MAX_TEMPO) return {speed, int(std::max<long>(tempo, MIN_TEMPO))};
    }
    return {MIN_SPEED, MAX_TEMPO};
}

// A quarter lasts 8 rows of speed ticks, each 2.5 / tempo seconds long, which reduces to 3 * tempo
// / speed. So {6, 125} gives 62.5 and {3, 120} gives 120.
double bpm_of(SpeedTempo st) { return 60.0 / (ROWS_PER_QUARTER * st.speed * SECONDS_PER_TEMPO_TICK / st.tempo); }

DrumSound drum_sound_of_key(int key) {
    switch (key) {
        case 35: case 36: return DrumSound::bass;
        case 37: case 38: case 39: case 40: return DrumSound::snare;
        case 42: case 44: case 46: return DrumSound::hihat;
        case 41: case 43: case 45: case 47: case 48: case 50: return DrumSound::tom;
        case 49: case 51: case 52: case 53: case 55: case 57: case 59: return DrumSound::cymbal;
        // Keys not listed above, such as 54 or 56, and keys outside the drum range all become
        // other.
        default: return DrumSound::other;
    }
}

const char* drum_sound_name(DrumSound d) {
    switch (d) {
        case DrumSound::bass: return "Bass Drum";
        case DrumSound::snare: return "Snare";
        case DrumSound::hihat: return "Hi-Hat";
        case DrumSound::tom: return "Toms";
        case DrumSound::cymbal: return "Cymbals";
        case DrumSound::other: break;
    }
    // Reached for other and for any value outside the enum.
    return "Other Drums";
}
