// MusicXML export: the score as a partwise MusicXML 4.0 document a
// musician can play from, written from the musical reading
// (score_reading.h) that the MIDI export shares. One part per track,
// "Track 1".."Track 4"; durations counted in 32nds (8 divisions a quarter).
#pragma once
#include <cstdint>
#include <string>

#include "module/score_reading.h"
#include "module/song.h"
#include "score/score_model.h"

constexpr int MUSICXML_DIVISIONS = 8;  // a 32nd note is one division
// What marks a file as this program's own, for its import: the rows the
// export writes a quarter (with "DavaDez" as the software) and, in a tempo's
// sound, the module's speed and tempo.
constexpr const char* OWN_ROWS_PER_QUARTER_FIELD = "davadez-rows-per-quarter";
constexpr const char* OWN_SPEED_TEMPO_PLAY = "davadez-speed-tempo";
constexpr const char* OWN_SOURCE_PLAY = "davadez-source";  // in a note: "track sample key"
constexpr int MUSICXML_TREBLE_STAFF = 1;
constexpr int MUSICXML_BASS_STAFF = 2;

// A written pitch: step letter, alteration in semitones, octave (4 holds
// middle C).
struct XmlPitch {
    char step;
    int alter;
    int octave;
};

// The pitch of a period with the track's spelling: a black key flagged flat
// is the flat of the letter above, anything else on a black key the sharp
// of the letter below. Octaves above 9, which MusicXML cannot write, are
// folded down into octave 9.
XmlPitch musicxml_pitch(uint16_t period, uint16_t effect_word);

// The staff the editor draws the note on: 1 treble (middle C and above as
// drawn), 2 bass.
int musicxml_staff(uint16_t period, uint16_t effect_word);

// The pitch of MIDI key `midi`, a black key spelled flat or sharp.
XmlPitch spell_midi(int midi, bool flat);

// The words over the first note of a run of one arpeggio (0xy on `midi`)
// when effects are written for reading: "arp. C–E–G", tones low to high,
// each once.
std::string arpeggio_name(int midi, uint8_t arpeggio, bool flat);

// The document for a reading; `title` is the module's name.
std::string reading_to_musicxml(const ScoreReading& reading, const std::string& title,
                                EffectMode effects = EffectMode::reading);

// The whole score, `drums` marking samples as drums or pitched over the
// drum rule. Makes every track resident in turn and leaves the track that
// was resident resident again. Empty when memory ran short.
std::string score_to_musicxml(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                              const DrumMarks& drums = {}, EffectMode effects = EffectMode::reading);

// Writes score_to_musicxml to `path` through a temporary file renamed into
// place, so a failure leaves no file and an earlier file intact.
bool export_musicxml(const std::string& path, ScoreStore& store, const SongRecord& song,
                     const SampleBrightness& brightness, int* error = nullptr, const DrumMarks& drums = {},
                     EffectMode effects = EffectMode::reading);
