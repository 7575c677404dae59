// Rendering a module file to a sound file: libopenmpt plays the song once
// with the four track volumes applied, libsndfile writes 16-bit stereo at
// 44.1 kHz as WAV or FLAC by the output name's extension. The job runs in
// steps so that a caller can show progress and offer Cancel; the sound file
// appears under its name only when the whole song is in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/mod_write.h"
#include "platform/file_transfer.h"

struct openmpt_module;
struct openmpt_module_ext;
struct sf_private_tag;

constexpr int RENDER_RATE = 44100;
constexpr int RENDER_CHANNELS = 2;
// 50 ms a step. libopenmpt's rounding follows the size of the reads, and
// this is what openmpt123 reads at a time, so both give the same samples.
constexpr int RENDER_CHUNK_FRAMES = RENDER_RATE / 20;

// A song that would play longer is cut here, and the caller tells the user:
// a fuzzed module of 2 KB can play for hours, and an hour of 16-bit stereo
// (635 MB) keeps a WAV's 32-bit size fields far from wrapping.
constexpr int RENDER_MAX_MINUTES = 60;
constexpr int64_t RENDER_MAX_FRAMES = int64_t(RENDER_MAX_MINUTES) * 60 * RENDER_RATE;
constexpr const char* RENDER_CUT_MESSAGE = "The song plays longer than 60 minutes: the audio was cut there";

enum class RenderFormat { none, wav, flac };

// ".wav" or ".flac" at the end of the name, in any case.
RenderFormat render_format_for(const std::string& path);

// The sound file's bytes on their way to `out`'s temporary file, gathered
// into large writes (libsndfile hands them over 8 KB at a time).
struct SoundSink {
    int fd = -1;
    std::vector<uint8_t> pending;  // the bytes for the file from pending_at on
    int64_t pending_at = 0;
    int64_t position = 0;
    int64_t length = 0;
    int error = 0;  // errno of a failed write
};

struct RenderJob {
    openmpt_module_ext* ext = nullptr;
    openmpt_module* mod = nullptr;
    sf_private_tag* sound = nullptr;  // writes through `sink`
    SoundSink sink;
    PendingFile out;
    double total_seconds = 0;
    int64_t frames_written = 0;
    int64_t limit_frames = RENDER_MAX_FRAMES;
    bool done = false;    // the whole song has been rendered, or the limit reached
    bool cut = false;     // the song went on past the limit
    bool failed = false;  // reading, rendering or writing went wrong
    std::vector<int16_t> buffer;
};

// Loads the module and opens the temporary output. False (and nothing left
// on disk) when the module cannot be read, the extension names no format or
// the file cannot be created. Volumes are 0..255 per track, as the player
// takes them. The render stops at the song's end or after `limit_frames`.
bool render_begin(RenderJob& job, const std::string& module_path, const std::string& out_path,
                  const int16_t track_volume[4], int64_t limit_frames = RENDER_MAX_FRAMES);
// The same for a module just written (Export of the score): played from the
// bytes it was written from, the file is not read again.
bool render_begin(RenderJob& job, const WrittenModule& module, const std::string& out_path,
                  const int16_t track_volume[4], int64_t limit_frames = RENDER_MAX_FRAMES);
// Renders and writes the next RENDER_CHUNK_FRAMES frames. True while there
// is more to do; false once the song has ended or a write failed.
bool render_step(RenderJob& job);
// How far the song has got, 0..1.
double render_progress(const RenderJob& job);
// After the last step: closes the output and renames it into place. False,
// with no file left, when anything failed or the song did not end.
bool render_finish(RenderJob& job);
// Stops the job and deletes the temporary file; an earlier file of the
// output's name stays as it was.
void render_cancel(RenderJob& job);

// The whole render in one call; `cut` (may be null) tells whether the song
// went on past the limit.
bool render_module_audio(const std::string& module_path, const std::string& out_path,
                         const int16_t track_volume[4], bool* cut = nullptr,
                         int64_t limit_frames = RENDER_MAX_FRAMES, int* error = nullptr);
bool render_module_audio(const WrittenModule& module, const std::string& out_path, const int16_t track_volume[4],
                         bool* cut = nullptr, int64_t limit_frames = RENDER_MAX_FRAMES, int* error = nullptr);
