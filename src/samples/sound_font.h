// Samples for an imported score from a General MIDI sound font: when the
// samples a score is imported into are empty, each part's instrument (its
// MIDI program or MusicXML instrument) and each drum sound its drum parts
// use are recorded from the sound font by FluidSynth, one note each, and
// become 8-bit samples tuned so that the written pitch sounds, looped where
// the instrument sustains, named after the instrument.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/notation_import.h"
#include "module/song.h"

// Where an installed sound font is looked for: $DAVADEZ_SOUND_FONT (when
// set, the only place), then the sound fonts Debian packages install.
std::string find_sound_font();
constexpr const char* NO_SOUND_FONT_MESSAGE =
    "No General MIDI sound font installed (timgm6mb-soundfont): the empty samples stay silent";

// One sample to record.
struct SampleFill {
    int sample = 0;      // 1..30
    bool drum = false;
    int program = 0;     // pitched: General MIDI program
    int key = 0;         // drum: General MIDI percussion key
    int index = 0;       // period-table index the note is recorded at (plays the written pitch there)
    std::string name;    // the instrument's
};

// True when every sample the mapping would play is empty: then drum sounds
// get samples of their own, after the tracks' (5, 6, ...).
bool mapping_samples_empty(const NotationScore& score, const ImportMapping& mapping, const SongRecord& song);
void give_drums_own_samples(const NotationScore& score, ImportMapping& mapping);
// The empty samples the mapping plays and what fills each: a track's part
// fills its sample, a drum part's sounds their drum samples (the key the
// part plays most for each). The first part to use a sample decides it.
std::vector<SampleFill> plan_sample_fill(const NotationScore& score, const ImportMapping& mapping,
                                         const SongRecord& song);

struct RecordedSample {
    std::vector<int8_t> data;  // even length
    uint32_t loop_start = 0, loop_length = 0;  // bytes; no loop: 0, 0
};
// Records one sample from the sound font; false with `error` set when the
// font cannot be read or the instrument is not in it.
bool record_sample(const std::string& font_path, const SampleFill& fill, RecordedSample& out, std::string& error);

// Records every planned sample and puts it in the bank (the sample swap
// file): name, data, loop, volume 64. Lines for the user: none when all went well.
std::vector<std::string> fill_samples(SongRecord& song, const std::string& font_path,
                                      const std::vector<SampleFill>& plan);
