// Scores from notation programs and sequencers, read into one plain form
// before anything touches the editor's score: MusicXML (partwise or
// timewise, plain or compressed .mxl) and Standard MIDI Files (type 0 and
// 1). The readers work on bytes in memory, never draw or ask, and either
// return a whole score or one message that says why not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files beyond this are refused before they are read: a whole 128-sheet
// score in the most long-winded MusicXML is a few megabytes.
constexpr size_t NOTATION_FILE_MAX_BYTES = 32u * 1024 * 1024;

constexpr const char* NOTATION_UNKNOWN_MESSAGE = "Not A MusicXML Or MIDI File";
constexpr const char* NOTATION_TOO_LARGE_MESSAGE = "Score File Too Large To Import";
constexpr const char* NOTATION_OPEN_MESSAGE = "Error Reading Score File";
// Opening a pipe waits for a writer and a device never ends: both are refused unopened.
constexpr const char* NOTATION_NOT_A_FILE_MESSAGE = "Not A Plain File: A Pipe Or Device Cannot Be Imported";

// One note as the file has it, times in quarter notes from the start.
struct NotationNote {
    double start = 0;
    double length = 0;
    int pitch = 60;         // MIDI key number, 60 = middle C, as it sounds
    int8_t spelling = 0;    // -1 written flat, +1 written sharp, 0 natural or not said
    int16_t volume = -1;    // 0..64 from dynamics or velocity; -1 when the file says nothing
    // Where a note of a file this program wrote came from (OwnMarks): its
    // track 1..4 (0: not said), sample 1..31, and the key its period gives
    // as a pitched note (for a drum, not the drum key it sounds by).
    uint8_t own_track = 0;
    uint8_t own_sample = 0;
    uint8_t own_key = 0;
};

// A part (MusicXML) or a track's channel (MIDI): the voices of a part are
// read together, so a part that plays two notes at once holds a chord there.
struct NotationVoice {
    std::string name;
    int channel = 0;  // MIDI channel 1..16; 0 for MusicXML
    bool drums = false;  // MIDI channel 10: key numbers name drum sounds
    std::vector<NotationNote> notes;
    int program = -1;    // General MIDI program 0..127 the part plays with; -1 when the file names none
    std::string instrument;  // the instrument's name, where the file gives one (MusicXML)
};

struct NotationTempo {
    double start = 0;  // quarters
    double bpm = 120;  // quarter notes a minute
};

// What a file this program wrote says beyond the notes, so that it comes
// back as the rows it was written from. Times are in quarters, as the
// notes'; a row lasts 1 / rows_per_quarter quarters (in MIDI, a row held by
// a pattern delay as many rows as it repeats).
struct OwnMarks {
    bool present = false;  // the file says it was written here
    int rows_per_quarter = 8;
    struct Delay {
        int row;
        int repeats;    // 2..16
        int added = 0;  // rows' lengths the delays before it added (settle_own_delays)
    };
    std::vector<Delay> delays;  // by row, one a row
    bool delays_take_time = false;  // a delayed row lasts its repeats (MIDI), or one row (MusicXML)
    struct SpeedTempo {
        double start;  // quarters
        int speed;     // 1..31
        int tempo;     // 32..255
    };
    std::vector<SpeedTempo> speed_tempos;  // by start: what holds from there on
};
// The row of the walk a time of an own file falls on (the nearest; inside a
// delayed row that takes time, that row).
int own_row(const OwnMarks& marks, double quarters);
// Sorts the delays by row, keeps the first of each row, and counts what
// each finds added before it.
void settle_own_delays(OwnMarks& marks);

struct NotationScore {
    std::string title;
    double end = 0;                  // quarters: the end of the last bar or track
    bool has_key = false;
    int key_fifths = 0;  // -7..7: flats below 0, sharps above
    std::vector<NotationVoice> voices;
    std::vector<NotationTempo> tempos;
    int grace_notes = 0;  // left out: they take no time of their own
    OwnMarks own;
};

struct NotationRead {
    bool ok = false;
    std::string message;  // why not, when !ok
};

enum class NotationKind { none, musicxml, mxl, midi };

// By the file's first bytes (a zip, "MThd", or XML text), not its name.
NotationKind notation_kind_of(const std::string& bytes);
// Whether a file name looks like a score to import: .musicxml, .xml, .mxl, .mid, .midi.
bool is_notation_file_name(const std::string& path);

NotationRead read_musicxml(const std::string& bytes, NotationScore& out);
// A compressed MusicXML file: the zip's META-INF/container.xml names the score.
NotationRead read_mxl(const std::string& bytes, NotationScore& out);
NotationRead read_midi(const std::string& bytes, NotationScore& out);
// Any of the three, by the bytes.
NotationRead read_notation(const std::string& bytes, NotationScore& out);
// The file, refused unread when it is larger than NOTATION_FILE_MAX_BYTES.
NotationRead read_notation_file(const std::string& path, NotationScore& out);
