// MIDI out: the musical reading (score_reading.h) as a Standard MIDI File,
// type 1, 480 ticks a quarter: a tempo track (names, time signatures, the
// tempo map), then one track per module track with its notes from the same
// reading as the MusicXML export, pitched samples on the track's own
// channel with a program change where the sample changes, drums on
// channel 10, velocity from the volume.
#pragma once
#include <string>

#include "module/score_reading.h"
#include "module/song.h"
#include "score/score_model.h"

constexpr int MIDI_TICKS_PER_QUARTER = 480;
// A row lasts MIDI_TICKS_PER_QUARTER / rows a quarter ticks; a row delayed by EEx as many more.

// The marks of a file of this program's own, for its import: sequencer
// meta events (FF 7F) whose data begin with the non-commercial manufacturer
// ID and "DZ", then a type: rows a quarter (R, at tick 0, the first track),
// a delayed row (D row-hi row-lo repeats), speed and tempo (F speed tempo,
// beside each tempo event) and, before each note-on, the note's source
// (N track sample key-of-its-period).
constexpr uint8_t MIDI_META_SEQUENCER = 0x7F;
constexpr uint8_t OWN_MIDI_ID[] = {0x7D, 'D', 'Z'};
constexpr uint8_t OWN_MIDI_ROWS = 'R', OWN_MIDI_DELAY = 'D', OWN_MIDI_SPEED_TEMPO = 'F', OWN_MIDI_NOTE = 'N';

// The file's bytes for a reading; `title` names the tempo track. The tempo
// map follows the speed and tempo; a row held by a pattern delay lasts its
// repeats' worth of ticks (a slowed tempo could not always say it).
std::string reading_to_midi(const ScoreReading& reading, const std::string& title,
                            EffectMode effects = EffectMode::reading);

// The score as the editor holds it (see read_score), `drums` marking
// samples as drums or pitched over the drum rule. Empty when memory ran short.
std::string score_to_midi(ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                          const DrumMarks& drums = {}, EffectMode effects = EffectMode::reading);

// Writes score_to_midi to `path` through a temporary file renamed into
// place, so a failure leaves no file and an earlier file intact.
bool export_midi(const std::string& path, ScoreStore& store, const SongRecord& song, const SampleBrightness& brightness,
                 const DrumMarks& drums = {}, EffectMode effects = EffectMode::reading);
