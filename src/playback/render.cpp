/*
 * Renders a module to a WAV or FLAC file in steps. render_begin opens the module with the player's
 * loader and opens a libsndfile writer. render_step moves chunks from libopenmpt to libsndfile,
 * and render_finish or render_cancel closes both and then commits or discards the temporary file.
 * libsndfile's virtual I/O goes to the SoundSink, which gathers small writes into one buffer
 * written with pwrite and flushes it before any seek or read. The sink is given to libsndfile by
 * address, so a RenderJob must not move while its sound is open.
 */
#include "playback/render.h"

#include <cerrno>

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "playback/player.h"
#include "platform/files.h"

namespace {

// The sink writes in pieces of about this size.
constexpr size_t SINK_WRITE_BYTES = size_t(1) << 20;

// Writes the buffer at pending_at and retries after EINTR. A failed or zero-byte write keeps its
// errno (EIO for zero) in sink.error, and after that every flush and write stops at once. The
// buffer is emptied either way and pending_at is set to position, keeping the rule that the buffer
// holds the bytes from pending_at up to position.
bool sink_flush(SoundSink& sink) {
    const int64_t at = sink.pending_at;
    size_t done = 0;
    while (done < sink.pending.size() && sink.error == 0) {
        const ssize_t n = pwrite(sink.fd, sink.pending.data() + done, sink.pending.size() - done,
                                 off_t(sink.pending_at + int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) sink.error = n < 0 ? errno : EIO;
        else done += size_t(n);
    }
    // The disk starts on these bytes while the next ones are rendered: the
    // sync that commits the file then has little left to wait for.
    if (done > 0) sync_file_range(sink.fd, off_t(at), off_t(done), SYNC_FILE_RANGE_WRITE);
    sink.pending.clear();
    sink.pending_at = sink.position;
    return sink.error == 0;
}

sf_count_t sink_length(void* user) {
    const SoundSink& sink = *static_cast<SoundSink*>(user);
    return sf_count_t(std::max(sink.length, sink.pending_at + int64_t(sink.pending.size())));
}

// The buffer is flushed first because its bytes belong at pending_at. A target before the file's
// start gives -1 and leaves the position as it was.
sf_count_t sink_seek(sf_count_t offset, int whence, void* user) {
    SoundSink& sink = *static_cast<SoundSink*>(user);
    const int64_t end = sink_length(user);
    sink_flush(sink);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? sink.position : end;
    if (base + offset < 0) return -1;
    sink.position = sink.pending_at = base + offset;
    return sink.position;
}

// Flushed first so that bytes written earlier are in the file when they are read back.
sf_count_t sink_read(void* ptr, sf_count_t count, void* user) {
    SoundSink& sink = *static_cast<SoundSink*>(user);
    if (!sink_flush(sink)) return 0;
    const ssize_t n = pread(sink.fd, ptr, size_t(count), off_t(sink.position));
    if (n <= 0) return 0;
    sink.position += n;
    sink.pending_at = sink.position;
    return n;
}

// Returning 0 tells libsndfile the write failed, and a nonzero result of injected_write_failure
// becomes the sink's error. The buffer goes to the file once it reaches 1 MiB, so libsndfile's 8
// KB writes reach the disk about 128 at a time.
sf_count_t sink_write(const void* ptr, sf_count_t count, void* user) {
    SoundSink& sink = *static_cast<SoundSink*>(user);
    if (sink.error != 0) return 0;
    if (int injected = injected_write_failure(size_t(count))) {
        sink.error = injected;
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
    sink.pending.insert(sink.pending.end(), bytes, bytes + count);
    sink.position += count;
    sink.length = std::max(sink.length, sink.position);
    if (sink.pending.size() >= SINK_WRITE_BYTES && !sink_flush(sink)) return 0;
    return count;
}

sf_count_t sink_tell(void* user) { return static_cast<SoundSink*>(user)->position; }

// mod belongs to ext, so only ext is destroyed; clearing both makes a second call do nothing.
void close_module(RenderJob& job) {
    if (job.ext) openmpt_module_ext_destroy(job.ext);
    job.ext = nullptr;
    job.mod = nullptr;
}

// Closes both ends; the temporary file stays open for the commit.
void close_sound(RenderJob& job) {
    close_module(job);
    if (job.sound) {
        // The header is finished by sf_close; then the last bytes go out.
        if (sf_close(job.sound) != 0 || !sink_flush(job.sink)) job.failed = true;
        if (job.sink.error != 0) job.out.error = job.sink.error;
    }
    job.sound = nullptr;
}

// Opens the temporary output once the module is open in `job`.
bool begin_output(RenderJob& job, const std::string& out_path, const int16_t track_volume[4]) {
    openmpt_module_set_repeat_count(job.mod, 0);
    // Progress is measured against the song's length or the limit, whichever is shorter:
    // RENDER_MAX_FRAMES gives at most 158,760,000 / 44,100 = 3,600 s.
    job.total_seconds = std::min(openmpt_module_get_duration_seconds(job.mod), double(job.limit_frames) / RENDER_RATE);
    set_track_volumes(job.ext, track_volume);

    SF_INFO info{};
    info.samplerate = RENDER_RATE;
    info.channels = RENDER_CHANNELS;
    info.format = (render_format_for(out_path) == RenderFormat::wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
    if (pending_open_beside(job.out, out_path)) {
        job.sink.fd = fileno(job.out.file);
        SF_VIRTUAL_IO io = {sink_length, sink_seek, sink_read, sink_write, sink_tell};
        job.sound = sf_open_virtual(&io, SFM_WRITE, &info, &job.sink);
    }
    // Either the temporary file or the writer failed to open, so the module is closed and the
    // temporary file discarded.
    if (!job.sound) {
        close_module(job);
        pending_discard(job.out);
        return false;
    }
    return true;
}

bool render_to_end(RenderJob& job, bool* cut, int* error) {
    while (render_step(job)) {
    }
    const bool ok = render_finish(job);
    if (cut) *cut = job.cut;
    if (error) *error = ok ? 0 : job.out.error;
    return ok;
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
    // An unknown extension fails before the module is opened, and the loader's own result code is
    // not passed on.
    if (render_format_for(out_path) == RenderFormat::none) return false;
    int16_t opened = PLAYER_OK;
    job.ext = open_module_file(module_path, opened);
    if (!job.ext) return false;
    job.mod = openmpt_module_ext_get_module(job.ext);
    return begin_output(job, out_path, track_volume);
}

bool render_begin(RenderJob& job, const WrittenModule& module, const std::string& out_path,
                  const int16_t track_volume[4], int64_t limit_frames) {
    render_cancel(job);
    job = RenderJob{};
    job.limit_frames = limit_frames;
    if (render_format_for(out_path) == RenderFormat::none) return false;
    int16_t opened = PLAYER_OK;
    job.ext = open_written_module(module, opened);
    if (!job.ext) return false;
    job.mod = openmpt_module_ext_get_module(job.ext);
    return begin_output(job, out_path, track_volume);
}

bool render_step(RenderJob& job) {
    // A job not begun, already done or failed does nothing, so extra calls are harmless.
    if (!job.mod || !job.sound || job.done || job.failed) return false;
    const int64_t room = job.limit_frames - job.frames_written;
    if (room <= 0) {
        // At the limit: cut only when the song really goes on.
        job.buffer.resize(RENDER_CHANNELS);
        job.cut = openmpt_module_read_interleaved_stereo(job.mod, RENDER_RATE, 1, job.buffer.data()) > 0;
        job.done = true;
        return false;
    }
    // With a limit of 3,000 frames, the first step reads 2,205 frames and the second 795; the
    // third finds no room and probes.
    const int frames = int(std::min<int64_t>(RENDER_CHUNK_FRAMES, room));
    job.buffer.resize(size_t(frames) * RENDER_CHANNELS);
    const size_t got = openmpt_module_read_interleaved_stereo(job.mod, RENDER_RATE, size_t(frames), job.buffer.data());
    // A short write fails the job with the sink's errno, or with EIO when the sink recorded none.
    if (got > 0 && sf_writef_short(job.sound, job.buffer.data(), sf_count_t(got)) != sf_count_t(got)) {
        job.failed = true;
        job.out.error = job.sink.error ? job.sink.error : EIO;
        return false;
    }
    job.frames_written += int64_t(got);
    if (got == 0) job.done = true;  // the song has ended when a read gives nothing
    return !job.done;
}

double render_progress(const RenderJob& job) {
    if (job.done) return 1.0;
    // A song of no known length stays at 0 rather than divide by zero; 2,205,000 frames of a 100 s
    // song give 0.5.
    if (job.total_seconds <= 0) return 0.0;
    return std::min(1.0, double(job.frames_written) / RENDER_RATE / job.total_seconds);
}

bool render_finish(RenderJob& job) {
    // Closed first because sf_close writes the header, and the last flush can still fail and set
    // failed, which the check below must see.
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
    // When begin fails, cut is false and error is whatever the output recorded.
    if (render_begin(job, module_path, out_path, track_volume, limit_frames)) return render_to_end(job, cut, error);
    if (cut) *cut = false;
    if (error) *error = job.out.error;
    return false;
}

bool render_module_audio(const WrittenModule& module, const std::string& out_path, const int16_t track_volume[4],
                         bool* cut, int64_t limit_frames, int* error) {
    RenderJob job;
    if (render_begin(job, module, out_path, track_volume, limit_frames)) return render_to_end(job, cut, error);
    if (cut) *cut = false;
    if (error) *error = job.out.error;
    return false;
}
