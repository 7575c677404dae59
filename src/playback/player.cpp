#include "playback/player.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "playback/audio.h"
#include "platform/platform.h"

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;

struct PlayerState {
    openmpt_module_ext* ext = nullptr;  // null when nothing is loaded
    openmpt_module* mod = nullptr;
    bool ended = false;
    int rate = 10000;
    int16_t device = 0;
    int16_t volume[PLAYER_CHANNELS] = {PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME,
                                       PLAYER_MAX_VOLUME};
};

PlayerState player;

// Where each recent render began, for the heard position.
struct RenderMark {
    uint32_t ticks = 0;    // platform_ticks() when the buffer was rendered
    uint32_t length_ms = 0;  // how long the buffer sounds
    PlayPosition position;
    bool used = false;
};
constexpr int RENDER_MARKS = 4;
RenderMark g_marks[RENDER_MARKS];
int g_next_mark = 0;

void clear_marks() {
    for (RenderMark& m : g_marks) m = RenderMark{};
}

enum class ReadResult { ok, failed, out_of_memory };

// Reads in chunks rather than by asking the size first: a directory or a
// pipe then fails as a read error instead of a bogus size.
ReadResult read_whole_file(const std::string& path, std::vector<unsigned char>& data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ReadResult::failed;
    ReadResult result = ReadResult::ok;
    try {
        for (;;) {
            size_t old_size = data.size();
            data.resize(old_size + READ_CHUNK);
            size_t got = std::fread(data.data() + old_size, 1, READ_CHUNK, f);
            data.resize(old_size + got);
            if (got < READ_CHUNK) {
                if (std::ferror(f)) result = ReadResult::failed;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result = ReadResult::out_of_memory;
    }
    std::fclose(f);
    return result;
}

// Caller holds the audio lock (or no device is open).
void apply_volumes() {
    if (player.ext) set_track_volumes(player.ext, player.volume);
}

}  // namespace

openmpt_module_ext* open_module_file(const std::string& path, int16_t& result) {
    std::vector<unsigned char> data;
    const ReadResult read = read_whole_file(path, data);
    if (read != ReadResult::ok) {
        result = read == ReadResult::out_of_memory ? PLAYER_OUT_OF_MEMORY : PLAYER_NOT_A_MODULE;
        return nullptr;
    }
    // No dither: muted channels and the end of a song are true silence,
    // and the same module renders the same samples every time.
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    int error = OPENMPT_ERROR_OK;
    openmpt_module_ext* ext = openmpt_module_ext_create_from_memory(
        data.data(), data.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, ctls);
    result = ext ? PLAYER_OK : error == OPENMPT_ERROR_OUT_OF_MEMORY ? PLAYER_OUT_OF_MEMORY : PLAYER_NOT_A_MODULE;
    return ext;
}

void set_track_volumes(openmpt_module_ext* ext, const int16_t volume[PLAYER_CHANNELS]) {
    openmpt_module_ext_interface_interactive interactive{};
    if (!openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                          sizeof interactive))
        return;
    for (int c = 0; c < PLAYER_CHANNELS; ++c)
        interactive.set_channel_volume(ext, c,
                                       std::clamp<int16_t>(volume[c], 0, PLAYER_MAX_VOLUME) / double(PLAYER_MAX_VOLUME));
}

void player_stop() {
    platform_audio_lock();
    openmpt_module_ext* ext = player.ext;
    player.ext = nullptr;
    player.mod = nullptr;
    player.ended = false;
    clear_marks();
    platform_audio_unlock();
    // The audio thread can no longer see it, so it goes without the lock.
    if (ext) openmpt_module_ext_destroy(ext);
    audio_release();
}

void player_detect() {}

void player_play(int16_t& result, int16_t device, int16_t mixing_speed, int16_t /*switch_value*/,
                 int16_t loop_mode, const std::string& path) {
    player.device = device;
    if (player_is_playing()) {
        result = PLAYER_ALREADY_PLAYING;
        return;
    }
    // A song that was played once and has ended still holds its memory.
    player_stop();

    openmpt_module_ext* ext = open_module_file(path, result);
    if (!ext) return;
    openmpt_module* mod = openmpt_module_ext_get_module(ext);
    openmpt_module_set_repeat_count(mod, loop_mode == PLAYER_LOOP ? -1 : 0);

    int rate = std::clamp<int>(mixing_speed, PLAYER_MIN_RATE, PLAYER_MAX_RATE);
    audio_open_at(rate);  // without a device the module still plays, unheard

    platform_audio_lock();
    player.ext = ext;
    player.mod = mod;
    player.ended = false;
    player.rate = rate;
    apply_volumes();
    platform_audio_unlock();
    result = PLAYER_OK;
}

void player_set_volumes(int16_t v1, int16_t v2, int16_t v3, int16_t v4) {
    const int16_t v[PLAYER_CHANNELS] = {v1, v2, v3, v4};
    platform_audio_lock();
    for (int c = 0; c < PLAYER_CHANNELS; ++c)
        player.volume[c] = std::clamp<int16_t>(v[c], 0, PLAYER_MAX_VOLUME);
    apply_volumes();
    platform_audio_unlock();
}

int16_t player_device() { return player.device; }

int player_render(int16_t* stereo_out, int frames) {
    if (frames <= 0) return 0;
    size_t got = 0;
    if (player.mod && !player.ended) {
        RenderMark& m = g_marks[g_next_mark];
        g_next_mark = (g_next_mark + 1) % RENDER_MARKS;
        m.ticks = platform_ticks();
        m.length_ms = uint32_t(int64_t(frames) * 1000 / player.rate);
        m.position.pattern = openmpt_module_get_current_pattern(player.mod);
        m.position.row = openmpt_module_get_current_row(player.mod);
        m.used = true;
        got = openmpt_module_read_interleaved_stereo(player.mod, player.rate, size_t(frames),
                                                     stereo_out);
        if (got < size_t(frames)) player.ended = true;  // a short read is the song's end
    }
    std::fill(stereo_out + 2 * got, stereo_out + 2 * size_t(frames), int16_t(0));
    return int(got);
}

bool player_is_playing() {
    platform_audio_lock();
    bool playing = player.mod && !player.ended;
    platform_audio_unlock();
    return playing;
}

bool player_has_ended() {
    platform_audio_lock();
    const bool ended = player.mod && player.ended;
    platform_audio_unlock();
    return ended;
}

bool player_heard_position(PlayPosition& out) {
    const uint32_t now = platform_ticks();
    platform_audio_lock();
    const bool playing = player.mod && !player.ended;
    // The buffer rendered at `ticks` starts sounding once the one before
    // it, about as long, has played out.
    const RenderMark* best = nullptr;
    const RenderMark* oldest = nullptr;
    for (const RenderMark& m : g_marks) {
        if (!m.used) continue;
        if (!oldest || int32_t(m.ticks - oldest->ticks) < 0) oldest = &m;
        if (int32_t(now - (m.ticks + m.length_ms)) >= 0 && (!best || int32_t(m.ticks - best->ticks) > 0)) best = &m;
    }
    if (!best) best = oldest;
    if (playing && best) out = best->position;
    platform_audio_unlock();
    return playing && best;
}
