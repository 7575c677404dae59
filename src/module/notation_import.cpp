// From a read score to the four tracks. Each track is laid out as rows
// first, one 32nd a row, exactly as Load lays out a module's rows, and
// then merged by the same pairwise merging; the first row of a rest that
// follows a note is marked so that the note does not swallow it.
#include "module/notation_import.h"

#include <algorithm>
#include <cmath>

#include "module/general_midi.h"
#include "module/import.h"
#include "platform/utf8_text.h"
#include "score/note_entry.h"
#include "score/track_storage.h"

namespace {

constexpr int UNITS_PER_QUARTER = 8;
constexpr double GRID_EPSILON = 1e-6;
constexpr int MAX_KEY_SHOWN = 5;        // sharps or flats the key signature can hold
constexpr double DEFAULT_BPM = 120;     // what notation programs and MIDI assume when nothing is said
constexpr uint8_t SPEED_TEMPO_COMMAND = 0xF;
constexpr uint8_t VOLUME_COMMAND = 0xC;
constexpr uint8_t ARPEGGIO_COMMAND = 0x0;
constexpr uint8_t EXTENDED_COMMAND = 0xE, PATTERN_DELAY = 0xE0;
constexpr int MOST_ARPEGGIO_STEP = 15;

const char* const KEY_NAMES[SEMITONES] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const FLAT_KEY_NAMES[SEMITONES] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

struct Placed {
    int start, end;  // units, end > start
    uint16_t period;
    uint8_t sample;
    uint16_t spelling;
    int16_t volume;
    int source;      // the voice it came from
    uint8_t arpeggio = 0;  // an own file's arpeggio: semitones of its two chord tones
};

// One row of a track while it is laid out.
struct Cell {
    bool note = false;
    bool rest_begins = false;
    uint16_t period = 0;
    uint8_t sample = 0;
    uint16_t effect = 0;       // command and parameter
    bool fixed_effect = false; // a speed or tempo command: nothing overrides it
    bool arpeggio = false;     // the effect is an arpeggio
    bool sounding = false;     // inside a note that began on an earlier row
    uint16_t spelling = 0;
};

// Times far past the last sheet all land on one unit past it; a time that
// is no number (a file's infinite durations cancelling) counts as 0.
int to_unit(double quarters, bool& off_grid) {
    constexpr double BEYOND = double(MAX_TRACK_UNITS) * 4;
    const double u = quarters * UNITS_PER_QUARTER;
    if (!(u >= 0)) return 0;
    if (u > BEYOND) return int(BEYOND);
    const double r = std::round(u);
    if (std::fabs(u - r) > GRID_EPSILON) off_grid = true;
    return int(r);
}

// Period-table index of a key number, moved by octaves into the part of
// the table that sounds in tune (the same mapping as a key played on a
// MIDI keyboard).
int table_index(int key, int& moves) {
    bool moved = false;
    const int index = key_table_index(key, moved);
    moves += moved;
    return index;
}

uint16_t effect_of(uint8_t command, int param) {
    return uint16_t((command << EFFECT_COMMAND_SHIFT) | (param & EFFECT_PARAM_MASK));
}

// The notes of one voice as they will be placed, in time order; within one
// onset the note to keep first comes first (the highest, or for drums the
// sound that matters most).
struct Onset {
    int start;
    std::vector<Placed> notes;
};

std::vector<Onset> voice_onsets(const NotationVoice& v, int source, const ImportMapping& m, int track,
                                int key_fifths, ImportCounts& counts) {
    std::vector<Placed> placed;
    placed.reserve(v.notes.size());
    for (const NotationNote& n : v.notes) {
        // A note counts as moved when its onset was: ends are often cut a
        // little short on purpose (MIDI players' articulation).
        bool off = false, end_off = false;
        const int start = to_unit(n.start, off);
        int end = to_unit(n.start + n.length, end_off);
        counts.rounded += off;
        if (end <= start) end = start + 1;
        Placed p{start, end, 0, m.sample[track], ACCIDENTAL_NONE, n.volume, source};
        int order_key;
        if (v.drums) {
            const DrumSound d = drum_sound_of_key(n.pitch);
            p.period = uint16_t(period_table[DRUM_PERIOD_INDEX]);
            p.sample = m.drum_sample[int(d)];
            order_key = -int(d);
        } else {
            const int index = table_index(n.pitch, counts.octave_moves);
            p.period = uint16_t(period_table[index]);
            p.spelling = key_spelling(index, n.spelling, key_fifths);
            order_key = n.pitch;
        }
        // The order key rides in `source` until sorted; put back after.
        p.source = order_key;
        placed.push_back(p);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.start != b.start ? a.start < b.start : a.source > b.source;
    });
    std::vector<Onset> out;
    for (Placed& p : placed) {
        p.source = source;
        if (out.empty() || out.back().start != p.start) out.push_back({p.start, {}});
        out.back().notes.push_back(p);
    }
    return out;
}

// A track's notes in time order; each new note ends the one before.
struct Lane {
    std::vector<Placed> notes;
    // Whether a note of `source` may begin at `start`: the lane is quiet
    // there, or what sounds is the same voice's (which it then ends).
    bool takes(int start, int source) const {
        if (notes.empty()) return true;
        const Placed& last = notes.back();
        if (last.start >= start) return false;
        return last.end <= start || last.source == source;
    }
};

void drop_note(ImportCounts& counts, int start) {
    if (counts.chord_notes_dropped++ == 0) counts.first_dropped_bar = start / SHEET_UNITS + 1;
}

// The tracks a chord note of `track` may go to, in the order they are
// tried: those no part was given, then (spread) the other parts' tracks.
std::vector<int> chord_tracks(const ImportMapping& m, int track) {
    std::vector<int> out;
    if (m.chords == ChordRule::drop) return out;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        if (m.source[t] == NO_SOURCE) out.push_back(t);
    if (m.chords == ChordRule::spread)
        for (int t = 1; t <= TRACK_COUNT; ++t)
            if (m.source[t] != NO_SOURCE && t != track) out.push_back(t);
    return out;
}

void place_voices(const NotationScore& score, const ImportMapping& m, int key_fifths, Lane (&lanes)[TRACK_COUNT + 1],
                  ImportCounts& counts) {
    // All voices in one walk through time, so that the free tracks go to
    // the chords in the order they come.
    struct Pending {
        int track;
        Onset onset;
    };
    std::vector<Pending> all;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int s = m.source[t];
        if (s < 0 || size_t(s) >= score.voices.size()) continue;
        for (Onset& o : voice_onsets(score.voices[size_t(s)], s, m, t, key_fifths, counts))
            all.push_back({t, std::move(o)});
    }
    std::stable_sort(all.begin(), all.end(), [](const Pending& a, const Pending& b) { return a.onset.start < b.onset.start; });
    std::vector<int> tracks_for[TRACK_COUNT + 1];
    for (int t = 1; t <= TRACK_COUNT; ++t) tracks_for[t] = chord_tracks(m, t);
    for (size_t first = 0; first < all.size();) {
        size_t last = first;
        while (last < all.size() && all[last].onset.start == all[first].onset.start) ++last;
        // The parts' own notes of this moment first: a track whose part
        // plays now is not free for another part's chord.
        for (size_t k = first; k < last; ++k) lanes[all[k].track].notes.push_back(all[k].onset.notes[0]);
        for (size_t k = first; k < last; ++k) {
            const std::vector<Placed>& notes = all[k].onset.notes;
            const std::vector<int>& tracks = tracks_for[all[k].track];
            size_t next = 0;
            for (size_t i = 1; i < notes.size(); ++i) {
                bool placed = false;
                while (next < tracks.size() && !placed) {
                    Lane& lane = lanes[tracks[next++]];
                    if (lane.takes(notes[i].start, notes[i].source)) {
                        lane.notes.push_back(notes[i]);
                        placed = true;
                    }
                }
                if (!placed) drop_note(counts, notes[i].start);
            }
        }
        first = last;
    }
}

// A file this program wrote: each note at its row, on its track, with its
// sample and the period of its key. The notes one track has at one row are
// a note and its arpeggio's chord tones, which become the arpeggio again.
void place_as_written(const NotationScore& score, int key_fifths, Lane (&lanes)[TRACK_COUNT + 1],
                      ImportCounts& counts) {
    struct Own {
        Placed placed;
        int key;
    };
    std::vector<Own> by_track[TRACK_COUNT + 1];
    for (size_t v = 0; v < score.voices.size(); ++v)
        for (const NotationNote& n : score.voices[v].notes) {
            if (n.own_track < 1 || n.own_track > TRACK_COUNT || n.own_sample < 1) {
                ++counts.unmarked_notes;
                continue;
            }
            const int start = own_row(score.own, n.start);
            const int end = std::max(start + 1, own_row(score.own, n.start + n.length));
            const int index = table_index(n.own_key, counts.octave_moves);
            Placed p{start, end, uint16_t(period_table[index]), n.own_sample,
                     key_spelling(index, score.voices[v].drums ? 0 : n.spelling, key_fifths), n.volume, int(v)};
            by_track[n.own_track].push_back({p, n.own_key});
        }
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        std::vector<Own>& notes = by_track[t];
        std::stable_sort(notes.begin(), notes.end(), [](const Own& a, const Own& b) {
            return a.placed.start != b.placed.start ? a.placed.start < b.placed.start : a.key < b.key;
        });
        for (size_t i = 0; i < notes.size();) {
            size_t j = i + 1;
            Placed base = notes[i].placed;
            int tones = 0;
            for (; j < notes.size() && notes[j].placed.start == base.start; ++j) {
                const int step = notes[j].key - notes[i].key;
                if (tones < 2 && step >= 1 && step <= MOST_ARPEGGIO_STEP)
                    base.arpeggio = uint8_t(tones++ == 0 ? step << 4 : base.arpeggio | step);
                else
                    drop_note(counts, base.start);
            }
            lanes[t].notes.push_back(base);
            i = j;
        }
    }
}

// The rows of one lane, notes cut where the next begins.
void lay_out(const Lane& lane, std::vector<Cell>& cells, int length, ImportCounts& counts) {
    for (size_t i = 0; i < lane.notes.size(); ++i) {
        const Placed& n = lane.notes[i];
        if (n.start >= length) {
            ++counts.past_end;
            continue;
        }
        int end = std::min(n.end, length);
        if (i + 1 < lane.notes.size()) end = std::min(end, lane.notes[i + 1].start);
        Cell& c = cells[size_t(n.start)];
        c.note = true;
        c.period = n.period;
        c.sample = n.sample;
        c.spelling = n.spelling;
        if (n.arpeggio != 0) {
            c.effect = effect_of(ARPEGGIO_COMMAND, n.arpeggio);
            c.arpeggio = true;
        }
        for (int u = n.start + 1; u < end; ++u) cells[size_t(u)].sounding = true;
        if (end < length && (i + 1 >= lane.notes.size() || lane.notes[i + 1].start > end))
            cells[size_t(end)].rest_begins = true;
    }
}

void add_volumes(const Lane& lane, std::vector<Cell>& cells, int length, const SongRecord& song) {
    for (const Placed& n : lane.notes) {
        if (n.volume < 0 || n.start >= length) continue;
        const SampleInfo& s = song.samples[std::min<size_t>(n.sample, SAMPLE_COUNT)];
        const int own = n.sample == 0 || s.length == 0 ? MOD_MAX_VOLUME : s.volume;
        // A row has one effect: an arpeggio's chord tones are heard, a volume only shades them.
        Cell& c = cells[size_t(n.start)];
        if (n.volume != own && !c.arpeggio) c.effect = effect_of(VOLUME_COMMAND, n.volume);
    }
}

// A speed or tempo command on the row, on the first track with room:
// first where it splits no sounding note on the page, then anywhere free,
// and last in place of a volume command.
bool place_command(std::vector<Cell> (&cells)[TRACK_COUNT + 1], int unit, uint16_t effect, ImportCounts& counts) {
    for (int pass = 0; pass < 3; ++pass)
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            Cell& c = cells[t][size_t(unit)];
            if (c.fixed_effect) continue;
            if (pass == 0 && (c.effect != 0 || c.sounding)) continue;
            if (pass == 1 && c.effect != 0) continue;
            if (c.effect != 0) ++(c.arpeggio ? counts.arpeggios_dropped : counts.volumes_dropped);
            c.effect = effect;
            c.arpeggio = false;
            c.fixed_effect = true;
            return true;
        }
    return false;
}

void add_tempos(const NotationScore& score, std::vector<Cell> (&cells)[TRACK_COUNT + 1], int length,
                ImportCounts& counts) {
    std::vector<NotationTempo> tempos = score.tempos;
    if (tempos.empty() || tempos.front().start > GRID_EPSILON) tempos.insert(tempos.begin(), {0, DEFAULT_BPM});
    SpeedTempo now{DEFAULT_SPEED, DEFAULT_TEMPO};
    for (size_t i = 0; i < tempos.size(); ++i) {
        bool off = false;
        const int unit = to_unit(tempos[i].start, off);
        if (unit >= length) break;
        // Of several marks on one row the last holds.
        if (i + 1 < tempos.size() && to_unit(tempos[i + 1].start, off) == unit) continue;
        const SpeedTempo want = speed_tempo_for_bpm(tempos[i].bpm);
        bool lost = false;
        if (want.speed != now.speed && !place_command(cells, unit, effect_of(SPEED_TEMPO_COMMAND, want.speed), counts))
            lost = true;
        if (want.tempo != now.tempo && !place_command(cells, unit, effect_of(SPEED_TEMPO_COMMAND, want.tempo), counts))
            lost = true;
        if (lost)
            ++counts.tempo_changes_lost;
        else
            now = want;
    }
}

// An own file's speed and tempo where they change, and its pattern delays,
// as the commands that play them, each on its row.
void add_own_commands(const NotationScore& score, std::vector<Cell> (&cells)[TRACK_COUNT + 1], int length,
                      ImportCounts& counts) {
    SpeedTempo now{DEFAULT_SPEED, DEFAULT_TEMPO};
    const std::vector<OwnMarks::SpeedTempo>& marks = score.own.speed_tempos;
    for (size_t i = 0; i < marks.size(); ++i) {
        const int row = own_row(score.own, marks[i].start);
        if (row >= length) break;
        if (i + 1 < marks.size() && own_row(score.own, marks[i + 1].start) == row) continue;  // the last holds
        bool lost = false;
        if (marks[i].speed != now.speed)
            lost |= !place_command(cells, row, effect_of(SPEED_TEMPO_COMMAND, marks[i].speed), counts);
        if (marks[i].tempo != now.tempo)
            lost |= !place_command(cells, row, effect_of(SPEED_TEMPO_COMMAND, marks[i].tempo), counts);
        counts.tempo_changes_lost += lost;
        if (!lost) now = {marks[i].speed, marks[i].tempo};
    }
    for (const OwnMarks::Delay& d : score.own.delays)
        if (d.row < length && !place_command(cells, d.row, effect_of(EXTENDED_COMMAND, PATTERN_DELAY | (d.repeats - 1)), counts))
            ++counts.tempo_changes_lost;
}

std::vector<NoteRecord> records_of(const std::vector<Cell>& cells) {
    std::vector<NoteRecord> out;
    out.reserve(cells.size());
    for (const Cell& c : cells) {
        if (c.note) {
            out.push_back({c.period, VALUE_32ND, c.sample, uint16_t(c.effect | c.spelling)});
        } else {
            const uint16_t effect = c.effect != 0 ? c.effect : c.rest_begins ? REST_MARKER : 0;
            out.push_back({0, REST_32ND, 0, effect});
        }
    }
    const int count = optimize_records(out.data(), int(out.size()), OPTIMIZE_ALL);
    out.resize(size_t(count));
    for (NoteRecord& r : out)
        if (r.effect_word == REST_MARKER) r.effect_word = 0;
    return out;
}

}  // namespace

std::string key_name(int key, bool flat) {
    const int k = std::clamp(key, 0, 127);
    return std::string((flat ? FLAT_KEY_NAMES : KEY_NAMES)[k % SEMITONES]) + std::to_string(k / SEMITONES - 1);
}

std::string range_name(const ImportSource& source) {
    return key_name(source.lowest, source.flats) + "-" + key_name(source.highest, source.flats);
}

std::vector<ImportSource> import_sources(const NotationScore& score) {
    std::vector<ImportSource> out;
    for (const NotationVoice& v : score.voices) {
        ImportSource s;
        s.name = v.name;
        s.drums = v.drums;
        s.flats = score.has_key && score.key_fifths < 0;
        s.notes = int(v.notes.size());
        s.instrument = !v.instrument.empty() ? v.instrument : v.drums ? "" : gm_program_name(v.program);
        for (const NotationNote& n : v.notes) {
            if (&n == &v.notes.front() || n.pitch < s.lowest) s.lowest = n.pitch;
            if (&n == &v.notes.front() || n.pitch > s.highest) s.highest = n.pitch;
        }
        out.push_back(s);
    }
    return out;
}

ImportMapping default_mapping(const NotationScore& score) {
    ImportMapping m;
    m.as_written = score.own.present;
    int t = 1;
    for (size_t s = 0; s < score.voices.size() && t <= TRACK_COUNT; ++s)
        if (!score.voices[s].notes.empty()) m.source[t++] = int(s);
    return m;
}

ImportResult build_import(const NotationScore& score, const ImportMapping& mapping, const SongRecord& song) {
    ImportResult r;
    bool any = false;
    const bool as_written = mapping.as_written && score.own.present;
    for (int t = 1; t <= TRACK_COUNT && !as_written; ++t) {
        const int s = mapping.source[t];
        if (s != NO_SOURCE && (s < 0 || size_t(s) >= score.voices.size())) {
            r.message = "No Such Part For Track " + std::to_string(t);
            return r;
        }
        if (mapping.sample[t] > SCORE_SAMPLES) {
            r.message = "Track " + std::to_string(t) + " Has No Sample " + std::to_string(mapping.sample[t]);
            return r;
        }
        any |= s != NO_SOURCE && !score.voices[size_t(s)].notes.empty();
    }
    for (uint8_t s : mapping.drum_sample)
        if (s > SCORE_SAMPLES && !as_written) {
            r.message = "No Sample " + std::to_string(s) + " For Drums";
            return r;
        }
    if (as_written)
        for (const NotationVoice& v : score.voices)
            for (const NotationNote& n : v.notes) any |= n.own_track != 0;
    if (!any) {
        r.message = IMPORT_NOTHING_MESSAGE;
        return r;
    }

    const int key = score.has_key ? score.key_fifths : 0;
    r.counts.grace_notes = score.grace_notes;
    if (std::abs(key) > MAX_KEY_SHOWN) r.counts.key_fifths_unshown = key;
    else if (key > 0) r.key_sharps = uint8_t(key);
    else r.key_flats = uint8_t(-key);

    Lane lanes[TRACK_COUNT + 1];
    r.counts.as_written = as_written;
    if (as_written)
        place_as_written(score, key, lanes, r.counts);
    else
        place_voices(score, mapping, key, lanes, r.counts);

    // Every track as long as the score, in whole sheets.
    bool off = false;
    int end_units = as_written ? own_row(score.own, score.end) : to_unit(score.end, off);
    for (const Lane& l : lanes)
        for (const Placed& n : l.notes) end_units = std::max(end_units, n.end);
    const int length = std::min(MAX_TRACK_UNITS, std::max(SHEET_UNITS, (end_units + SHEET_UNITS - 1) / SHEET_UNITS * SHEET_UNITS));

    std::vector<Cell> cells[TRACK_COUNT + 1];
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        cells[t].assign(size_t(length), Cell{});
        lay_out(lanes[t], cells[t], length, r.counts);
        add_volumes(lanes[t], cells[t], length, song);
    }
    if (as_written)
        add_own_commands(score, cells, length, r.counts);
    else
        add_tempos(score, cells, length, r.counts);
    if (as_written) {
        // The file names its samples but holds no sound of them: the bank stays as it is.
        bool listed[SAMPLE_COUNT + 1] = {};
        for (const Lane& l : lanes)
            for (const Placed& n : l.notes) listed[std::min<size_t>(n.sample, SAMPLE_COUNT)] = true;
        for (int s = 1; s <= SAMPLE_COUNT; ++s)
            if (listed[s] && song.samples[size_t(s)].length == 0) r.counts.empty_samples.push_back(s);
    }

    for (int t = 1; t <= TRACK_COUNT; ++t) {
        r.tracks[t] = records_of(cells[t]);
        if (r.tracks[t].size() > size_t(TRACK_SLOTS)) {
            r.message = "Track " + std::to_string(t) + " Needs More Than 4096 Notes";
            return r;
        }
    }
    r.length = int16_t(length);
    // Cut between characters: half a character would be drawn and saved as junk.
    r.song_name = utf8_cut(score.title, SONG_NAME_MAX);
    r.ok = true;
    return r;
}

std::vector<std::string> import_report(const ImportCounts& c) {
    std::vector<std::string> out;
    auto counted = [](int n, const char* one, const char* more) { return std::to_string(n) + (n == 1 ? one : more); };
    auto notes = [&](int n) { return counted(n, " note", " notes"); };
    if (c.as_written) out.push_back(OWN_FILE_LINE);
    if (c.unmarked_notes) out.push_back(notes(c.unmarked_notes) + " without a track mark left out");
    if (!c.empty_samples.empty()) {
        constexpr size_t NAMED = 6;
        std::string line = c.empty_samples.size() == 1 ? "Empty sample it plays:" : "Empty samples it plays:";
        for (size_t i = 0; i < c.empty_samples.size() && i < NAMED; ++i)
            line += (i == 0 ? " " : ", ") + std::to_string(c.empty_samples[i]);
        if (c.empty_samples.size() > NAMED) line += " and " + std::to_string(c.empty_samples.size() - NAMED) + " more";
        out.push_back(line);
    }
    if (c.chord_notes_dropped)
        out.push_back(notes(c.chord_notes_dropped) + " of chords dropped, the first in bar " +
                      std::to_string(c.first_dropped_bar));
    if (c.octave_moves) out.push_back(notes(c.octave_moves) + " moved by octaves into range");
    if (c.rounded) out.push_back(notes(c.rounded) + " off the 32nd grid rounded (tuplets)");
    if (c.grace_notes) out.push_back(counted(c.grace_notes, " grace note", " grace notes") + " left out");
    if (c.past_end) out.push_back(notes(c.past_end) + " past sheet 128 left out");
    if (c.volumes_dropped)
        out.push_back(counted(c.volumes_dropped, " volume change", " volume changes") + " gave way to tempo");
    if (c.arpeggios_dropped)
        out.push_back(counted(c.arpeggios_dropped, " arpeggio", " arpeggios") + " gave way to tempo");
    if (c.tempo_changes_lost)
        out.push_back(counted(c.tempo_changes_lost, " tempo change", " tempo changes") + " found no room");
    if (c.key_fifths_unshown)
        out.push_back("Key of " + std::to_string(std::abs(c.key_fifths_unshown)) +
                      (c.key_fifths_unshown > 0 ? " sharps" : " flats") + " written with accidentals");
    return out;
}

void apply_import(const ImportResult& result, ScoreStore& store, SongRecord& song) {
    clear_all_tracks(store);
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        TrackBuffer& records = edit_track_records(store, t);
        int index = 1;
        for (const NoteRecord& rec : result.tracks[t])
            records.slot(index++) = rec;
        store.next_index[t] = int16_t(index);
        store.track_length[t] = result.length;
    }
    track_records(store, 1);  // track 1 resident, as after a load
    store.key_flats = result.key_flats;
    store.key_sharps = result.key_sharps;
    store.current_sheet = 1;
    if (!result.song_name.empty()) song.song_name = result.song_name;
}

ImportOutcome import_notation_file(const std::string& path, ScoreStore& store, SongRecord& song,
                                   MappingChooser choose, void* context) {
    ImportOutcome out;
    NotationScore score;
    const NotationRead read = read_notation_file(path, score);
    if (!read.ok) {
        out.message = read.message;
        return out;
    }
    ImportMapping mapping = default_mapping(score);
    // A file this program wrote says where every note goes: nothing to choose.
    if (choose && !mapping.as_written && !choose(score, mapping, context)) {
        out.cancelled = true;
        return out;
    }
    const ImportResult result = build_import(score, mapping, song);
    if (!result.ok) {
        out.message = result.message;
        return out;
    }
    apply_import(result, store, song);
    out.imported = true;
    out.report = import_report(result.counts);
    return out;
}
