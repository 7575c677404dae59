#include "playback/player.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "module/mod_format.h"
#include "playback/audio.h"
#include "platform/platform.h"

namespace {

// Reads of the module smaller than this come from a window of the file
// held in memory (libopenmpt takes pattern cells four bytes at a time);
// larger ones (the samples) go from the file straight into libopenmpt's
// own buffers, so the module is held once, by the player.
constexpr size_t STREAM_WINDOW_BYTES = 64 * 1024;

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

// What libopenmpt reads a module from: bytes in memory, then a file's
// bytes from its start.
struct ModuleStream {
    const uint8_t* head = nullptr;
    uint64_t head_bytes = 0;
    int fd = -1;
    uint64_t file_bytes = 0;
    uint64_t position = 0;
    std::vector<uint8_t> window;  // file bytes from window_start on, window_bytes of them
    uint64_t window_start = 0;
    size_t window_bytes = 0;
    bool failed = false;  // a read of the file failed: the module is not whole
};

// Bytes of the file at `at` into `out`, at most `bytes`; 0 at its end or on a failure.
size_t read_file_part(ModuleStream& s, uint64_t at, uint8_t* out, size_t bytes) {
    if (at >= s.window_start && at < s.window_start + s.window_bytes) {
        const size_t n = std::min<uint64_t>(bytes, s.window_start + s.window_bytes - at);
        std::memcpy(out, s.window.data() + (at - s.window_start), n);
        return n;
    }
    const bool direct = bytes >= STREAM_WINDOW_BYTES;
    if (!direct && s.window.empty()) s.window.resize(STREAM_WINDOW_BYTES);
    for (;;) {
        const ssize_t got = direct ? pread(s.fd, out, bytes, off_t(at))
                                   : pread(s.fd, s.window.data(), std::min<uint64_t>(s.window.size(), s.file_bytes - at), off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) s.failed = true;
        if (got <= 0) return 0;
        if (direct) return size_t(got);
        s.window_start = at;
        s.window_bytes = size_t(got);
        return read_file_part(s, at, out, bytes);
    }
}

size_t stream_read(void* stream, void* dst, size_t bytes) {
    ModuleStream& s = *static_cast<ModuleStream*>(stream);
    const uint64_t total = s.head_bytes + s.file_bytes;
    const size_t wanted = size_t(std::min<uint64_t>(bytes, total - std::min(s.position, total)));
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < wanted) {
        const uint64_t at = s.position + done;
        size_t n = 0;
        if (at < s.head_bytes) {
            n = size_t(std::min<uint64_t>(wanted - done, s.head_bytes - at));
            std::memcpy(out + done, s.head + at, n);
        } else {
            n = read_file_part(s, at - s.head_bytes, out + done, wanted - done);
            if (n == 0) break;
        }
        done += n;
    }
    s.position += done;
    return done;
}

int stream_seek(void* stream, int64_t offset, int whence) {
    ModuleStream& s = *static_cast<ModuleStream*>(stream);
    const int64_t total = int64_t(s.head_bytes + s.file_bytes);
    const int64_t base = whence == OPENMPT_STREAM_SEEK_SET ? 0 : whence == OPENMPT_STREAM_SEEK_CUR ? int64_t(s.position) : total;
    if (base + offset < 0 || base + offset > total) return -1;
    s.position = uint64_t(base + offset);
    return 0;
}

int64_t stream_tell(void* stream) { return int64_t(static_cast<ModuleStream*>(stream)->position); }

// libopenmpt's module from the stream, without dither (the same module
// gives the same samples, and silence is true silence).
openmpt_module_ext* open_stream(ModuleStream& s, int16_t& result) {
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    const openmpt_stream_callbacks callbacks = {stream_read, stream_seek, stream_tell};
    int error = OPENMPT_ERROR_OK;
    openmpt_module_ext* ext =
        openmpt_module_ext_create(callbacks, &s, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
                                  nullptr, &error, nullptr, ctls);
    if (ext && s.failed) {
        // A file that could not be read to its end is not played cut short.
        openmpt_module_ext_destroy(ext);
        ext = nullptr;
    }
    result = ext ? PLAYER_OK : error == OPENMPT_ERROR_OUT_OF_MEMORY ? PLAYER_OUT_OF_MEMORY : PLAYER_NOT_A_MODULE;
    return ext;
}

// Caller holds the audio lock (or no device is open).
void apply_volumes() {
    if (player.ext) set_track_volumes(player.ext, player.volume);
}

}  // namespace

openmpt_module_ext* open_module_file(const std::string& path, int16_t& result) {
    // Never waits on a FIFO; anything but a plain file is no module.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        result = PLAYER_NOT_A_MODULE;
        return nullptr;
    }
    ModuleStream s;
    s.fd = fd;
    s.file_bytes = uint64_t(st.st_size);
    openmpt_module_ext* ext = open_stream(s, result);
    close(fd);
    return ext;
}

openmpt_module_ext* open_written_module(const WrittenModule& module, int16_t& result) {
    ModuleStream s;
    s.head = module.head.data();
    s.head_bytes = module.head.size();
    s.fd = module.sample_fd;
    s.file_bytes = module.sample_fd >= 0 ? module.sample_bytes : 0;
    return open_stream(s, result);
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

namespace {

// The rest of a play once the module is open (or failed to open).
void start_playing(int16_t& result, openmpt_module_ext* ext, int16_t mixing_speed, int16_t loop_mode) {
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

// Whether a play may start: a module still playing is not replaced.
bool ready_to_play(int16_t& result, int16_t device) {
    player.device = device;
    if (player_is_playing()) {
        result = PLAYER_ALREADY_PLAYING;
        return false;
    }
    // A song that was played once and has ended still holds its memory.
    player_stop();
    return true;
}

}  // namespace

void player_play(int16_t& result, int16_t device, int16_t mixing_speed, int16_t /*switch_value*/,
                 int16_t loop_mode, const std::string& path) {
    if (!ready_to_play(result, device)) return;
    start_playing(result, open_module_file(path, result), mixing_speed, loop_mode);
}

void player_play_written(int16_t& result, int16_t device, int16_t mixing_speed, int16_t /*switch_value*/,
                         int16_t loop_mode, const WrittenModule& module) {
    if (!ready_to_play(result, device)) return;
    start_playing(result, open_written_module(module, result), mixing_speed, loop_mode);
}

void player_warm_up() {
    static bool warmed = false;
    if (warmed) return;
    warmed = true;
    SongRecord song;
    song.song_length = 1;  // one empty pattern
    std::vector<uint8_t> bytes(MOD_HEADER_BYTES + MOD_PATTERN_BYTES, 0);
    encode_header(song, bytes.data());
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                             nullptr, nullptr);
    if (mod) openmpt_module_destroy(mod);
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
