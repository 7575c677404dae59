/*
 * Renders empty module samples from a General MIDI sound font with FluidSynth. plan_sample_fill
 * picks, for each mapped voice, a sample number that is valid, holds no data and has not been
 * claimed yet, along with a program or drum key and a period index. record_with then plays one
 * note at 44.1 kHz, resamples it to the rate the module plays that period at, loops a sustained
 * sound or cuts a decaying one, and scales it to bytes. fill_samples reuses one synth for the
 * whole plan, while record_sample opens and closes a synth for each call.
 */
#include "samples/sound_font.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "module/general_midi.h"
#include "module/mod_format.h"
#include "samples/sample_bank.h"

namespace {

constexpr const char* SOUND_FONT_VARIABLE = "DAVADEZ_SOUND_FONT";
// Debian's General MIDI fonts: the one the system prefers, then each by name.
constexpr const char* SOUND_FONT_PATHS[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf3/MuseScore_General.sf3"};

// A sample plays at 8363 Hz at period 428, as libopenmpt (and most
// trackers) play a module.
constexpr double PERIOD_CLOCK = 8363.0 * 428.0;
// FluidSynth renders at this rate, and resample then converts each recording to the sample's
// playback rate.
constexpr double RECORD_RATE = 44100.0;
constexpr int PITCHED_CHANNEL = 0, DRUM_CHANNEL = 9, DRUM_BANK = 128;
constexpr int VELOCITY = 100;
constexpr int FIRST_RECORD_INDEX = 25, LAST_RECORD_INDEX = 48;  // C3..B4: 8.4 to 31.7 kHz
// The MIDI key of period-table index 1, so index 25 is key 48 and index 37 is key 60.
constexpr int KEY_OF_INDEX_1 = 24;
constexpr double HOLD_SECONDS = 2.0, DRUM_HOLD_SECONDS = 0.2, DRUM_SECONDS = 1.5;
constexpr double WINDOW_SECONDS = 0.01;
constexpr double SUSTAIN_LEVEL = 0.3;   // held level against the peak above which a sound sustains
constexpr double SILENT_LEVEL = 0.01;   // against the peak: where a decaying sound is cut
constexpr double LOOP_END_SECONDS = 0.9, LOOP_SECONDS = 0.25, CROSSFADE_SECONDS = 0.05, FADE_SECONDS = 0.02;
// to_bytes scales the loudest value to ±126 rather than to the full 8-bit range.
constexpr double FULL_SCALE = 126.0;

// A stat failure, a directory or any other non-regular file counts as absent.
bool is_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Owns the FluidSynth objects. `font` stays FLUID_FAILED until a load succeeds, and open_synth
// relies on that.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = FLUID_FAILED;
};

// The synth is deleted before its settings. The reset makes a second call delete nothing.
void close_synth(Synth& s) {
    if (s.synth) delete_fluid_synth(s.synth);
    if (s.settings) delete_fluid_settings(s.settings);
    s = Synth{};
}

// Each step runs only if the one before produced its object, so any failure leaves `font` at
// FLUID_FAILED and a single test reports them all. Reverb and chorus are off so the recording
// holds the instrument's own sound.
bool open_synth(const std::string& path, Synth& s, std::string& error) {
    // FluidSynth reports to the terminal by itself; failures are told here.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    s.settings = new_fluid_settings();
    if (s.settings) {
        fluid_settings_setnum(s.settings, "synth.sample-rate", RECORD_RATE);
        fluid_settings_setint(s.settings, "synth.reverb.active", 0);
        fluid_settings_setint(s.settings, "synth.chorus.active", 0);
        fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 1);
        s.synth = new_fluid_synth(s.settings);
    }
    if (s.synth) s.font = fluid_synth_sfload(s.synth, path.c_str(), 1);
    if (s.font == FLUID_FAILED) {
        error = "cannot read the sound font " + path;
        close_synth(s);
        return false;
    }
    return true;
}

// Left and right mixed, `hold` seconds with the key down, then `tail` more.
std::vector<float> play_note(Synth& s, int channel, int key, double hold, double tail) {
    // Sample counts at 44,100 Hz, for example 2.0 seconds held gives 88,200 frames.
    const int held = int(hold * RECORD_RATE), after = int(tail * RECORD_RATE);
    std::vector<float> left(size_t(held + after)), right(left.size()), mono(left.size());
    fluid_synth_noteon(s.synth, channel, key, VELOCITY);
    fluid_synth_write_float(s.synth, held, left.data(), 0, 1, right.data(), 0, 1);
    fluid_synth_noteoff(s.synth, channel, key);
    if (after > 0) fluid_synth_write_float(s.synth, after, left.data() + held, 0, 1, right.data() + held, 0, 1);
    // Silences every channel so the next note recorded on the same synth starts from quiet.
    fluid_synth_all_sounds_off(s.synth, -1);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

// Band-limited resampling (windowed sinc) from the recording rate to
// `rate`; the kernel is tabled at a fine step and read between entries.
std::vector<float> resample(const std::vector<float>& in, double rate) {
    constexpr int TABLE_STEPS = 256;  // kernel entries per input sample
    const double step = RECORD_RATE / rate;
    // Measured in input cycles and limited by the lower of the two rates. For a 8,363 Hz target,
    // 0.45 × 8363/44100 ≈ 0.0853 and `half` = ceil(8/0.0853) = 94 input samples on each side.
    const double cutoff = 0.45 * std::min(1.0, rate / RECORD_RATE);  // cycles per input sample
    const int half = int(std::ceil(8.0 / cutoff));
    // The two extra entries let `tap` read entry i+1 at the largest distance used, which stays
    // below `half`.
    std::vector<float> kernel(size_t(half * TABLE_STEPS + 2));
    for (size_t i = 0; i < kernel.size(); ++i) {
        const double d = double(i) / TABLE_STEPS, t = 2 * cutoff * d;
        // Entry 0 avoids 0/0 by taking the sinc's limit of 1.
        const double sinc = i == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
        const double w = d >= half ? 0.0 : 0.5 + 0.5 * std::cos(M_PI * d / half);  // Hann
        // The 2·cutoff factor keeps a constant input at about its own level after filtering.
        kernel[i] = float(2 * cutoff * sinc * w);
    }
    auto tap = [&](double d) {
        const double at = std::fabs(d) * TABLE_STEPS;
        const size_t i = size_t(at);
        const float f = float(at - double(i));
        return kernel[i] + f * (kernel[i + 1] - kernel[i]);
    };
    // The output length is the input length divided by the step and rounded down.
    std::vector<float> out(size_t(double(in.size()) / step));
    for (size_t j = 0; j < out.size(); ++j) {
        const double x = double(j) * step;
        const long centre = long(x);
        // Taps are limited to the input, so anything beyond either end counts as silence.
        const long from = std::max(0L, centre - half + 1), to = std::min(long(in.size()) - 1, centre + half - 1);
        float sum = 0;
        for (long k = from; k <= to; ++k) sum += in[size_t(k)] * tap(x - double(k));
        out[j] = sum;
    }
    return out;
}

// Levels of successive short windows (root mean square).
std::vector<double> levels(const std::vector<float>& s, int window) {
    std::vector<double> out;
    // A trailing part shorter than a window is left out of the levels.
    for (size_t i = 0; i + size_t(window) <= s.size(); i += size_t(window)) {
        double sum = 0;
        for (int k = 0; k < window; ++k) sum += double(s[i + size_t(k)]) * s[i + size_t(k)];
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

// Cut where the sound has died away, with a short fade.
void cut_when_silent(std::vector<float>& s, double rate) {
    const int window = std::max(1, int(WINDOW_SECONDS * rate));
    const std::vector<double> lv = levels(s, window);
    const double peak = lv.empty() ? 0 : *std::max_element(lv.begin(), lv.end());
    size_t end = lv.size();
    while (end > 1 && lv[end - 1] < SILENT_LEVEL * peak) --end;
    s.resize(std::min(s.size(), end * size_t(window)));
    const size_t fade = std::min(s.size(), size_t(FADE_SECONDS * rate));
    // A linear fade that reaches exactly 0 at the last sample, where i is 0.
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(double(i) / double(fade));
}

// A loop of whole cycles of the note ending near LOOP_END_SECONDS, its end
// crossfaded into what comes before its start so that the jump is seamless.
void make_loop(std::vector<float>& s, double rate, double cycle, RecordedSample& out) {
    // Kept even, for example 0.9 × 8363 = 7526.7, which becomes 7526.
    size_t end = size_t(LOOP_END_SECONDS * rate) & ~size_t(1);
    end = std::min(end, s.size() & ~size_t(1));
    // The search starts at the number of cycles in a quarter second and tries 64 counts. It keeps
    // the count whose length is nearest an even number of samples and under half of `end`.
    const int first = std::max(1, int(LOOP_SECONDS * rate / cycle));
    size_t length = 0;
    double best = 2;
    for (int c = first; c < first + 64; ++c) {  // whole cycles nearest an even count of samples
        const double l = c * cycle;
        const double off = std::fabs(l - 2 * std::round(l / 2));
        if (off < best && size_t(l) + 2 < end / 2) best = off, length = size_t(2 * std::round(l / 2));
    }
    // With no fitting length the sound is left at full length and without a loop.
    if (length == 0) return;
    const size_t start = end - length;
    // Limited by `start` so the reads before it stay inside the vector, by half the loop and by
    // 0.05 s.
    const size_t fade = std::min(start, std::min(length / 2, size_t(CROSSFADE_SECONDS * rate)));
    for (size_t i = 0; i < fade; ++i) {
        const double w = double(i + 1) / double(fade + 1);
        // The loop's last samples blend toward those just before `start`, so jumping from the end
        // back to `start` continues the waveform that led into it.
        s[end - fade + i] = float((1 - w) * s[end - fade + i] + w * s[start - fade + i]);
    }
    s.resize(end);
    out.loop_start = uint32_t(start);
    out.loop_length = uint32_t(length);
}

void to_bytes(const std::vector<float>& s, RecordedSample& out) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 ? FULL_SCALE / peak : 0;
    // An odd length gets one zero byte added to make it even.
    out.data.resize(s.size() + (s.size() % 2));
    for (size_t i = 0; i < s.size(); ++i) out.data[i] = int8_t(std::lround(std::clamp(s[i] * scale, -128.0, 127.0)));
    if (out.data.size() > MOD_MAX_SAMPLE_BYTES) out.data.resize(MOD_MAX_SAMPLE_BYTES);
    // A loop that no longer fits after the size cut is dropped.
    if (out.loop_start + out.loop_length > out.data.size()) out.loop_start = out.loop_length = 0;
}

bool record_with(Synth& s, const SampleFill& fill, RecordedSample& out, std::string& error) {
    out = RecordedSample{};
    // This is the rate the module plays at this period index, so the sample sounds at the recorded
    // pitch when played there.
    const double rate = PERIOD_CLOCK / period_table[fill.index];
    if (fill.drum) {
        // Drums are played on channel 9 from bank 128, program 0.
        if (fluid_synth_program_select(s.synth, DRUM_CHANNEL, unsigned(s.font), DRUM_BANK, 0) != FLUID_OK) {
            error = "no drum kit in the sound font";
            return false;
        }
        std::vector<float> sound = resample(play_note(s, DRUM_CHANNEL, fill.key, DRUM_HOLD_SECONDS,
                                                      DRUM_SECONDS - DRUM_HOLD_SECONDS), rate);
        cut_when_silent(sound, rate);
        to_bytes(sound, out);
        return true;
    }
    // If the wanted program is missing, program 0 is used, and only when both are missing is the
    // fill refused.
    if (fluid_synth_program_select(s.synth, PITCHED_CHANNEL, unsigned(s.font), 0, unsigned(fill.program)) != FLUID_OK &&
        fluid_synth_program_select(s.synth, PITCHED_CHANNEL, unsigned(s.font), 0, 0) != FLUID_OK) {
        error = std::string("no ") + gm_program_name(fill.program) + " in the sound font";
        return false;
    }
    const int key = fill.index + KEY_OF_INDEX_1 - 1;
    std::vector<float> sound = resample(play_note(s, PITCHED_CHANNEL, key, HOLD_SECONDS, 0), rate);
    const int window = std::max(1, int(WINDOW_SECONDS * rate));
    const std::vector<double> lv = levels(sound, window);
    const double peak = lv.empty() ? 0 : *std::max_element(lv.begin(), lv.end());
    const size_t held_at = size_t(LOOP_END_SECONDS * rate) / size_t(window);
    // A note counts as sustained when its level at 0.9 s is still at least 30% of its peak.
    const bool sustains = held_at < lv.size() && lv[held_at] >= SUSTAIN_LEVEL * peak;
    if (sustains) {
        // Equal temperament with key 69 at 440 Hz. Key 48 gives about 130.8 Hz, and at a rate of
        // 8,363 Hz a cycle lasts about 63.9 samples.
        const double frequency = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        make_loop(sound, rate, rate / frequency, out);
    } else {
        cut_when_silent(sound, rate);
    }
    to_bytes(sound, out);
    return true;
}

// Uses the median key, or the upper of the two middle keys for an even count, mapped to a period
// index and kept within 25..48. For example, a median of 60 gives index 37. A voice with no notes
// gives MIDDLE_C_INDEX.
int render_index_of(const NotationVoice& v) {
    if (v.notes.empty()) return MIDDLE_C_INDEX;
    std::vector<int> keys;
    keys.reserve(v.notes.size());
    for (const NotationNote& n : v.notes) keys.push_back(n.pitch);
    std::nth_element(keys.begin(), keys.begin() + long(keys.size() / 2), keys.end());
    return std::clamp(keys[keys.size() / 2] - KEY_OF_INDEX_1 + 1, FIRST_RECORD_INDEX, LAST_RECORD_INDEX);
}

bool valid_sample(int k) { return k >= 1 && k <= SCORE_SAMPLES; }

}  // namespace

std::string find_sound_font() {
    // When the variable is set, its path alone decides the result, and the fixed list is not
    // consulted even if that path is not a file.
    if (const char* chosen = std::getenv(SOUND_FONT_VARIABLE)) return is_file(chosen) ? chosen : "";
    for (const char* path : SOUND_FONT_PATHS)
        if (is_file(path)) return path;
    return "";
}

// True when none of the samples reached through mapped voices holds data. A drum voice checks
// every drum sample, not only those for the sounds it plays.
bool mapping_samples_empty(const NotationScore& score, const ImportMapping& mapping, const SongRecord& song) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int v = mapping.source[t];
        if (v < 0 || v >= int(score.voices.size())) continue;
        if (score.voices[size_t(v)].drums) {
            for (uint8_t k : mapping.drum_sample)
                if (valid_sample(k) && song.samples[k].length > 0) return false;
        } else if (valid_sample(mapping.sample[t]) && song.samples[mapping.sample[t]].length > 0) {
            return false;
        }
    }
    return true;
}

void give_drums_own_samples(const NotationScore& score, ImportMapping& mapping) {
    bool used[DRUM_SOUNDS] = {};
    int next = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        // The highest sample number on every track is counted, including tracks whose voice is not
        // drums or not mapped.
        next = std::max(next, int(mapping.sample[t]));
        const int v = mapping.source[t];
        if (v < 0 || v >= int(score.voices.size()) || !score.voices[size_t(v)].drums) continue;
        for (const NotationNote& n : score.voices[size_t(v)].notes) used[int(drum_sound_of_key(n.pitch))] = true;
    }
    for (int d = 0; d < DRUM_SOUNDS; ++d)
        if (used[d] && next < SCORE_SAMPLES) mapping.drum_sample[d] = uint8_t(++next);
}

std::vector<SampleFill> plan_sample_fill(const NotationScore& score, const ImportMapping& mapping,
                                         const SongRecord& song) {
    std::vector<SampleFill> plan;
    // A sample can be filled only when it is valid, holds no data and is not already in the plan,
    // so the first track to claim a number wins.
    auto open = [&](int k) {
        if (!valid_sample(k) || song.samples[size_t(k)].length > 0) return false;
        for (const SampleFill& f : plan)
            if (f.sample == k) return false;
        return true;
    };
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int v = mapping.source[t];
        if (v < 0 || v >= int(score.voices.size())) continue;
        const NotationVoice& voice = score.voices[size_t(v)];
        if (voice.drums) {
            // The key each drum sound is played with most.
            std::map<int, int> count[DRUM_SOUNDS];
            for (const NotationNote& n : voice.notes) ++count[int(drum_sound_of_key(n.pitch))][n.pitch];
            for (int d = 0; d < DRUM_SOUNDS; ++d) {
                if (count[d].empty() || !open(mapping.drum_sample[d])) continue;
                const auto most = std::max_element(count[d].begin(), count[d].end(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; });
                SampleFill f;
                f.sample = mapping.drum_sample[d];
                f.drum = true;
                f.key = most->first;
                f.index = DRUM_PERIOD_INDEX;
                f.name = gm_drum_name(f.key);
                plan.push_back(f);
            }
            continue;
        }
        if (!open(mapping.sample[t])) continue;
        SampleFill f;
        f.sample = mapping.sample[t];
        // A missing program is looked up by the voice's name, and a negative result from that
        // lookup falls back to 0.
        f.program = voice.program >= 0 ? voice.program : std::max(0, gm_program_of_name(voice.name));
        f.index = render_index_of(voice);
        f.name = voice.instrument.empty() ? gm_program_name(f.program) : voice.instrument;
        plan.push_back(f);
    }
    return plan;
}

bool record_sample(const std::string& font_path, const SampleFill& fill, RecordedSample& out, std::string& error) {
    Synth s;
    if (!open_synth(font_path, s, error)) return false;
    const bool ok = record_with(s, fill, out, error);
    close_synth(s);
    return ok;
}

std::vector<std::string> fill_samples(SongRecord& song, const std::string& font_path,
                                      const std::vector<SampleFill>& plan) {
    std::vector<std::string> told;
    if (plan.empty()) return told;
    Synth s;
    std::string error;
    // A font that cannot be opened yields one message and leaves every planned sample as it was.
    if (!open_synth(font_path, s, error)) return {error + ": the empty samples stay silent"};
    int filled = 0;
    for (const SampleFill& f : plan) {
        RecordedSample r;
        if (!record_with(s, f, r, error)) {
            told.push_back("Sample " + std::to_string(f.sample) + " stays silent: " + error);
            continue;
        }
        // Each failure adds its own message and the rest of the plan still runs, so `told` is
        // empty only when every sample was filled.
        if (!replace_sample_sound(song, f.sample, std::move(r.data), f.name, r.loop_start, r.loop_length))
            told.push_back("Sample " + std::to_string(f.sample) + " stays silent: the sample file cannot be written");
        else
            ++filled;
    }
    close_synth(s);
    return told;
}
