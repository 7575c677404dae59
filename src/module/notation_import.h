// A read score (notation_read.h) made into the four tracks: which part
// plays on which track with which sample, chords split or thinned,
// pitches moved into the period table, times put on the 32nd grid, tempo
// marks as speed and tempo commands, dynamics as volume commands. The
// whole result is built aside and checked before the score is touched,
// so an import either replaces the four tracks or leaves them alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/notation_read.h"
#include "module/notation_tables.h"
#include "module/song.h"
#include "score/score_model.h"

constexpr int NO_SOURCE = -1;
// Drum sounds play at middle C (the ProTracker C-3).
constexpr int DRUM_PERIOD_INDEX = MIDDLE_C_INDEX;
constexpr const char* IMPORT_NOTHING_MESSAGE = "The Score Holds No Notes To Import";
// The first line of the report for a file this program wrote.
constexpr const char* OWN_FILE_LINE = "Tracks and samples as DavaDez wrote them";

// What the mapping dialog lists for one voice of the file.
struct ImportSource {
    std::string name;
    int notes = 0;
    int lowest = 0, highest = 0;  // key numbers, when notes > 0
    bool drums = false;
    bool flats = false;  // the file's key signature has flats: black keys are named as flats
    std::string instrument;  // the file's instrument, else its General MIDI program's name
};
std::vector<ImportSource> import_sources(const NotationScore& score);
// "C4", "F#2" (or "Gb2" with `flat`): a key number as a note name.
std::string key_name(int key, bool flat = false);
// "Eb4-Eb5": a source's lowest and highest note, named as its file spells them.
std::string range_name(const ImportSource& source);

// What happens to the notes of a chord beyond the one the part's track
// keeps: split puts them on the tracks no part was given, spread also on
// other parts' tracks where those rest at that moment, drop leaves them out.
enum class ChordRule : uint8_t { split, spread, drop };

struct ImportMapping {
    int source[TRACK_COUNT + 1] = {NO_SOURCE, NO_SOURCE, NO_SOURCE, NO_SOURCE, NO_SOURCE};  // voice per track
    uint8_t sample[TRACK_COUNT + 1] = {0, 1, 2, 3, 4};  // sample per track (0: none, silent)
    uint8_t drum_sample[DRUM_SOUNDS] = {1, 2, 3, 4, 4, 4};  // sample per drum sound, for drum voices
    ChordRule chords = ChordRule::spread;
    // A file this program wrote: every note on the track and with the
    // sample it was written from; source and sample above are not used.
    bool as_written = false;
};
// The first four voices with notes on tracks 1-4; samples 1-4. A file this
// program wrote is taken as written.
ImportMapping default_mapping(const NotationScore& score);

// What the import did that the user should know, counted.
struct ImportCounts {
    int chord_notes_dropped = 0;
    int first_dropped_bar = 0;     // 1-based, when any were dropped
    int octave_moves = 0;
    int rounded = 0;               // onsets off the 32nd grid (tuplets)
    int grace_notes = 0;
    int past_end = 0;              // notes beyond the last sheet
    int volumes_dropped = 0;       // volume commands that gave way to tempo commands
    int tempo_changes_lost = 0;    // no track had room on the row
    int key_fifths_unshown = 0;    // a key of 6 or 7 sharps or flats: spelled by accidentals
    bool as_written = false;       // a file this program wrote, on its own tracks and samples
    int unmarked_notes = 0;        // notes of such a file that do not say their track: left out
    int arpeggios_dropped = 0;     // arpeggio commands that gave way to tempo
    std::vector<int> empty_samples;  // samples the notes play that hold no sound here
};

struct ImportResult {
    bool ok = false;
    std::string message;  // why not, when !ok
    std::vector<NoteRecord> tracks[TRACK_COUNT + 1];
    int16_t length = 0;  // units of every track
    uint8_t key_flats = 0, key_sharps = 0;
    std::string song_name;  // empty: keep the one there is
    ImportCounts counts;
};

// Builds the tracks without touching any score. `song` gives the samples'
// own volumes (a volume command is written only where a note's volume
// differs from its sample's).
ImportResult build_import(const NotationScore& score, const ImportMapping& mapping, const SongRecord& song);
// The lines that tell the counts, in a fixed order; none when nothing was lost.
std::vector<std::string> import_report(const ImportCounts& counts);
// Replaces the four tracks, the key signature and (when the file names
// one) the song name; the current sheet goes back to the first.
void apply_import(const ImportResult& result, ScoreStore& store, SongRecord& song);

// The whole import of a file: read, let `choose` set the mapping (it starts
// as default_mapping; false cancels), build, and only then replace the
// tracks. Any failure leaves store and song as they were.
struct ImportOutcome {
    bool imported = false;
    bool cancelled = false;
    std::string message;              // why not, when neither imported nor cancelled
    std::vector<std::string> report;  // import_report, when imported
};
using MappingChooser = bool (*)(const NotationScore& score, ImportMapping& mapping, void* context);
ImportOutcome import_notation_file(const std::string& path, ScoreStore& store, SongRecord& song,
                                   MappingChooser choose = nullptr, void* context = nullptr);
