// Samples for an imported score from a General MIDI sound font: which
// empty samples are filled with which instrument, and what a recorded
// sample holds (tuned to the written pitch, looped where it sustains).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "module/general_midi.h"
#include "module/notation_read.h"
#include "samples/sample_bank.h"
#include "samples/sound_font.h"
#include "support/module_test_support.h"

namespace {

// Builds one voice of a test score with one note per entry of keys, in order. `at` is
// post-incremented, so the notes' first field runs 0, 1, 2 and each note's key lands in the third
// field.
NotationVoice voice(const std::string& name, int program, std::vector<int> keys, bool drums = false,
                    const std::string& instrument = "") {
    NotationVoice v;
    v.name = name;
    v.program = program;
    v.instrument = instrument;
    v.drums = drums;
    // Drum voices go on channel 10, the General MIDI percussion channel, and every other voice
    // goes on channel 1.
    v.channel = drums ? 10 : 1;
    double at = 0;
    for (int k : keys) v.notes.push_back({at++, 1, k, 0, -1});
    return v;
}

class SoundFontFill : public module_test::ModuleTest {};

TEST_F(SoundFontFill, EachPartFillsItsEmptySampleAndDrumsTheirOwn) {
    NotationScore s;
    s.voices.push_back(voice("MIDI 01", 0, {60, 62, 64}));                       // piano by program
    s.voices.push_back(voice("Flute 1", -1, {84, 86, 88, 90, 91}, false, "Flute"));  // MusicXML instrument
    s.voices.push_back(voice("Drums", 0, {36, 38, 36, 42, 36, 40}, true));
    s.voices.push_back(voice("Contrabass", -1, {28, 31, 33}));                    // program from the name
    ImportMapping m = default_mapping(s);
    // Precondition for the plan below: the default mapping must point every voice at a sample that
    // the fixture's song leaves empty, or those samples would not be planned.
    ASSERT_TRUE(mapping_samples_empty(s, m, song));
    give_drums_own_samples(s, m);
    // Bass drum, snare, hi-hat get samples 5, 6, 7; the others keep theirs.
    EXPECT_EQ(m.drum_sample[int(DrumSound::bass)], 5);
    EXPECT_EQ(m.drum_sample[int(DrumSound::snare)], 6);
    EXPECT_EQ(m.drum_sample[int(DrumSound::hihat)], 7);
    EXPECT_EQ(m.drum_sample[int(DrumSound::tom)], 4);

    // Indices relate to MIDI keys as key − 23, the same relation the pitch formula in the
    // recording test uses. The piano's median key 62 gives 39. The flute's median is capped at
    // index 48 (key 71), and the contrabass's median is raised to index 25 (key 48). Drum rows
    // appear where the drum voice stands in the score, before the contrabass.
    const std::vector<SampleFill> plan = plan_sample_fill(s, m, song);
    const struct {
        int sample;
        bool drum;
        int program_or_key, index;
        const char* name;
    } want[] = {
        {1, false, 0, 39, "Acoustic Grand Piano"},  // D4 median
        {2, false, 73, 48, "Flute"},                // C6 median: recorded no higher than B4
        {5, true, 36, MIDDLE_C_INDEX, "Bass Drum 1"},
        {6, true, 38, MIDDLE_C_INDEX, "Acoustic Snare"},  // the snare played most (38 and 40 once each: the first)
        {7, true, 42, MIDDLE_C_INDEX, "Closed Hi-Hat"},
        {4, false, 43, 25, "Contrabass"},  // G1 median: recorded no lower than C3
    };
    ASSERT_EQ(plan.size(), std::size(want));
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(plan[i].sample, want[i].sample);
        EXPECT_EQ(plan[i].drum, want[i].drum);
        // A drum fill is identified by its key and a pitched fill by its program, so each row
        // checks only the field that matters for it.
        EXPECT_EQ(want[i].drum ? plan[i].key : plan[i].program, want[i].program_or_key);
        EXPECT_EQ(plan[i].index, want[i].index);
        EXPECT_EQ(plan[i].name, want[i].name);
    }

    // A module's own sample is never replaced, and a sample two tracks
    // share is filled once, by the first.
    song.samples[1].length = 2;
    song.samples[1].name = "own piano";
    m.sample[4] = 2;
    const std::vector<SampleFill> again = plan_sample_fill(s, m, song);
    // Once any mapped sample holds data, the mapping no longer counts as all empty.
    EXPECT_FALSE(mapping_samples_empty(s, m, song));
    for (const SampleFill& f : again) EXPECT_NE(f.sample, 1);
    int flutes = 0;
    for (const SampleFill& f : again) flutes += f.sample == 2;
    EXPECT_EQ(flutes, 1);
    // With the piano's sample kept, the flute's fill becomes the first entry of the plan.
    EXPECT_EQ(again.front().name, "Flute");
}

// Out-of-range programs give an empty name, and unknown drum keys give a "Drum N" name. The name
// cases pin close pairs, such as "Alto" (52) against "Alto Saxophone" (65) and "Horn in F" against
// "English Horn". Names with no match give −1.
TEST(GeneralMidi, NamesAndProgramsOfInstrumentNames) {
    EXPECT_STREQ(gm_program_name(0), "Acoustic Grand Piano");
    EXPECT_STREQ(gm_program_name(127), "Gunshot");
    EXPECT_STREQ(gm_program_name(128), "");
    EXPECT_EQ(gm_drum_name(35), "Acoustic Bass Drum");
    EXPECT_EQ(gm_drum_name(81), "Open Triangle");
    EXPECT_EQ(gm_drum_name(82), "Drum 82");
    const struct {
        const char* name;
        int program;
    } cases[] = {{"Flute 1", 73},          {"Piccolo", 72},        {"Bass Clarinet in B♭", 71},
                 {"Alto Saxophone", 65},   {"Alto", 52},           {"Violoncello", 42},
                 {"Double Bass", 43},      {"Horn in F", 60},      {"English Horn", 69},
                 {"Electric Bass", 33},    {"Acoustic Guitar", 24}, {"Church Organ", 19},
                 {"Grand Piano", 0},       {"MIDI 01", -1},        {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(gm_program_of_name(c.name), c.program) << c.name;
}

// The strongest repetition of the sound between 0.8 and 1.25 of `cycle`.
double measured_cycle(const std::vector<int8_t>& d, size_t from, size_t to, double cycle) {
    // Autocorrelation: each lag from 0.8 to 1.25 of cycle, plus one, is scored by summing products
    // of samples that far apart within [from, to). For cycle 100 that means lags 80 to 126. The
    // result is 0 when no lag scores above zero.
    double best = 0, best_lag = 0;
    for (int lag = int(cycle * 0.8); lag <= int(cycle * 1.25) + 1; ++lag) {
        double sum = 0;
        for (size_t i = from; i + size_t(lag) < to; ++i) sum += double(d[i]) * d[i + size_t(lag)];
        if (sum > best) best = sum, best_lag = lag;
    }
    return best_lag;
}

// The period table is read with the first store.
class SoundFontRecording : public module_test::ModuleTest {};

TEST_F(SoundFontRecording, PitchedSamplesSoundTheWrittenPitchDrumsEndWhenSilent) {
    // The test is skipped rather than failed on machines without a sound font, since recording
    // needs a real font.
    const std::string font = find_sound_font();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    // With this clock, an index whose period is 428 plays at 8363 samples per second, and a
    // smaller period means a higher rate.
    constexpr double CLOCK = 8363.0 * 428.0;
    const struct {
        int program, index;
        bool loops;
    } cases[] = {{73, MIDDLE_C_INDEX, true}, {48, 30, true}, {19, 45, true}, {0, MIDDLE_C_INDEX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(gm_program_name(c.program));
        SampleFill f;
        f.sample = 1;
        f.program = c.program;
        f.index = c.index;
        RecordedSample r;
        std::string error;
        ASSERT_TRUE(record_sample(font, f, r, error)) << error;
        ASSERT_FALSE(r.data.empty());
        // Sample lengths are kept even, like the loop start and loop length below.
        EXPECT_EQ(r.data.size() % 2, 0u);
        int peak = 0;
        for (int8_t b : r.data) peak = std::max(peak, std::abs(int(b)));
        // Peaks of 120 or more out of 127 show the recording was scaled up to the 8-bit range.
        EXPECT_GE(peak, 120) << "the sound fills the 8 bits";
        const double rate = CLOCK / period_table[c.index];
        // The cycle is the number of samples per period of MIDI key index + 23 at the index's
        // playback rate. For index 30 that is key 53, about 174.6 Hz.
        const double cycle = rate / (440.0 * std::pow(2.0, (c.index + 23 - 69) / 12.0));
        if (c.loops) {
            ASSERT_GT(r.loop_length, 0u) << "a sustained instrument loops";
            EXPECT_EQ(r.loop_start % 2, 0u);
            EXPECT_EQ(r.loop_length % 2, 0u);
            EXPECT_EQ(r.loop_start + r.loop_length, r.data.size()) << "the sample ends where its loop does";
            // A loop may last at most half a second of playback at the index's rate.
            EXPECT_LE(r.loop_length, uint32_t(rate / 2));
            // The loop holds whole cycles: one more cycle or fewer than one left over.
            const double cycles = r.loop_length / cycle;
            // A loop that splits a cycle would click, so its length must be within 0.05 of a whole
            // number of cycles.
            EXPECT_NEAR(cycles, std::round(cycles), 0.05) << "cycles in the loop";
            const double got = measured_cycle(r.data, r.loop_start, r.data.size(), cycle);
            EXPECT_NEAR(got, cycle, cycle * 0.03) << "the written pitch sounds at the index's period";
        }
    }
    SampleFill drum;
    drum.drum = true;
    drum.key = 38;
    drum.index = MIDDLE_C_INDEX;
    RecordedSample r;
    std::string error;
    ASSERT_TRUE(record_sample(font, drum, r, error)) << error;
    EXPECT_EQ(r.loop_length, 0u);
    EXPECT_GT(r.data.size(), 100u);
    // The drum sample must be shorter than 1.5 seconds when played at the middle-C rate.
    EXPECT_LT(r.data.size(), size_t(1.5 * CLOCK / period_table[MIDDLE_C_INDEX]));

    // A font that cannot be read fails the recording and explains why in error.
    EXPECT_FALSE(record_sample("/nonexistent.sf2", drum, r, error));
    EXPECT_NE(error.find("cannot read the sound font"), std::string::npos);
}

TEST(SoundFontChoice, TheVariableChoosesTheFontOrNone) {
    // The variable is saved and restored afterwards, so other tests in the process see it
    // unchanged.
    const char* before = std::getenv("DAVADEZ_SOUND_FONT");
    const std::string saved = before ? before : "";
    setenv("DAVADEZ_SOUND_FONT", "/nonexistent/none.sf2", 1);
    EXPECT_EQ(find_sound_font(), "");
    // An existing file is returned without checking that it is a sound font, while a missing one
    // gives an empty result.
    setenv("DAVADEZ_SOUND_FONT", "/etc/hostname", 1);
    EXPECT_EQ(find_sound_font(), "/etc/hostname") << "a file is taken as it is named";
    if (before)
        setenv("DAVADEZ_SOUND_FONT", saved.c_str(), 1);
    else
        unsetenv("DAVADEZ_SOUND_FONT");
}

TEST_F(SoundFontFill, FilledSamplesGoIntoTheBankWithNamesAndLoops) {
    const std::string font = find_sound_font();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    SampleFill flute;
    flute.sample = 3;
    flute.program = 73;
    flute.index = MIDDLE_C_INDEX;
    flute.name = "Flute";
    SampleFill snare;
    snare.sample = 9;
    snare.drum = true;
    snare.key = 38;
    snare.index = MIDDLE_C_INDEX;
    snare.name = gm_drum_name(38);
    // An empty list of messages means every fill succeeded. The two fills go to samples 3 and 9
    // and leave the others untouched.
    EXPECT_TRUE(fill_samples(song, font, {flute, snare}).empty());
    EXPECT_EQ(song.samples[3].name, "Flute");
    // A filled sample gets volume 64.
    EXPECT_EQ(song.samples[3].volume, 64);
    EXPECT_GT(song.samples[3].loop_length, 0u);
    EXPECT_EQ(song.samples[9].name, "Acoustic Snare");
    EXPECT_EQ(song.samples[9].loop_length, 0u);
    std::vector<int8_t> bytes;
    // The bytes stored in the bank must match the length recorded for the sample.
    ASSERT_TRUE(read_sample_bytes(song, 9, bytes));
    EXPECT_EQ(bytes.size(), song.samples[9].length);
    EXPECT_EQ(song.samples[1].length, 0u) << "nothing else changed";

    // When the font cannot be read, a message about the flute's sample is returned instead of an
    // exception, saying the sample will stay silent.
    const std::vector<std::string> told = fill_samples(song, "/nonexistent.sf2", {flute});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("stay silent"), std::string::npos);
}

}  // namespace
