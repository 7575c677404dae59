#include "playback/render.h"

#include <cerrno>

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>

#include "playback/player.h"
#include "platform/files.h"

namespace {

void close_module(RenderJob& job) {
    if (job.ext) openmpt_module_ext_destroy(job.ext);
    job.ext = nullptr;
    job.mod = nullptr;
}

// Closes both ends; the temporary file stays open for the commit.
void close_sound(RenderJob& job) {
    close_module(job);
    if (job.sound && sf_close(job.sound) != 0) job.failed = true;
    job.sound = nullptr;
}

}  // namespace

RenderFormat render_format_for(const std::string& path) {
    if (has_extension(path, ".wav")) return RenderFormat::wav;
    if (has_extension(path, ".flac")) return RenderFormat::flac;
    return RenderFormat::none;
}

bool render_begin(RenderJob& job, const std::string& module_path, const std::string& out_path,
                  const int16_t track_volume[4], int64_t limit_frames) {
    render_cancel(job);  // a job still open is dropped, not leaked
    job = RenderJob{};
    job.limit_frames = limit_frames;
    const RenderFormat format = render_format_for(out_path);
    if (format == RenderFormat::none) return false;
    int16_t opened = PLAYER_OK;
    job.ext = open_module_file(module_path, opened);
    if (!job.ext) return false;
    job.mod = openmpt_module_ext_get_module(job.ext);
    openmpt_module_set_repeat_count(job.mod, 0);
    job.total_seconds = std::min(openmpt_module_get_duration_seconds(job.mod), double(limit_frames) / RENDER_RATE);
    set_track_volumes(job.ext, track_volume);

    SF_INFO info{};
    info.samplerate = RENDER_RATE;
    info.channels = RENDER_CHANNELS;
    info.format = (format == RenderFormat::wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
    if (pending_open_beside(job.out, out_path))
        job.sound = sf_open_fd(fileno(job.out.file), SFM_WRITE, &info, SF_FALSE);
    if (!job.sound) {
        close_module(job);
        pending_discard(job.out);
        return false;
    }
    return true;
}

bool render_step(RenderJob& job) {
    if (!job.mod || !job.sound || job.done || job.failed) return false;
    const int64_t room = job.limit_frames - job.frames_written;
    if (room <= 0) {
        // At the limit: cut only when the song really goes on.
        job.buffer.resize(RENDER_CHANNELS);
        job.cut = openmpt_module_read_interleaved_stereo(job.mod, RENDER_RATE, 1, job.buffer.data()) > 0;
        job.done = true;
        return false;
    }
    const int frames = int(std::min<int64_t>(RENDER_CHUNK_FRAMES, room));
    job.buffer.resize(size_t(frames) * RENDER_CHANNELS);
    const size_t got = openmpt_module_read_interleaved_stereo(job.mod, RENDER_RATE, size_t(frames), job.buffer.data());
    if (got > 0 && sf_writef_short(job.sound, job.buffer.data(), sf_count_t(got)) != sf_count_t(got)) {
        job.failed = true;
        job.out.error = errno ? errno : EIO;
        return false;
    }
    job.frames_written += int64_t(got);
    if (got == 0) job.done = true;  // the song has ended when a read gives nothing
    return !job.done;
}

double render_progress(const RenderJob& job) {
    if (job.done) return 1.0;
    if (job.total_seconds <= 0) return 0.0;
    return std::min(1.0, double(job.frames_written) / RENDER_RATE / job.total_seconds);
}

bool render_finish(RenderJob& job) {
    close_sound(job);
    if (!job.done || job.failed) {
        pending_discard(job.out);
        return false;
    }
    return pending_commit(job.out);
}

void render_cancel(RenderJob& job) {
    close_sound(job);
    pending_discard(job.out);
}

bool render_module_audio(const std::string& module_path, const std::string& out_path,
                         const int16_t track_volume[4], bool* cut, int64_t limit_frames, int* error) {
    RenderJob job;
    bool ok = render_begin(job, module_path, out_path, track_volume, limit_frames);
    if (ok) {
        while (render_step(job)) {
        }
        ok = render_finish(job);
    }
    if (cut) *cut = job.cut;
    if (error) *error = ok ? 0 : job.out.error;
    return ok;
}
