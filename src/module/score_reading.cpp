/*
 * Reads a module song back as a score. walk_song follows the order list, jumps, breaks, pattern
 * loops and pattern delays into a list of played rows with start times. From that list read_song
 * picks the note grid (rows per quarter), bar length, bars and tempo changes, and only then turns
 * each track's cells into notes through read_track. It then decides each sample's role (drum or
 * pitched, name, program), gives drum notes keys and written lengths, and sets or guesses the key
 * signature. read_score lays the stored score out into temporary patterns, reads them and frees
 * them; sample brightness, dynamics and name-cleaning helpers serve the same reading.
 */
#include "module/score_reading.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "module/export.h"
#include "score/track_storage.h"

namespace {

constexpr double SECONDS_PER_TICK_AT_TEMPO_1 = 2.5;  // a tick lasts 2.5 / tempo seconds
constexpr double PAL_HALF_CLOCK = 3546895.0;         // samples a second at period 1
// Brightness is measured as if a sample played at this period, and drum_key rescales it from here
// to the period actually played.
constexpr uint16_t REFERENCE_PERIOD = 428;
// A break to a row beyond the pattern goes to row 0 instead.
constexpr int MAX_ROW = PATTERN_ROWS - 1;
constexpr uint32_t SILENT_SAMPLE_BYTES = 4;   // a sample this short plays nothing
constexpr uint32_t LOOP_NONE_BYTES = 2;       // a loop this short is no loop
// An unlooped sample heard at no more than this many distinct periods is taken for a drum by rule.
constexpr size_t MAX_DRUM_PITCHES = 3;
constexpr int MAX_VOLUME = 64;

// Only these commands, as taken from a cell's effect word, affect the reading. All others are
// ignored.
enum Command : uint8_t {
    ARPEGGIO = 0x0, TONE_PORTAMENTO = 0x3, VIBRATO = 0x4, TONE_PORTAMENTO_SLIDE = 0x5, VIBRATO_SLIDE = 0x6,
    JUMP = 0xB, SET_VOLUME = 0xC, BREAK = 0xD, EXTENDED = 0xE, SET_SPEED = 0xF,
};
// Sub-commands, found in the high nibble of an EXTENDED parameter.
constexpr uint8_t EXT_LOOP = 0x6, EXT_CUT = 0xC, EXT_DELAY_PATTERN = 0xE;

struct Cell {
    uint16_t period;
    uint8_t sample;
    uint8_t command;
    uint8_t param;
    bool flat;
};

Cell cell_at(const SongRecord& song, const PlayedRow& r, int track) {
    // The track number is 1-based. The rows passed in come from walk_song, which only emits rows
    // of patterns that are present.
    const NoteRecord& c = song.patterns[song.order[r.position]]->cells[r.row][track - 1];
    return {c.period, c.sample, effect_command(c.effect_word), effect_param(c.effect_word), is_flat(c.effect_word)};
}

// The note values a held note is rounded up to: plain and dotted.
constexpr int WRITTEN_VALUES[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// Returns the smallest written value that is at least the given number of rows, so 5 gives 6 and
// 13 gives 16. Above 32 it rounds up to whole quarters: with 4 rows a quarter, 41 gives 44.
int value_covering(int rows, int rows_per_quarter) {
    for (int v : WRITTEN_VALUES)
        if (v >= rows) return v;
    return (rows + rows_per_quarter - 1) / rows_per_quarter * rows_per_quarter;
}

bool loops(const SampleInfo& s) { return s.loop_length > LOOP_NONE_BYTES; }

// A sample of 8000 bytes at period 428 lasts 8000 * 428 / 3546895, about 0.97 seconds.
double sample_seconds(const SampleInfo& s, uint16_t period) { return double(s.length) * period / PAL_HALF_CLOCK; }

int midi_of_period(uint16_t period) { return period_to_index(int16_t(period)) + SOUNDING_MIDI_OF_INDEX_1 - 1; }

// The first row at or after `seconds` into the walk, from row `from` on.
int row_at_time(const std::vector<PlayedRow>& rows, int from, double seconds) {
    // If no row is late enough this returns rows.size(). The 1e-9 slack lets a row that starts
    // exactly at the time count as reached despite rounding.
    int k = from;
    while (k < int(rows.size()) && rows[k].start < seconds - 1e-9) ++k;
    return k;
}

// Carried from row to row of one track: the last selected sample and its volume persist until a
// cell changes them.
struct TrackState {
    int note = -1;  // index into the track's notes of the one sounding
    uint8_t sample = 0;
    uint8_t volume = 0;
    uint16_t period = 0;
};

// The notes of one track as they sound, before rest absorption.
std::vector<ReadNote> read_track(const SongRecord& song, const std::vector<PlayedRow>& rows, int track,
                                 int rows_per_quarter, std::vector<uint16_t>& periods) {
    // notes, sound_end and periods grow together, and are filtered together at the end, so index i
    // of each refers to the same note.
    std::vector<ReadNote> notes;
    std::vector<int> sound_end;  // per note: the row its sample has ended by (unlooped), else rows.size()
    TrackState st;
    const int n = int(rows.size());
    // Fixes the sounding note's length at row at. A cut on the note's own row leaves 0 rows, and
    // such a note is dropped later.
    auto end_note = [&](int at) {
        if (st.note < 0) return;
        ReadNote& note = notes[size_t(st.note)];
        note.rows = std::max(0, at - note.start);
        st.note = -1;
    };
    for (int k = 0; k < n; ++k) {
        const Cell c = cell_at(song, rows[k], track);
        // A sample number alone, even without a period, selects the sample and resets the volume
        // to its default. Numbers above SAMPLE_COUNT are ignored.
        if (c.sample != 0 && c.sample <= SAMPLE_COUNT) {
            st.sample = c.sample;
            st.volume = uint8_t(std::min<int>(song.samples[c.sample].volume, MAX_VOLUME));
        }
        // This runs after the sample default, so a volume command on the same row as a sample
        // number wins.
        if (c.command == SET_VOLUME) st.volume = uint8_t(std::min<int>(c.param, MAX_VOLUME));
        const bool portamento = c.command == TONE_PORTAMENTO || c.command == TONE_PORTAMENTO_SLIDE;
        // Taken before end_note ends the old note, so that slide marks a portamento onto a note
        // that was still sounding.
        const bool sounding = st.note >= 0;
        // A period is ignored until some sample has been selected.
        if (c.period != 0 && st.sample != 0) {
            end_note(k);
            const SampleInfo& s = song.samples[st.sample];
            // A too-short sample or volume 0 still ends the previous note but starts none, which
            // leaves the track silent.
            const bool heard = s.length >= SILENT_SAMPLE_BYTES && st.volume > 0;
            if (heard) {
                ReadNote note{};
                note.start = k;
                // This is provisional and is shortened later by the next onset, a cut or the
                // sample's end.
                note.rows = n - k;
                note.midi = uint8_t(pitched_key(c.period));
                note.track = uint8_t(track);
                note.period = c.period;
                note.flat = c.flat;
                note.sample = st.sample;
                note.volume = st.volume;
                note.slide = portamento && sounding;
                note.arpeggio = c.command == ARPEGGIO ? c.param : 0;
                st.note = int(notes.size());
                notes.push_back(note);
                periods.push_back(c.period);
                int end = n;
                if (!loops(s)) {
                    // Written for a value that covers the sample's length, then rests.
                    const int heard_to = std::max(k + 1, row_at_time(rows, k, rows[k].start + sample_seconds(s, c.period)));
                    end = std::min(n, k + value_covering(heard_to - k, rows_per_quarter));
                }
                sound_end.push_back(end);
            }
            st.period = c.period;
        } else if (c.command == SET_VOLUME && c.param == 0) {
            end_note(k);  // C00 cuts the note
        }
        // ECx with x = 0 ends the note on this row; any other x still lets this row sound, so the
        // note ends at the next row.
        if (c.command == EXTENDED && (c.param >> 4) == EXT_CUT) end_note((c.param & 0x0F) == 0 ? k : k + 1);
        if (st.note >= 0 && (c.command == VIBRATO || c.command == VIBRATO_SLIDE)) notes[size_t(st.note)].vibrato = true;
    }
    end_note(n);
    // Looped notes have sound_end equal to n, so only unlooped samples can shorten a note here.
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i].rows = std::min(notes[i].rows, sound_end[i] - notes[i].start);
    }
    // Notes cut on their own row are not heard.
    std::vector<ReadNote> kept;
    std::vector<uint16_t> kept_periods;
    // Dropping notes of zero rows keeps periods in step with the kept notes.
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].rows > 0) {
            kept.push_back(notes[i]);
            kept_periods.push_back(periods[i]);
        }
    periods = kept_periods;
    return kept;
}

// A rest shorter than an eighth between two notes of one staff goes to the
// note before it: a musician writes a longer value there, not a 32nd rest.
void absorb_small_rests(std::vector<ReadNote>& notes, int rows_per_quarter) {
    // With 4 rows a quarter only a 1-row gap is absorbed; with 8 rows a quarter, gaps of up to 3
    // rows are. Overlaps (negative gaps) are left alone.
    const int absorbed = rows_per_quarter / 2 - 1;  // rows shorter than an eighth
    // Drums and pitched notes are handled in separate passes, so a drum between two pitched notes
    // does not block absorption and a pitched note never takes a drum's gap.
    for (bool drum : {false, true}) {
        ReadNote* before = nullptr;
        for (ReadNote& n : notes) {
            if (n.drum != drum) continue;
            if (before != nullptr) {
                const int gap = n.start - (before->start + before->rows);
                if (gap > 0 && gap <= absorbed) before->rows += gap;
            }
            before = &n;
        }
    }
}

struct ProgramWord {
    const char* word;
    uint8_t program;
};
// General MIDI programs (0-based) for words a sample name often holds.
constexpr ProgramWord PROGRAM_WORDS[] = {
    {"piano", 0},   {"organ", 16},   {"guitar", 25}, {"gtr", 25},     {"bass", 33},    {"string", 48},
    {"violin", 40}, {"choir", 52},   {"voice", 53},  {"vox", 53},     {"trumpet", 56}, {"brass", 61},
    {"sax", 65},    {"flute", 73},   {"pad", 88},    {"lead", 80},    {"bell", 14},    {"harp", 46},
};
constexpr uint8_t PROGRAM_LOW = 33;   // Electric Bass (finger) for a sample played low
constexpr uint8_t PROGRAM_OTHER = 0;  // Acoustic Grand Piano
constexpr int LOW_MEDIAN_MIDI = 48;

uint8_t program_for(const std::string& name, int median_midi) {
    std::string lower = name;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // The first table word found anywhere in the name wins, so table order decides. "Bass Guitar"
    // gets 25, because "guitar" comes before "bass".
    for (const ProgramWord& w : PROGRAM_WORDS)
        if (lower.find(w.word) != std::string::npos) return w.program;
    // With no word found, the median pitch decides: below MIDI 48 the sample gets the bass
    // program, otherwise the piano.
    return median_midi < LOW_MEDIAN_MIDI ? PROGRAM_LOW : PROGRAM_OTHER;
}

// Bars begin every `bar_rows` rows of a pattern and where the walk leaves
// the pattern's row order.
std::vector<ReadBar> find_bars(const std::vector<PlayedRow>& rows, int bar_rows) {
    std::vector<ReadBar> bars;
    for (int k = 0; k < int(rows.size()); ++k) {
        const bool follows = k > 0 && rows[k].position == rows[k - 1].position && rows[k].row == rows[k - 1].row + 1;
        // For example, with 16-row bars, a break into row 8 opens a bar there and row 16 opens the
        // next one. Each bar's row count grows row by row.
        if (bars.empty() || !follows || rows[k].row % bar_rows == 0) bars.push_back({k, 0});
        ++bars.back().rows;
    }
    return bars;
}

std::vector<TempoChange> find_tempos(const std::vector<PlayedRow>& rows, int rows_per_quarter) {
    std::vector<TempoChange> out;
    // current is the beat of the last recorded change, and shown is the last beat that was marked
    // for display.
    double current = -1, shown = -1;
    for (int k = 0; k < int(rows.size()); ++k) {
        // A pattern delay repeats the row, so its beat is slower by that factor.
        const double bpm = beat_bpm(rows[k].speed, rows[k].tempo, rows_per_quarter) / rows[k].repeats;
        const bool commands =
            k == 0 || rows[k].speed != rows[k - 1].speed || rows[k].tempo != rows[k - 1].tempo;
        // A row is recorded when its beat differs or its speed or tempo commands change, even if
        // the beat itself stays the same.
        if (std::fabs(bpm - current) < 1e-9 && !commands) continue;
        // Delayed rows record the change but are not shown, so the displayed beat is the undelayed
        // one.
        const bool show = rows[k].repeats == 1 && std::fabs(bpm - shown) > 1e-9;
        out.push_back({k, bpm, show, commands, rows[k].speed, rows[k].tempo});
        if (show) shown = bpm;
        current = bpm;
    }
    return out;
}

bool value_fits(int at, int v) {
    constexpr int HALF_BAR = ROWS_PER_BAR / 2;
    const bool dotted = v == 3 || v == 6 || v == 12 || v == 24;
    // Values are in 32nds. A plain value must start on a multiple of itself; a dotted value must
    // start on a multiple of its undotted length, so 6 needs multiples of 8 and 3 needs multiples
    // of 4.
    const int grid = dotted ? v / 3 * 4 : v;
    const bool within_beat = at / ROWS_PER_QUARTER == (at + v - 1) / ROWS_PER_QUARTER;
    // Values under a quarter that stay inside one beat are excused from the grid: 1 and 3 may
    // start anywhere in the beat, others on any even offset. For example, 4 at offset 2 fits.
    if (at % grid != 0 && !(v < ROWS_PER_QUARTER && within_beat && (v == 1 || v == 3 || at % 2 == 0)))
        return false;
    // Only a value starting at the bar's beginning may cross the half bar.
    if (at != 0 && at < HALF_BAR && at + v > HALF_BAR) return false;
    return true;
}

}  // namespace

// Greedy: takes the longest value that fits and ends by to. A value of 1 always passes value_fits,
// so every pass advances. For 0 to 10 the result is {8, 2}; the result is empty when from >= to.
std::vector<int> spell_rows(int from, int to) {
    static constexpr int VALUES[] = {32, 24, 16, 12, 8, 6, 4, 3, 2, 1};
    std::vector<int> out;
    while (from < to) {
        for (int v : VALUES)
            if (from + v <= to && value_fits(from, v)) {
                out.push_back(v);
                from += v;
                break;
            }
    }
    return out;
}

int pitched_key(uint16_t period) { return std::clamp(midi_of_period(period), 0, 127); }

// Speed 6 at tempo 125 gives 6 * 2.5 / 125 = 0.12 s a row.
double row_seconds(int speed, int tempo) { return speed * SECONDS_PER_TICK_AT_TEMPO_1 / tempo; }

double quarter_bpm(int speed, int tempo) { return bpm_of({speed, tempo}); }

double beat_bpm(int speed, int tempo, int rows_per_quarter) {
    // A beat of fewer rows than 8 is faster. At {6, 125} a quarter is 62.5 bpm, and with 4 rows a
    // beat the beat is 125 bpm.
    return quarter_bpm(speed, tempo) * ROWS_PER_QUARTER / rows_per_quarter;
}

int choose_rows_per_quarter(const std::vector<PlayedRow>& rows, double odd_onsets) {
    // The rows a minute that sound longest.
    std::vector<std::pair<double, double>> spans;  // rows a minute, seconds
    // Each played row contributes its rate and its duration. The duration includes any pattern
    // delay, while the rate does not.
    for (const PlayedRow& r : rows) spans.push_back({60.0 / row_seconds(r.speed, r.tempo), r.seconds()});
    std::sort(spans.begin(), spans.end());
    // An empty walk falls back to the rate of the default speed and tempo, 500 rows a minute.
    double best_rate = 60.0 / row_seconds(DEFAULT_SPEED, DEFAULT_TEMPO), best_seconds = -1;
    for (size_t i = 0; i < spans.size();) {
        double seconds = 0;
        size_t j = i;
        // Equal rates from different pairs, such as {3, 125} and {6, 250}, are grouped within 1e-6
        // and their seconds summed.
        for (; j < spans.size() && std::fabs(spans[j].first - spans[i].first) < 1e-6; ++j) seconds += spans[j].second;
        if (seconds > best_seconds) {
            best_seconds = seconds;
            best_rate = spans[i].first;
        }
        i = j;
    }
    // The shortest step the music takes is a 16th: one row, or two where
    // notes (almost) never start on an odd row. That choice when its tempo
    // is one a player counts; else the in-range choice nearest to it (the
    // quarter nearer ♩ = 120 between two as near); else the nearest range.
    const int preferred = odd_onsets < PAIRED_ROWS_ODD_SHARE ? 2 * DEFAULT_ROWS_PER_QUARTER : DEFAULT_ROWS_PER_QUARTER;
    auto in_range = [&](int r) { return best_rate / r >= SLOWEST_BEAT_BPM - 1e-9 && best_rate / r <= FASTEST_BEAT_BPM + 1e-9; };
    int chosen = preferred;
    double nearest = 1e18;
    for (int r : ROWS_PER_QUARTER_CHOICES) {
        const double bpm = best_rate / r;
        // The distance from the preferred choice, in octaves times 1000, outweighs any difference
        // in beat, so the nearest in-range choice wins. The closeness to 120 bpm only separates
        // choices equally far from the preferred one. Any out-of-range choice costs over 1e9 and
        // so loses to every in-range one.
        const double off = in_range(r)
                               ? std::fabs(std::log2(double(r) / preferred)) * 1000 + std::fabs(bpm - 120)
                               : 1e9 + std::min(std::fabs(bpm - SLOWEST_BEAT_BPM), std::fabs(bpm - FASTEST_BEAT_BPM));
        if (off < nearest) {
            nearest = off;
            chosen = r;
        }
    }
    return chosen;
}

int choose_bar_rows(const std::vector<PlayedRow>& rows, int rows_per_quarter) {
    // The runs of rows the walk plays in pattern order from a pattern's row 0.
    const int four = 4 * rows_per_quarter, three = 3 * rows_per_quarter;
    int fit_four = 0, fit_three_only = 0;
    size_t k = 0;
    while (k < rows.size()) {
        size_t end = k + 1;
        while (end < rows.size() && rows[end].position == rows[end - 1].position && rows[end].row == rows[end - 1].row + 1)
            ++end;
        const int length = int(end - k);
        if (rows[k].row == 0) {  // a run entered mid-pattern says nothing of the bar
            if (length % four == 0) fit_four += length;
            else if (length % three == 0) fit_three_only += length;
        }
        k = end;
    }
    return fit_three_only > fit_four ? three : four;
}

// The walk stops at the end of the order list, at a missing pattern, at speed command F00, or at
// the first row visited a second time. That return ends the song, so a looping module is read
// once. The effects of all channels are gathered first and then applied together.
std::vector<PlayedRow> walk_song(const SongRecord& song) {
    std::vector<PlayedRow> out;
    const int length = std::min<int>(song.song_length, MAX_PATTERNS);
    // The order length is capped at MAX_PATTERNS, so positions beyond it are never walked.
    std::vector<std::array<bool, PATTERN_ROWS>> visited(size_t(length), std::array<bool, PATTERN_ROWS>{});
    int speed = DEFAULT_SPEED, tempo = DEFAULT_TEMPO;
    // Pattern-loop start rows and remaining counts are kept per channel, as each channel may hold
    // its own loop.
    int loop_row[MOD_CHANNELS] = {}, loop_count[MOD_CHANNELS] = {};
    double time = 0;
    int pos = 0, row = 0;
    while (pos < length && song.patterns[song.order[pos]] != nullptr && !visited[size_t(pos)][size_t(row)]) {
        visited[size_t(pos)][size_t(row)] = true;
        const PatternBlock& block = *song.patterns[song.order[pos]];
        int jump = -1, break_row = -1, delay = -1, loop_to = -1;
        bool stop = false;
        for (int ch = 0; ch < MOD_CHANNELS; ++ch) {
            const uint16_t w = block.cells[row][ch].effect_word;
            const uint8_t cmd = effect_command(w), par = effect_param(w), x = par & 0x0F;
            switch (cmd) {
                case SET_SPEED:
                    // Values below FIRST_TEMPO_COMMAND set the speed and larger ones set the
                    // tempo. When several channels set the same thing, the later channel wins.
                    if (par == 0) stop = true;
                    else if (par < FIRST_TEMPO_COMMAND) speed = par;
                    else tempo = par;
                    break;
                case JUMP: jump = par; break;
                case BREAK: {
                    // The break parameter is read as two decimal digits, so 0x32 means row 32.
                    const int r = (par >> 4) * 10 + x;
                    break_row = r > MAX_ROW ? 0 : r;
                    break;
                }
                case EXTENDED:
                    // Only the first pattern delay across the channels counts.
                    if ((par >> 4) == EXT_DELAY_PATTERN && delay < 0) delay = x;
                    if ((par >> 4) == EXT_LOOP) {
                        if (x == 0) loop_row[ch] = row;
                        else if (loop_count[ch] == 0) {
                            loop_count[ch] = x;
                            loop_to = loop_row[ch];
                        } else if (--loop_count[ch] > 0) {
                            loop_to = loop_row[ch];
                        }
                    }
                    break;
                default: break;
            }
        }
        if (stop) break;
        // The row's duration covers 1 + delay plays, and the time advances by it before the next
        // row.
        PlayedRow r{uint8_t(pos), uint8_t(row), uint8_t(speed), uint8_t(tempo), uint8_t(1 + std::max(delay, 0)), time};
        out.push_back(r);
        time += r.seconds();
        if (loop_to >= 0) {
            // A loop plays its rows again: they are not a return of the song.
            for (int q = loop_to; q <= row; ++q) visited[size_t(pos)][size_t(q)] = false;
            row = loop_to;
        } else if (jump >= 0 || break_row >= 0) {
            // A jump without a break lands on row 0, and a break alone goes to the next position.
            // A change of pattern forgets every channel's loop start.
            pos = jump >= 0 ? jump : pos + 1;
            row = break_row >= 0 ? break_row : 0;
            for (int& c : loop_row) c = 0;
        } else if (++row == PATTERN_ROWS) {
            row = 0;
            ++pos;
            for (int& c : loop_row) c = 0;
        }
    }
    return out;
}

uint8_t drum_key(double brightness, uint16_t period, double seconds) {
    constexpr double LOW_HZ = 300, MID_HZ = 1000, HIGH_HZ = 3000, SHORT_SECONDS = 0.25;
    // With no brightness known, only the played period decides: at period 428 or above the drum is
    // a bass drum, otherwise a snare.
    if (brightness <= 0) return period >= REFERENCE_PERIOD ? GM_BASS_DRUM : GM_SNARE;  // bytes unknown
    // The brightness is rescaled to the played period, so doubling the period halves the pitch.
    // For example, brightness 800 at period 214 gives 1600 Hz, a snare. The max guards against
    // period 0.
    const double hz = brightness * REFERENCE_PERIOD / std::max<uint16_t>(period, 1);
    if (hz < LOW_HZ) return GM_BASS_DRUM;
    if (hz < MID_HZ) return GM_LOW_TOM;
    if (hz < HIGH_HZ) return GM_SNARE;
    return seconds < SHORT_SECONDS ? GM_CLOSED_HI_HAT : GM_CRASH;
}

namespace {

struct Dynamic {
    // Steps are checked from loudest down, so each mark covers volumes from its own value up to
    // the next step.
    int from;  // lowest volume of the step
    const char* mark;
};
// Steps of about 4 dB under full volume (64).
constexpr Dynamic DYNAMICS[] = {{56, "ff"}, {44, "f"}, {32, "mf"}, {22, "mp"}, {12, "p"}, {6, "pp"}, {1, "ppp"}};

}  // namespace

const char* dynamic_for_volume(int volume) {
    // For example, volume 40 is below 44 but at least 32, so it gives "mf". Volume 0 or less gives
    // an empty mark.
    for (const Dynamic& d : DYNAMICS)
        if (volume >= d.from) return d.mark;
    return "";
}

int dynamic_step(int volume) {
    // Numbers the steps 7 for "ff" down to 1 for "ppp", and 0 below them, so 40 gives 5.
    int step = int(std::size(DYNAMICS));
    for (const Dynamic& d : DYNAMICS) {
        if (volume >= d.from) return step;
        --step;
    }
    return 0;
}

uint8_t velocity_for_volume(int volume) {
    const int v = std::clamp(volume, 0, MAX_VOLUME);
    // Rounds to nearest: 64 gives 127 and 32 gives 64. Volume 0 still gives velocity 1, the lowest
    // that sounds.
    return uint8_t(std::max(1, (v * 127 + MAX_VOLUME / 2) / MAX_VOLUME));
}

std::string clean_sample_name(const std::string& raw) {
    std::string out;
    bool gap = false;
    for (unsigned char c : raw) {
        // Letters, digits, listed punctuation and bytes of 0xC0 and above are kept. Any run of
        // other characters becomes one space between kept text, and leading or trailing runs
        // vanish, so "##Bass__Line##" gives "Bass Line".
        const bool keep = std::isalnum(c) || c >= 0xC0 || c == '.' || c == ',' || c == '\'' || c == '&' ||
                          c == '-' || c == '/' || c == '(' || c == ')' || c == '!' || c == '?' || c == '+';
        if (!keep) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += char(c);
    }
    // Punctuation alone is decoration too.
    const bool has_word = std::any_of(out.begin(), out.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0xC0;
    });
    return has_word ? out : std::string();
}

namespace {

// Matched with holds_word, so a word must start at a word boundary.
constexpr const char* INSTRUMENT_WORDS[] = {
    "bass", "kick", "bd", "snare", "sd", "hat", "hh", "cymbal", "crash", "ride", "tom", "clap", "drum", "perc",
    "piano", "organ", "guitar", "gtr", "string", "violin", "cello", "choir", "voice", "vox", "trumpet", "brass",
    "sax", "flute", "pad", "lead", "synth", "bell", "harp", "horn", "marimba", "chord", "arp", "pluck", "strings",
};
// Matched as plain substrings, so a trailing or leading space confines a short word to word edges.
constexpr const char* MESSAGE_WORDS[] = {
    "hello", "hi ", "greet", "thank", "call", "board", "world", "by ", "from", "music", "made", "written",
    "copyright", "(c)", "http", "www", "@", ":", "+", "tel", "phone", "the ", " the", "and ", "for ", "you",
};
constexpr size_t SHORT_NAME_CHARS = 12;
constexpr int SHORT_NAME_WORDS = 2;

bool holds_word(const std::string& lower, const char* word) {
    // A whole word, or the start of one ("strings", "kick2").
    const size_t n = std::strlen(word);
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
        const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
        // Words of 4 or more letters also match as the start of a longer word ("strings"); shorter
        // ones need a non-letter after them, so "bd" is found in "bd2" but not in "bdrum".
        const bool ends = at + n >= lower.size() || !std::isalpha(static_cast<unsigned char>(lower[at + n])) || n >= 4;
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

bool reads_as_instrument(const std::string& cleaned) {
    std::string lower;
    for (char c : cleaned) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return false;
    // The checks run in order: a message word rejects first, even if an instrument word is also
    // present.
    for (const char* w : MESSAGE_WORDS)
        if (lower.find(w) != std::string::npos) return false;
    int digits = 0, most_digits = 0;
    for (char c : lower) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        most_digits = std::max(most_digits, digits);
    }
    if (most_digits >= 3) return false;  // a date, a phone number, a year
    for (const char* w : INSTRUMENT_WORDS)
        if (holds_word(lower, w)) return true;
    // Cleaned names have single spaces, so counting spaces counts words.
    const int words = 1 + int(std::count(lower.begin(), lower.end(), ' '));
    if (lower.size() > SHORT_NAME_CHARS || words > SHORT_NAME_WORDS) return false;
    // Letters, then at most digits and plain separators at the end.
    size_t i = 0;
    while (i < lower.size() && (std::isalpha(static_cast<unsigned char>(lower[i])) || lower[i] == ' ' ||
                                static_cast<unsigned char>(lower[i]) >= 0xC0))
        ++i;
    // For example, "zap-01" passes as a short name, while "01a" fails here and "x!" fails on the
    // '!'.
    if (i == 0) return false;
    for (; i < lower.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(lower[i])) && lower[i] != '-' && lower[i] != '.' && lower[i] != ' ')
            return false;
    return true;
}

void guess_key(const std::array<double, 12>& weight, int& fifths, bool& minor) {
    static constexpr double MAJOR[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    static constexpr double MINOR[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    // Takes the Pearson correlation of the pitch-class weights, rotated so the tonic sits at index
    // 0, against a key profile. When either side is flat the result is -2, below any real
    // correlation.
    auto correlate = [&](const double* profile, int tonic) {
        double mw = 0, mp = 0;
        for (int i = 0; i < 12; ++i) {
            mw += weight[size_t(i)];
            mp += profile[i];
        }
        mw /= 12;
        mp /= 12;
        double num = 0, dw = 0, dp = 0;
        for (int i = 0; i < 12; ++i) {
            const double a = weight[size_t((i + tonic) % 12)] - mw, b = profile[i] - mp;
            num += a * b;
            dw += a * a;
            dp += b * b;
        }
        return dw > 0 && dp > 0 ? num / std::sqrt(dw * dp) : -2.0;
    };
    double best = -3;
    int best_tonic = 0;
    bool best_minor = false;
    for (int tonic = 0; tonic < 12; ++tonic)
        for (bool m : {false, true}) {
            const double r = correlate(m ? MINOR : MAJOR, tonic);
            // Ties keep the earlier candidate, so an all-zero weight, where every candidate scores
            // -2, gives C major.
            if (r > best + 1e-12) {
                best = r;
                best_tonic = tonic;
                best_minor = m;
            }
        }
    // A minor key shares the signature of the major a minor third up.
    const int major_tonic = (best_tonic + (best_minor ? 3 : 0)) % 12;
    // Multiplying by 7 modulo 12 places the tonic on the circle of fifths. D (2) gives 2 sharps, F
    // (5) gives 11, which becomes -1, and F sharp (6) stays 6 sharps.
    int f = (major_tonic * 7) % 12;
    if (f > 6) f -= 12;
    fifths = f;
    minor = best_minor;
}

// The order of steps is fixed: the note grid needs the played rows and the odd-onset share; bars
// and tempos need the grid; and drum lengths need the bars. Sample roles must be known before
// notes are marked as drums.
ScoreReading read_song(const SongRecord& song, int key_sharps, int key_flats, const SampleBrightness& brightness,
                       const DrumMarks& drums) {
    ScoreReading out;
    out.rows = walk_song(song);
    int onsets = 0, odd = 0;
    for (const PlayedRow& r : out.rows)
        for (int t = 1; t <= TRACK_COUNT; ++t)
            if (cell_at(song, r, t).period != 0) {
                ++onsets;
                odd += r.row % 2;
            }
    // A share of zero with no onsets favours the doubled grid.
    out.rows_per_quarter = choose_rows_per_quarter(out.rows, onsets == 0 ? 0.0 : double(odd) / onsets);
    out.bar_rows = choose_bar_rows(out.rows, out.rows_per_quarter);
    out.bars = find_bars(out.rows, out.bar_rows);
    out.tempos = find_tempos(out.rows, out.rows_per_quarter);
    if (!out.rows.empty()) out.seconds = out.rows.back().start + out.rows.back().seconds();

    std::array<std::vector<uint16_t>, TRACK_COUNT + 1> periods;
    std::array<std::set<uint16_t>, SAMPLE_COUNT + 1> pitches;
    std::array<std::vector<int>, SAMPLE_COUNT + 1> midis;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        out.notes[size_t(t)] = read_track(song, out.rows, t, out.rows_per_quarter, periods[size_t(t)]);
        for (size_t i = 0; i < out.notes[size_t(t)].size(); ++i) {
            const ReadNote& n = out.notes[size_t(t)][i];
            // pitches collects each sample's distinct periods, which are later counted for the
            // drum rule, and midis collects every heard pitch for the median.
            pitches[n.sample].insert(periods[size_t(t)][i]);
            midis[n.sample].push_back(n.midi);
        }
    }
    for (int s = 1; s <= SAMPLE_COUNT; ++s) {
        SampleRole& role = out.samples[size_t(s)];
        role.used = !pitches[size_t(s)].empty();
        role.name = clean_sample_name(song.samples[size_t(s)].name);
        const bool instrument = reads_as_instrument(role.name);
        role.message = !role.name.empty() && !instrument;
        role.named = instrument;
        role.written_name = instrument ? role.name : "Instrument " + std::to_string(s);
        // This is set after written_name, so the written name falls back to "Instrument n" while
        // the display name falls back to "Sample n".
        if (role.name.empty()) role.name = "Sample " + std::to_string(s);
        if (!role.used) continue;
        role.drum_by_rule = !loops(song.samples[size_t(s)]) && pitches[size_t(s)].size() <= MAX_DRUM_PITCHES;
        role.drum = drums[size_t(s)] == DrumMark::automatic ? role.drum_by_rule : drums[size_t(s)] == DrumMark::drum;
        std::vector<int>& m = midis[size_t(s)];
        // used guarantees at least one pitch. For an even count this takes the upper of the two
        // middle values.
        std::nth_element(m.begin(), m.begin() + long(m.size() / 2), m.end());
        role.program = program_for(role.name, m[m.size() / 2]);
    }
    std::vector<int> bar_of(out.rows.size(), 0);
    for (size_t b = 0; b < out.bars.size(); ++b)
        for (int i = 0; i < out.bars[b].rows; ++i) bar_of[size_t(out.bars[b].first + i)] = int(b);
    std::array<double, 12> weight{};
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        std::vector<ReadNote>& notes = out.notes[size_t(t)];
        for (size_t i = 0; i < notes.size(); ++i) {
            ReadNote& n = notes[i];
            if (!out.samples[n.sample].drum) {
                // Pitched notes weigh their pitch class by their length in rows, with index 0
                // being C.
                weight[size_t(n.midi % 12)] += n.rows;
                continue;
            }
            const uint16_t period = periods[size_t(t)][i];
            n.drum = true;
            n.slide = false;
            n.arpeggio = 0;
            n.vibrato = false;
            // A drum note drops its slide, arpeggio and vibrato, and its key is chosen from
            // brightness, its period, and the sample's length at that period.
            n.midi = drum_key(brightness[n.sample], period, sample_seconds(song.samples[n.sample], period));
        }
        absorb_small_rests(notes, out.rows_per_quarter);
        // A drum is written for the first value of its span (in 32nds).
        const int k = ROWS_PER_QUARTER / out.rows_per_quarter;
        for (ReadNote& n : notes) {
            if (!n.drum) continue;
            const ReadBar& bar = out.bars[size_t(bar_of[size_t(n.start)])];
            const int at = n.start - bar.first, bar_rows = bar.rows;
            // The span is clipped to the bar's end. For example, with k = 2, a drum lasting 5 rows
            // from the bar's start spells as 8 + 2, so it is written as 4 rows. The max keeps a
            // 32nd, which is 0 rows at k = 2, at one row.
            n.rows = std::max(1, spell_rows(at * k, std::min(at + n.rows, bar_rows) * k).front() / k);
        }
    }
    if (key_sharps != 0 || key_flats != 0) {
        // A stored signature overrides the guess, and sharps win over flats; the mode is then not
        // set here.
        out.key_fifths = key_sharps != 0 ? key_sharps : -key_flats;
    } else {
        guess_key(weight, out.key_fifths, out.key_minor);
        out.key_guessed = true;
    }
    return out;
}

SampleBrightness sample_brightness(const SampleHeads& heads) {
    SampleBrightness out{};
    for (int s = 1; s <= SCORE_SAMPLES; ++s) {
        const std::vector<int8_t>& bytes = heads[size_t(s)];
        const size_t got = std::min(bytes.size(), SAMPLE_HEAD_BYTES);
        int crossings = 0, sign = 0;
        for (size_t i = 0; i < got; ++i) {
            // Zero bytes are skipped, so a crossing is a change between positive and negative
            // across any zeros.
            const int v = bytes[i] > 0 ? 1 : bytes[i] < 0 ? -1 : 0;
            if (v != 0 && sign != 0 && v != sign) ++crossings;
            if (v != 0) sign = v;
        }
        // Two crossings make one wave; played at period 428.
        if (got > 0) out[size_t(s)] = crossings / 2.0 / double(got) * (PAL_HALF_CLOCK / REFERENCE_PERIOD);
    }
    return out;
}

bool read_score(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness, ScoreReading& out,
                const DrumMarks& drums) {
    const int was_resident = store.resident_track;
    SongRecord grid;
    grid.samples = song.samples;
    grid.song_name = song.song_name;
    // Whole records: a rest that names a sample selects it, as in the module read.
    const int count = layout_patterns(grid, store, ExportKind::Pattern, 0, nullptr);
    // The resident track is restored before the count is checked, so it is restored even when
    // nothing was laid out.
    track_records(store, was_resident);  // the resident track as it was
    // With no patterns, out is left unchanged.
    if (count == 0) return false;
    set_linear_order(grid, count);
    // An empty score lays out one empty pattern: nothing was written, nothing plays.
    int longest = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) longest = std::max<int>(longest, store.track_length[t]);
    // Song length 0 makes walk_song return no rows, so the reading has no notes.
    if (longest == 0) grid.song_length = 0;
    out = read_song(grid, store.key_sharps, store.key_flats, brightness, drums);
    // The temporary patterns are freed only after read_song has finished reading them.
    free_patterns(grid);
    return true;
}
