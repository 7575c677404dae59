// The MOD player kit: plays one module file in the background through the
// audio output (libopenmpt does the loading and mixing). The four kit
// operations keep the kit's arguments and results; the rest are for the
// mixer and for tests.
#pragma once
#include <cstdint>
#include <string>

#include "module/mod_write.h"

// player_play results.
constexpr int16_t PLAYER_OK = 0;
constexpr int16_t PLAYER_NOT_A_MODULE = 1;  // also: the file cannot be read
constexpr int16_t PLAYER_ALREADY_PLAYING = 2;
constexpr int16_t PLAYER_OUT_OF_MEMORY = 4;

// Loop modes.
constexpr int16_t PLAYER_PLAY_ONCE = 0;
constexpr int16_t PLAYER_LOOP = 4;

constexpr int PLAYER_MIN_RATE = 5000;
constexpr int PLAYER_MAX_RATE = 25000;
constexpr int PLAYER_CHANNELS = 4;
constexpr int16_t PLAYER_MAX_VOLUME = 255;

// Stops and unloads the module and releases the output; harmless when
// nothing plays.
void player_stop();

// There is one audio output here, so there is no hardware to probe: a no-op
// kept so that callers follow the kit's calling order.
void player_detect();

// Loads the module file at `path` and starts it in the background.
// The file is read before the call returns, so it may be rewritten or
// deleted at once. `device` (0..10) is kept but every device is the one
// audio output; `mixing_speed` (clamped to 5,000..25,000 Hz) is the render
// rate and the device is opened at it; `switch_value` is ignored; loop mode
// 4 repeats the song for ever, any other value plays it once.
// Result: 0 playing; 1 not a module or unreadable; 2 a module still plays
// (the kit does not replace it: call player_stop first); 4 out of memory.
// Without an audio output the results are the same and the module is
// simply not heard.
void player_play(int16_t& result, int16_t device, int16_t mixing_speed, int16_t switch_value,
                 int16_t loop_mode, const std::string& path);

// player_play on a module just written (module/mod_write.h): the bytes
// the play file holds are played from `module`, without reading the file.
void player_play_written(int16_t& result, int16_t device, int16_t mixing_speed, int16_t switch_value,
                         int16_t loop_mode, const WrittenModule& module);

// Builds libopenmpt's own tables, which it makes with the first module it
// opens (15 ms here, paid by the first play on top of its own work), by
// opening and dropping a silent module. Only the first call does anything.
void player_warm_up();

// Channel volumes 1..4, each 0..255 (clamped): applied to a playing module
// at once and kept for every later play.
void player_set_volumes(int16_t v1, int16_t v2, int16_t v3, int16_t v4);

struct openmpt_module_ext;
// The module file opened by libopenmpt, without dither (the same module
// gives the same samples); nullptr with `result` 1 (not a module,
// unreadable) or 4 (out of memory). The file is read once, into the
// player's own copy. The player and the audio render share it.
openmpt_module_ext* open_module_file(const std::string& path, int16_t& result);
// The same for a module just written, from the bytes it was written from.
openmpt_module_ext* open_written_module(const WrittenModule& module, int16_t& result);
// Track volumes 0..255 (clamped) applied to an open module.
void set_track_volumes(openmpt_module_ext* ext, const int16_t volume[PLAYER_CHANNELS]);

// The device index of the last play call.
int16_t player_device();

// Renders the next `frames` stereo frames of the module at its mixing speed
// into `stereo_out`, silence after the end or when nothing plays; returns
// the frames that came from the module. Called by audio_mix() with the
// audio lock held, and by tests.
int player_render(int16_t* stereo_out, int frames);

// True from a successful play until player_stop or the end of a song played
// once.
bool player_is_playing();

// A song played once has come to its end and still holds the module and the
// audio output (player_stop releases both).
bool player_has_ended();

// Where the music is. libopenmpt knows where its rendering has got to; what
// is heard lags by the buffer the device is playing, so each render notes
// the position at its start and when it ran, and the heard position is the
// newest start whose buffer should be sounding by now.
struct PlayPosition {
    int pattern = 0;  // pattern index, from 0
    int row = 0;      // 0..63
};
// False when nothing plays (or a song played once has ended), and while a
// song just started has not been rendered yet.
bool player_heard_position(PlayPosition& out);
