// From a read score to the four tracks. Each track is laid out as rows
// first, one 32nd a row, exactly as Load lays out a module's rows, and
// then merged by the same pairwise merging; the first row of a rest that
// follows a note is marked so that the note does not swallow it.
#include "module/notation_import.h"

#include <algorithm>
#include <cmath>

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

const char* const KEY_NAMES[SEMITONES] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const FLAT_KEY_NAMES[SEMITONES] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

struct Placed {
    int start, end;  // units, end > start
    uint16_t period;
    uint8_t sample;
    uint16_t spelling;
    int16_t volume;
    int source;      // the voice it came from
};

// One row of a track while it is laid out.
struct Cell {
    bool note = false;
    bool rest_begins = false;
    uint16_t period = 0;
    uint8_t sample = 0;
    uint16_t effect = 0;       // command and parameter
    bool fixed_effect = false; // a speed or tempo command: nothing overrides it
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

// Period-table index of a key number, moved by octaves into the table
// (the same mapping as a key played on a MIDI keyboard).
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

void place_voices(const NotationScore& score, const ImportMapping& m, int key_fifths, Lane (&lanes)[TRACK_COUNT + 1],
                  ImportCounts& counts) {
    std::vector<int> free_tracks;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        if (m.source[t] == NO_SOURCE) free_tracks.push_back(t);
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
    for (const Pending& p : all) {
        const std::vector<Placed>& notes = p.onset.notes;
        lanes[p.track].notes.push_back(notes[0]);
        size_t next_free = 0;
        for (size_t i = 1; i < notes.size(); ++i) {
            bool placed = false;
            if (m.chords == ChordRule::split)
                while (next_free < free_tracks.size() && !placed) {
                    Lane& lane = lanes[free_tracks[next_free++]];
                    if (lane.takes(notes[i].start, notes[i].source)) {
                        lane.notes.push_back(notes[i]);
                        placed = true;
                    }
                }
            if (!placed) drop_note(counts, notes[i].start);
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
        if (n.volume != own) cells[size_t(n.start)].effect = effect_of(VOLUME_COMMAND, n.volume);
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
            if (c.effect != 0) ++counts.volumes_dropped;
            c.effect = effect;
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
    int t = 1;
    for (size_t s = 0; s < score.voices.size() && t <= TRACK_COUNT; ++s)
        if (!score.voices[s].notes.empty()) m.source[t++] = int(s);
    return m;
}

ImportResult build_import(const NotationScore& score, const ImportMapping& mapping, const SongRecord& song) {
    ImportResult r;
    bool any = false;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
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
        if (s > SCORE_SAMPLES) {
            r.message = "No Sample " + std::to_string(s) + " For Drums";
            return r;
        }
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
    place_voices(score, mapping, key, lanes, r.counts);

    // Every track as long as the score, in whole sheets.
    bool off = false;
    int end_units = to_unit(score.end, off);
    for (const Lane& l : lanes)
        for (const Placed& n : l.notes) end_units = std::max(end_units, n.end);
    const int length = std::min(MAX_TRACK_UNITS, std::max(SHEET_UNITS, (end_units + SHEET_UNITS - 1) / SHEET_UNITS * SHEET_UNITS));

    std::vector<Cell> cells[TRACK_COUNT + 1];
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        cells[t].assign(size_t(length), Cell{});
        lay_out(lanes[t], cells[t], length, r.counts);
        add_volumes(lanes[t], cells[t], length, song);
    }
    add_tempos(score, cells, length, r.counts);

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
    if (c.chord_notes_dropped)
        out.push_back(notes(c.chord_notes_dropped) + " of chords dropped, the first in bar " +
                      std::to_string(c.first_dropped_bar));
    if (c.octave_moves) out.push_back(notes(c.octave_moves) + " moved by octaves into range");
    if (c.rounded) out.push_back(notes(c.rounded) + " off the 32nd grid rounded (tuplets)");
    if (c.grace_notes) out.push_back(counted(c.grace_notes, " grace note", " grace notes") + " left out");
    if (c.past_end) out.push_back(notes(c.past_end) + " past sheet 128 left out");
    if (c.volumes_dropped)
        out.push_back(counted(c.volumes_dropped, " volume change", " volume changes") + " gave way to tempo");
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
    if (choose && !choose(score, mapping, context)) {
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
