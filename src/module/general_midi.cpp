/*
 * Maps General MIDI numbers to names, and instrument names back to programs. Names come from two
 * fixed tables indexed directly: programs by their 0-based number, drum keys by their distance
 * from the first drum key. The reverse lookup lowercases the name and scans a word list in order,
 * returning the program of the first word found anywhere inside it, so the list's order decides
 * which match wins. The functions share nothing but these constant tables.
 */
#include "module/general_midi.h"

#include <cctype>
#include <iterator>

namespace {

// Indexed by program number, 0..127; the array size ties it to GM_PROGRAMS.
constexpr const char* PROGRAM_NAMES[GM_PROGRAMS] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar nylon", "Acoustic Guitar steel", "Electric Guitar jazz", "Electric Guitar clean",
    "Electric Guitar muted", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass finger", "Electric Bass pick", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 square", "Lead 2 sawtooth", "Lead 3 calliope", "Lead 4 chiff",
    "Lead 5 charang", "Lead 6 voice", "Lead 7 fifths", "Lead 8 bass + lead",
    "Pad 1 new age", "Pad 2 warm", "Pad 3 polysynth", "Pad 4 choir",
    "Pad 5 bowed", "Pad 6 metallic", "Pad 7 halo", "Pad 8 sweep",
    "FX 1 rain", "FX 2 soundtrack", "FX 3 crystal", "FX 4 atmosphere",
    "FX 5 brightness", "FX 6 goblins", "FX 7 echoes", "FX 8 sci-fi",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot"};

// Key of DRUM_NAMES[0]; each later name is one key higher, so the 47 names run from key 35 to key
// 81.
constexpr int FIRST_DRUM_KEY = 35;
// Must stay gapless: a missing name would shift every later name onto the wrong key.
constexpr const char* DRUM_NAMES[] = {
    "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap",
    "Electric Snare", "Low Floor Tom", "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat",
    "Low Tom", "Open Hi-Hat", "Low-Mid Tom", "Hi-Mid Tom", "Crash Cymbal 1",
    "High Tom", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine",
    "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2",
    "Hi Bongo", "Low Bongo", "Mute Hi Conga", "Open Hi Conga", "Low Conga",
    "High Timbale", "Low Timbale", "High Agogo", "Low Agogo", "Cabasa",
    "Maracas", "Short Whistle", "Long Whistle", "Short Guiro", "Long Guiro",
    "Claves", "Hi Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica",
    "Mute Triangle", "Open Triangle"};

// Words of instrument names, most particular first ("bass clarinet" is a
// clarinet, "double bass" a contrabass), with their programs.
struct ProgramWord {
    // Lowercase, since it is compared against the lowercased name, and matched as a substring, not
    // as a whole word.
    const char* word;
    int program;
};
// First hit wins, so a longer word must come before any shorter word it contains. For example,
// "Bass Clarinet" meets "bass clarinet" before "clarinet" or "bass" and gives 71, and "Soprano
// Sax" meets "soprano sax" (64) before "soprano" (52).
constexpr ProgramWord PROGRAM_WORDS[] = {
    {"grand piano", 0}, {"electric piano", 4}, {"harpsichord", 6}, {"clavi", 7}, {"celesta", 8},
    {"glockenspiel", 9}, {"music box", 10}, {"vibraphone", 11}, {"marimba", 12}, {"xylophone", 13},
    {"bells", 14}, {"dulcimer", 15}, {"church organ", 19}, {"organ", 16}, {"accordion", 21},
    {"harmonica", 22}, {"bass guitar", 33}, {"electric bass", 33}, {"electric guitar", 27},
    {"guitar", 24}, {"double bass", 43}, {"contrabass", 43}, {"string bass", 43}, {"acoustic bass", 32},
    {"bass clarinet", 71}, {"contrabassoon", 70}, {"bassoon", 70}, {"violoncello", 42}, {"cello", 42},
    {"viola", 41}, {"violin", 40}, {"fiddle", 110}, {"harp", 46}, {"timpani", 47}, {"strings", 48},
    {"choir", 52}, {"voice", 53}, {"vocal", 53},
    {"piccolo trumpet", 56}, {"trumpet", 56}, {"cornet", 56}, {"trombone", 57}, {"tuba", 58},
    {"horn in", 60}, {"french horn", 60}, {"english horn", 69}, {"cor anglais", 69}, {"horn", 60},
    {"brass", 61}, {"soprano sax", 64}, {"alto sax", 65}, {"tenor sax", 66}, {"baritone sax", 67},
    {"sax", 65}, {"oboe", 68}, {"clarinet", 71}, {"piccolo", 72}, {"flute", 73}, {"recorder", 74},
    {"pan flute", 75}, {"whistle", 78}, {"ocarina", 79}, {"sitar", 104}, {"banjo", 105},
    {"shamisen", 106}, {"koto", 107}, {"kalimba", 108}, {"bagpipe", 109}, {"steel drum", 114},
    {"soprano", 52}, {"alto", 52}, {"tenor", 52}, {"piano", 0}, {"bass", 32}, {"synth", 80},
};

}  // namespace

const char* gm_program_name(int program) {
    // Out of range yields "", not a null pointer, so the result can always be printed.
    return program >= 0 && program < GM_PROGRAMS ? PROGRAM_NAMES[program] : "";
}

std::string gm_drum_name(int key) {
    // For example, key 35 gives i = 0, "Acoustic Bass Drum", and key 82 gives i = 47, past the
    // end, so the result is "Drum 82".
    const int i = key - FIRST_DRUM_KEY;
    if (i >= 0 && i < int(std::size(DRUM_NAMES))) return DRUM_NAMES[i];
    // Keys below 35, including negative ones, land here too.
    return "Drum " + std::to_string(key);
}

int gm_program_of_name(const std::string& name) {
    std::string lower = name;
    // The cast to unsigned char keeps a negative char out of tolower, which is undefined for such
    // values; this makes the match case-insensitive.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const ProgramWord& w : PROGRAM_WORDS)
        if (lower.find(w.word) != std::string::npos) return w.program;
    // No listed word occurs in the name; an empty name always ends here.
    return -1;
}
