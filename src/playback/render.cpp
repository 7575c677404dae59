#include "playback/render.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "playback/player.h"

namespace {

bool ends_with_ci(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

bool read_file(const std::string& path, std::vector<char>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void close_module(RenderJob& job) {
    if (job.ext) openmpt_module_ext_destroy(job.ext);
    job.ext = nullptr;
    job.mod = nullptr;
}

// Closes both ends; the temporary file goes unless `keep`.
void close_all(RenderJob& job, bool keep) {
    close_module(job);
    if (job.sound && sf_close(job.sound) != 0) job.failed = true;
    job.sound = nullptr;
    if (!keep && !job.temp_path.empty()) std::remove(job.temp_path.c_str());
}

}  // namespace

RenderFormat render_format_for(const std::string& path) {
    if (ends_with_ci(path, ".wav")) return RenderFormat::wav;
    if (ends_with_ci(path, ".flac")) return RenderFormat::flac;
    return RenderFormat::none;
}

bool render_begin(RenderJob& job, const std::string& module_path, const std::string& out_path,
                  const int16_t track_volume[4]) {
    render_cancel(job);  // a job still open is dropped, not leaked
    job = RenderJob{};
    job.out_path = out_path;
    const RenderFormat format = render_format_for(out_path);
    std::vector<char> data;
    if (format == RenderFormat::none || !read_file(module_path, data)) return false;

    // No dither, as the player: the same module gives the same samples.
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    job.ext = openmpt_module_ext_create_from_memory(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                                    openmpt_error_func_ignore, nullptr, nullptr, nullptr, ctls);
    if (!job.ext) return false;
    job.mod = openmpt_module_ext_get_module(job.ext);
    openmpt_module_set_repeat_count(job.mod, 0);
    job.total_seconds = openmpt_module_get_duration_seconds(job.mod);

    openmpt_module_ext_interface_interactive interactive{};
    if (openmpt_module_ext_get_interface(job.ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                         sizeof interactive)) {
        for (int c = 0; c < PLAYER_CHANNELS; ++c)
            interactive.set_channel_volume(job.ext, c,
                                           std::clamp<int16_t>(track_volume[c], 0, PLAYER_MAX_VOLUME) /
                                               double(PLAYER_MAX_VOLUME));
    }

    // A name of our own next to the output, so the rename stays on one disk.
    job.temp_path = out_path + ".part";
    SF_INFO info{};
    info.samplerate = RENDER_RATE;
    info.channels = RENDER_CHANNELS;
    info.format = (format == RenderFormat::wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
    job.sound = sf_open(job.temp_path.c_str(), SFM_WRITE, &info);
    if (!job.sound) {
        close_module(job);
        job.temp_path.clear();  // nothing was created
        return false;
    }
    return true;
}

bool render_step(RenderJob& job) {
    if (!job.mod || !job.sound || job.done || job.failed) return false;
    const int frames = RENDER_CHUNK_FRAMES;
    job.buffer.resize(size_t(frames) * RENDER_CHANNELS);
    const size_t got = openmpt_module_read_interleaved_stereo(job.mod, RENDER_RATE, size_t(frames), job.buffer.data());
    if (got > 0 && sf_writef_short(job.sound, job.buffer.data(), sf_count_t(got)) != sf_count_t(got)) {
        job.failed = true;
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
    close_all(job, job.done && !job.failed);
    if (!job.done || job.failed) {
        std::remove(job.temp_path.c_str());
        return false;
    }
    if (std::rename(job.temp_path.c_str(), job.out_path.c_str()) != 0) {
        std::remove(job.temp_path.c_str());
        return false;
    }
    return true;
}

void render_cancel(RenderJob& job) { close_all(job, false); }

bool render_module_audio(const std::string& module_path, const std::string& out_path,
                         const int16_t track_volume[4]) {
    RenderJob job;
    if (!render_begin(job, module_path, out_path, track_volume)) return false;
    while (render_step(job)) {
    }
    return render_finish(job);
}
