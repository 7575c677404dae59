// The score: four tracks of notes and rests, one of them resident in a
// fixed buffer, the key signature and the samples' colours, plus the
// period table. Tracks, slots and samples are numbered from 1.
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstdio>

constexpr int TRACK_COUNT = 4;
constexpr int TRACK_SLOTS = 4096;       // record slots of the buffer
constexpr int MAX_TRACK_UNITS = 4096;   // 32nd-note units a track may hold
constexpr int SHEET_UNITS = 32;         // units shown on one sheet
constexpr int SHEET_COUNT = MAX_TRACK_UNITS / SHEET_UNITS;  // 128
static_assert(SHEET_COUNT * SHEET_UNITS == MAX_TRACK_UNITS, "the last sheet ends on the track's last unit");
static_assert(TRACK_SLOTS >= MAX_TRACK_UNITS, "every record lasts a unit at least, so a full track fits the buffer");
constexpr int PERIOD_COUNT = 120;
constexpr int SCORE_SAMPLES = 30;        // samples the score may use; 31 is the data area
constexpr size_t SONG_NAME_MAX = 22;    // characters of a song name
constexpr int MIDDLE_C_INDEX = 37;      // period-table index of middle C

// --- value codes --------------------------------------------------------
constexpr uint8_t VALUE_32ND = 1;
constexpr uint8_t VALUE_16TH = 2;
constexpr uint8_t VALUE_EIGHTH = 4;
constexpr uint8_t VALUE_QUARTER = 8;
constexpr uint8_t VALUE_HALF = 16;
constexpr uint8_t VALUE_WHOLE = 32;
constexpr uint8_t REST_OFFSET = 100;    // a rest's code is its note code + 100
constexpr uint8_t REST_32ND = 101;
constexpr uint8_t REST_16TH = 102;
constexpr uint8_t REST_EIGHTH = 104;
constexpr uint8_t REST_QUARTER = 108;
constexpr uint8_t REST_HALF = 116;
constexpr uint8_t REST_WHOLE = 132;
constexpr uint8_t VALUE_MARKED = 200;   // removed by purge_marked
constexpr uint8_t LAST_NOTE_CODE = 99;  // codes above are rests

inline bool is_rest(uint8_t code) { return code > LAST_NOTE_CODE; }
// Duration in units. A record marked for removal lasts nothing.
inline int16_t value_units(uint8_t code) {
    if (code == VALUE_MARKED) return 0;
    return code < REST_OFFSET ? code : int16_t(code - REST_OFFSET);
}

// --- effect word ----------------------------------------------------------
// bits 0-3 low parameter digit, 4-7 high digit, 8-11 command, 12-13 spelling.
constexpr uint16_t EFFECT_PARAM_MASK = 0x00FF;
constexpr uint16_t EFFECT_DIGIT_LOW_MASK = 0x000F;
constexpr uint16_t EFFECT_DIGIT_HIGH_MASK = 0x00F0;
constexpr int EFFECT_DIGIT_HIGH_SHIFT = 4;
constexpr uint16_t EFFECT_COMMAND_MASK = 0x0F00;
constexpr int EFFECT_COMMAND_SHIFT = 8;
constexpr uint16_t EFFECT_NIBBLE = 0x0F;  // a command or a digit is 4 bits
constexpr uint16_t EFFECT_MOD_MASK = 0x0FFF;      // what a module file carries
constexpr uint16_t ACCIDENTAL_MASK = 0x3000;
constexpr uint16_t ACCIDENTAL_NONE = 0x0000;
constexpr uint16_t ACCIDENTAL_FLAT = 0x1000;
constexpr uint16_t ACCIDENTAL_SHARP = 0x3000;

inline uint8_t effect_digit_low(uint16_t w) { return w & EFFECT_DIGIT_LOW_MASK; }
inline uint8_t effect_digit_high(uint16_t w) { return (w & EFFECT_DIGIT_HIGH_MASK) >> EFFECT_DIGIT_HIGH_SHIFT; }
inline uint8_t effect_param(uint16_t w) { return w & EFFECT_PARAM_MASK; }
inline uint8_t effect_command(uint16_t w) { return (w & EFFECT_COMMAND_MASK) >> EFFECT_COMMAND_SHIFT; }
// The one reading of the spelling bits: anything above 0x2FFF is sharp and
// 0x1000..0x2FFF flat (the editor itself writes only 0x1000 and 0x3000).
inline bool is_sharp(uint16_t w) { return w > 0x2FFF; }
inline bool is_flat(uint16_t w) { return w >= ACCIDENTAL_FLAT && w <= 0x2FFF; }
inline uint16_t effect_without_accidental(uint16_t w) { return w & EFFECT_MOD_MASK; }
// The word with one part replaced (the value's low four bits), the rest kept.
inline uint16_t with_effect_command(uint16_t w, int command) {
    return uint16_t((w & ~EFFECT_COMMAND_MASK) | ((command & EFFECT_NIBBLE) << EFFECT_COMMAND_SHIFT));
}
inline uint16_t with_effect_digit_high(uint16_t w, int digit) {
    return uint16_t((w & ~EFFECT_DIGIT_HIGH_MASK) | ((digit & EFFECT_NIBBLE) << EFFECT_DIGIT_HIGH_SHIFT));
}
inline uint16_t with_effect_digit_low(uint16_t w, int digit) {
    return uint16_t((w & ~EFFECT_DIGIT_LOW_MASK) | (digit & EFFECT_NIBBLE));
}
// The word spelled with ACCIDENTAL_NONE, _FLAT or _SHARP.
inline uint16_t with_accidental(uint16_t w, uint16_t accidental) {
    return uint16_t(effect_without_accidental(w) | (accidental & ACCIDENTAL_MASK));
}
inline uint16_t make_effect_word(uint8_t command, uint8_t high, uint8_t low, uint16_t accidental) {
    return uint16_t(((command & 0x0F) << EFFECT_COMMAND_SHIFT) | ((high & 0x0F) << 4) | (low & 0x0F) |
                    (accidental & ACCIDENTAL_MASK));
}
// The staff letter of an effect: "A" for command 0 .. "P" for 15.
inline char effect_letter(uint16_t w) { return char('A' + effect_command(w)); }

// --- records ----------------------------------------------------------------
struct NoteRecord {
    uint16_t period;      // 0 for a rest
    uint8_t value_code;
    uint8_t sample;
    uint16_t effect_word;
};
static_assert(sizeof(NoteRecord) == 6, "a note record is 6 bytes");

struct TrackBuffer {
    NoteRecord slots[TRACK_SLOTS];  // slot n is slots[n - 1]
    NoteRecord& slot(int n) { return slots[n - 1]; }
    const NoteRecord& slot(int n) const { return slots[n - 1]; }
};
static_assert(sizeof(TrackBuffer) == 24576, "a track image is 24,576 bytes");
constexpr uint32_t TRACK_IMAGE_BYTES = sizeof(TrackBuffer);

// Where the tracks that are not resident wait; score/track_storage.cpp
// alone reads and changes it.
struct TrackBacking {
    bool in_xms = false;                     // extended-memory blocks, else swap files
    uint16_t xms_handle[TRACK_COUNT + 1]{};  // per track; 0 = none
    FILE* swap_file[TRACK_COUNT + 1]{};      // per track, open while the tracks live in swap files
    bool resident_changed = false;           // the buffer differs from the resident track's image
};

// Every field starts empty, so a store declared anywhere is safe to
// initialise or release. Per-track tables are indexed by track 1..4.
struct ScoreStore {
    TrackBuffer records{};                    // the resident track: read through track_records()
    int16_t next_index[TRACK_COUNT + 1]{0, 1, 1, 1, 1};  // first free slot = records + 1
    int16_t sheet_first[TRACK_COUNT + 1]{0, 1, 1, 1, 1};  // first record beginning on the current sheet
    int16_t sheet_offset[TRACK_COUNT + 1]{};  // units of the sheet covered by an earlier record
    int16_t track_length[TRACK_COUNT + 1]{};  // units, 0..4096
    int16_t current_sheet = 1;                // 1..128
    uint8_t resident_track = 1;               // 1..4
    uint8_t key_flats = 0;                    // 0..5
    uint8_t key_sharps = 0;                   // 0..5
    uint8_t sample_colour[SCORE_SAMPLES + 1]{};  // drawing colour of samples 1..30 (16-colour index)
    TrackBacking backing;
};

// Colour of a sample's notes; 0 (black) for numbers outside 1..30.
uint8_t sample_colour_of(const ScoreStore& store, int sample);

// --- the period table -------------------------------------------------------
// 1..120, falling with rising pitch; only the least period, 1, may repeat
// (the notes past it have no whole period of their own).
extern int16_t period_table[PERIOD_COUNT + 1];

// ProTracker's three octaves, C-1 to B-3, keep their own periods; every
// other index holds the nearest whole number to equal temperament through
// C-2 = 428, as far as such numbers stay distinct.
constexpr int STANDARD_FIRST_INDEX = 13;
constexpr int STANDARD_LAST_INDEX = 48;
constexpr int TEMPERED_ANCHOR_INDEX = 25;
constexpr double TEMPERED_ANCHOR_PERIOD = 428.0;
double tempered_period(int index);
// The highest index up to which the table's periods above the standard
// octaves are the nearest whole numbers to tempered_period: notes above it
// cannot sound in tune.
int in_tune_top();
// The first index of the least period: the highest note the table holds.
int highest_pitch_index();

// --- operations ---------------------------------------------------------------
constexpr const char* PERIOD_TABLE_FILE = "Note.Val";
// Reads Note.Val; a missing or short file ends the program with a run-time
// error. The first store initialised calls it; later ones keep the table.
void load_period_table();
// Binary search: the lowest index holding the period, else the index whose
// period is nearest in pitch.
int16_t period_to_index(int16_t period);

constexpr int SEMITONES = 12;
// Semitones 1..12 (C..B): the black keys are C#, D#, F#, G#, A#.
constexpr bool is_black_key(int semitone) {
    return semitone == 2 || semitone == 4 || semitone == 7 || semitone == 9 || semitone == 11;
}

// Inserts before `index` (appends when past the end). No room check on
// units; refuses only when all 4,096 slots are used or index < 1.
bool insert_at_index(ScoreStore& store, int track, uint16_t period, uint8_t value_code, uint8_t sample,
                     uint16_t effect_word, int index);
// Removes the record in slot `index`; a slot that holds no record is left alone.
bool delete_at_index(ScoreStore& store, int track, int index);
// Removes every record with code 200; track_length is the caller's business.
void purge_marked(ScoreStore& store, int track);
// Empties the four tracks (New).
void clear_all_tracks(ScoreStore& store);

// The two halves of reset_store; init_store chooses the storage between them.
void reset_tracks(ScoreStore& store);        // track tables, resident track, buffer
void reset_model_tables(ScoreStore& store);  // sheet, colours (and the periods, once)
void reset_store(ScoreStore& store);
// init_store, release_store and the records of a track: score/track_storage.h.
