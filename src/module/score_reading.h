// The musical reading of a module, shared by the MusicXML and MIDI exports
// so that both write the same notes at the same times: the song walked as
// a player walks it (breaks, jumps, loops, speed and tempo), each track's
// notes held as they sound, bars, tempo marks, volumes, drums and the key.
//
// Time is counted in played rows. How many rows a quarter note holds is
// chosen so that the tempo mark is the music's own (four rows a beat at
// speed 6, tempo 125: ♩ = 125); the writers turn rows into 32nds.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "module/notation_tables.h"
#include "module/song.h"
#include "score/score_model.h"

// The written values are counted in 32nds: ROWS_PER_QUARTER of them a
// quarter, ROWS_PER_BAR a 4/4 bar (spell_rows). How many rows of the walk a
// quarter holds is the reading's choice (rows_per_quarter).
constexpr int ROWS_PER_QUARTER = 8;
constexpr int ROWS_PER_BAR = 4 * ROWS_PER_QUARTER;  // 4/4
// Rows a quarter: four (a row a 16th, the trackers' own beat of four rows),
// or eight where notes almost never start on an odd row (the music moves
// in pairs of rows, as a score written in the editor does), unless that
// puts the quarter outside a tempo a player counts; then two, four or
// eight, whichever brings it nearest ♩ = 120 within the range.
constexpr int DEFAULT_ROWS_PER_QUARTER = 4;
constexpr int ROWS_PER_QUARTER_CHOICES[] = {2, 4, 8};
constexpr double SLOWEST_BEAT_BPM = 60, FASTEST_BEAT_BPM = 200;
constexpr double PAIRED_ROWS_ODD_SHARE = 0.05;  // under this share of onsets on odd rows
constexpr int FIRST_TEMPO_COMMAND = 32;  // F below this sets the speed, from it the tempo
// Pitches as the editor's staff draws them and its import reads them:
// period-table index 37 (period 214, ProTracker's C-3) is middle C, MIDI
// key 60. libopenmpt names the same notes an octave higher.
constexpr int SOUNDING_MIDI_OF_INDEX_1 = 24;
constexpr int MIDI_DRUM_CHANNEL = 9;     // channel 10 as musicians count

// [from, to) rows into a 4/4 bar as written values, largest first: plain
// values on their own grid or, shorter than a quarter, anywhere on the 16th
// grid within one beat; dotted ones on the grid of twice their base or
// within one beat; nothing across the middle of the bar unless it starts
// the bar. Values are 1, 2, 3, 4, 6, 8, 12, 16, 24 and 32 rows.
std::vector<int> spell_rows(int from, int to);

// The MIDI key a period gives as a pitched note (period 214 → 60), 0..127.
int pitched_key(uint16_t period);

// Seconds of one row of `speed` ticks at `tempo`.
double row_seconds(int speed, int tempo);
// Quarter notes a minute for a row of `speed` ticks at `tempo` (3 tempo /
// speed, bpm_of; speed_tempo_for_bpm goes the other way).
double quarter_bpm(int speed, int tempo);
// Quarter notes a minute when a quarter holds `rows_per_quarter` rows.
double beat_bpm(int speed, int tempo, int rows_per_quarter);

// How effects are written. `reading`, for a player: vibrato and tremolo
// leave no mark, an arpeggio is its base note with the chord named once
// over a run, a portamento to a note a slide. `study`, for a look at the
// module: an arpeggio a rolled chord on each of its notes, vibrato a wavy
// line over a held note; no trill sign in either (a player would play it).
enum class EffectMode : uint8_t { reading, study };

// One row as the song plays it.
struct PlayedRow {
    uint8_t position;  // song position
    uint8_t row;       // 0..63 in its pattern
    uint8_t speed;     // ticks a row, after this row's own commands
    uint8_t tempo;
    uint8_t repeats;   // 1, more with a pattern delay (EEx)
    double start;      // seconds from the song's start
    double seconds() const { return repeats * row_seconds(speed, tempo); }
};

// The song as a player walks it: order by order from position 0, a pattern
// break (D) going on at its row of the next position, a jump (B) at row 0
// (or the break's row) of its position, pattern loops (E6x) repeated, a
// pattern delay (EEx) lengthening its row. The walk ends after the last
// position, at F00, or where it would come back to a row already played
// (a song that loops plays once). The song's blocks must be present.
std::vector<PlayedRow> walk_song(const SongRecord& song);

// A bar: rows [first, first + rows) of the walk. Bars begin at rows 0 and
// 32 of a pattern and wherever the walk leaves the pattern's own row order
// (a break, a jump, a loop), so a cut-short pattern gives a shorter bar.
// Rows a quarter for a walk whose notes start on odd rows `odd_onsets` of
// the time, by the rows a minute that sound longest.
int choose_rows_per_quarter(const std::vector<PlayedRow>& rows, double odd_onsets);
// Rows a bar: 4/4, or 3/4 when more of the runs the song plays from a
// pattern's row 0 are whole 3/4 bars (not 4/4 ones) than whole 4/4 bars.
int choose_bar_rows(const std::vector<PlayedRow>& rows, int rows_per_quarter);

struct ReadBar {
    int first;
    int rows;
};

// Where the quarter's length changes: `bpm` from `row` of the walk on.
// `shown` is false for the short change of a pattern delay, which plays
// but is not printed.
// A change can also keep the quarter's length while the module's speed and
// tempo change (speed 4 tempo 100, then speed 6 tempo 150): `commands` marks
// row 0 and every row where speed or tempo change, with the values in force
// after that row's commands, so an import gets the module's own back.
struct TempoChange {
    int row;
    double bpm;
    bool shown;
    bool commands = false;
    uint8_t speed = DEFAULT_SPEED;
    uint8_t tempo = DEFAULT_TEMPO;
};

// General MIDI drum keys the drum rule chooses from.
constexpr uint8_t GM_BASS_DRUM = 36, GM_SNARE = 38, GM_LOW_TOM = 45, GM_CLOSED_HI_HAT = 42, GM_CRASH = 49;

// One note as it sounds. A drum note is written without ties: it lasts
// the first value of its span, then rests.
struct ReadNote {
    int start;         // first row of the walk
    int rows;          // how long it is written
    uint8_t midi;      // MIDI key (for a drum: its General MIDI drum key)
    uint8_t track;     // 1..4: where it comes from, whatever part it is written in
    uint16_t period;   // as the module plays it
    bool flat;         // a black key the editor spells flat
    uint8_t sample;    // 1..31
    uint8_t volume;    // 0..64 at its start
    bool drum;         // on the percussion staff
    bool slide;        // reached by a portamento from the note before
    bool vibrato;      // vibrato (4, 6) while it sounds
    uint8_t arpeggio;  // 0xy on its first row: chord tones x and y semitones up
};

// What the reading decided about one sample.
struct SampleRole {
    bool used = false;
    bool drum_by_rule = false;  // unlooped and played at no more than three pitches
    bool drum = false;          // written as drums: the rule, or the user's mark
    uint8_t program = 0;  // General MIDI program 0..127 for a pitched sample
    std::string name;     // cleaned of decoration; "Sample N" when nothing is left
    // What the score calls it: the name where it reads as an instrument,
    // else "Instrument N"; a name that reads as a message goes to the credits.
    std::string written_name;
    bool named = false;    // the name reads as an instrument: words name it over its notes
    bool message = false;
};

// Zero crossings a second of a sample's first bytes played at period 428
// (0 when its bytes were not read): the drum rule's measure of noise.
using SampleBrightness = std::array<double, SAMPLE_COUNT + 1>;
// The first bytes of samples 1..30 (0 unused), at most SAMPLE_HEAD_BYTES
// each: what the drum rule listens to. The sample bank reads them.
using SampleHeads = std::array<std::vector<int8_t>, SAMPLE_COUNT + 1>;
constexpr size_t SAMPLE_HEAD_BYTES = 8192;

// The user's word on a sample in the export dialog, over the drum rule.
enum class DrumMark : uint8_t { automatic, drum, pitched };
using DrumMarks = std::array<DrumMark, SAMPLE_COUNT + 1>;  // by sample 1..31; all automatic at first

struct ScoreReading {
    int rows_per_quarter = DEFAULT_ROWS_PER_QUARTER;  // how many walked rows a quarter note holds
    int bar_rows = 4 * DEFAULT_ROWS_PER_QUARTER;       // rows of a whole bar
    std::vector<PlayedRow> rows;
    std::vector<ReadBar> bars;
    std::vector<TempoChange> tempos;  // the first at row 0
    std::array<std::vector<ReadNote>, TRACK_COUNT + 1> notes;  // tracks 1..4, by start
    std::array<SampleRole, SAMPLE_COUNT + 1> samples;
    int key_fifths = 0;      // -7..7
    bool key_minor = false;
    bool key_guessed = false;
    double seconds = 0;      // the whole walk
};

// The reading of a module in memory (blocks present). `key_sharps` and
// `key_flats` are the editor's key; with neither the key is guessed.
// `drums` marks samples as drums or pitched whatever the drum rule says.
ScoreReading read_song(const SongRecord& song, int key_sharps, int key_flats, const SampleBrightness& brightness,
                       const DrumMarks& drums = {});

// The score as the editor holds it: laid out into patterns one after the
// other, whole records (a rest that names a sample selects it, as the
// module it was read from did), with the samples' `brightness`. Every
// track is made resident in turn; the one resident before is again after.
// False when memory for the patterns could not be had.
bool read_score(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness, ScoreReading& out,
                const DrumMarks& drums = {});

// Zero-crossing rates of the samples whose first bytes are `heads`.
SampleBrightness sample_brightness(const SampleHeads& heads);

// The drum sound of a sample of `brightness` played at `period` for
// `seconds`: low → bass drum, mid → low tom, noise → snare, very short high
// → closed hi-hat, long high → crash.
uint8_t drum_key(double brightness, uint16_t period, double seconds);

// The dynamic marking for a volume 1..64 ("ppp".."ff"); 0 gives "".
const char* dynamic_for_volume(int volume);
// Its step: 0 for volume 0, 1 (ppp) .. 7 (ff).
int dynamic_step(int volume);
// MIDI velocity for a volume 0..64.
uint8_t velocity_for_volume(int volume);

// A name without decoration: letters, digits and plain punctuation kept,
// runs of anything else become one space, ends trimmed; Latin-1 kept.
std::string clean_sample_name(const std::string& raw);

// Whether a cleaned sample name reads as an instrument: it holds an
// instrument word (bass, kick, snare, hat, piano, pad, lead, string, ...),
// or it is one or two words of at most 12 characters, letters with digits
// at most at the end, with no sign of a message (a run of three digits or
// more, "@", ":", "+", "www", "http", a greeting or credit word).
bool reads_as_instrument(const std::string& cleaned);

// Krumhansl–Schmuckler: the major or minor key whose profile best matches
// the time each pitch class sounds (index 0 = C). Fifths -6..6.
void guess_key(const std::array<double, 12>& weight, int& fifths, bool& minor);
