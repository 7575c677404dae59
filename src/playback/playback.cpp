/*
 * Sound-menu commands that drive the player with the settings in g_playback. Each play stops
 * whatever is loaded, calls player_detect, makes one play call, then after_play applies the track
 * volumes and turns a failure into its message. If no audio output is open, after_play stops the
 * player. The mixing-speed helpers map between a speed in Hz and its 1-based selector choice. The
 * remaining functions copy the settings to and from g_config.
 */
#include "playback/playback.h"

#include "config/config.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "playback/player.h"
#include "ui/boxes.h"
#include "config/file_targets.h"

// Read at every play call; the Playback Settings dialog edits it in place.
PlaybackSettings g_playback;

namespace {

// The player's result codes that the user is told about.
const char* player_result_message(int16_t result) {
    switch (result) {
        case PLAYER_NOT_A_MODULE: return NOT_A_MOD_MESSAGE;
        case PLAYER_ALREADY_PLAYING: return ALREADY_PLAYING_MESSAGE;
        case PLAYER_OUT_OF_MEMORY: return OUT_OF_MEMORY_MESSAGE;
        // PLAYER_OK and any unlisted code give no message; after_play still treats anything other
        // than PLAYER_OK as a failure.
        default: return nullptr;
    }
}

}  // namespace

std::string temp_module_path() { return swap_file_path(TEMP_MODULE_FILE); }

namespace {

// After the play call: the volumes, and what the user is told (unless quiet).
bool after_play(int16_t result, bool quiet = false) {
    // The volumes are applied even when the play fails, because player_set_volumes stores them for
    // the next module that is loaded.
    const int16_t* v = g_playback.track_volume;
    player_set_volumes(v[0], v[1], v[2], v[3]);
    if (const char* text = player_result_message(result)) {
        if (!quiet) message_box(text);
        return false;
    }
    if (result != PLAYER_OK) return false;
    if (!platform_audio_is_open()) {
        // Nothing would ever pull the music along, so a song played once
        // would never end: better to say so once and play nothing.
        player_stop();
        if (!quiet) message_box(NO_AUDIO_MESSAGE);
        return false;
    }
    return true;
}

// The kit's calling order around one play call, with the playback settings.
template <typename Play>
bool play_with_settings(Play play) {
    player_stop();
    player_detect();
    int16_t result = PLAYER_OK;
    // result starts as PLAYER_OK, and the play call overwrites it. The device is passed 0-based,
    // so choice 1 reaches the player as 0.
    play(result, int16_t(g_playback.output_device - 1));
    return after_play(result);
}

}  // namespace

bool play_file(const std::string& path) {
    if (!file_exists(path)) {
        message_box(FILE_DOES_NOT_EXIST_MESSAGE);
        return false;
    }
    return play_with_settings([&](int16_t& result, int16_t device) {
        player_play(result, device, g_playback.mixing_speed, 0, g_playback.playback_order, path);
    });
}

void prepare_to_play() { platform_audio_prepare(); }

bool play_written(const WrittenModule& module) {
    return play_with_settings([&](int16_t& result, int16_t device) {
        player_play_written(result, device, g_playback.mixing_speed, 0, g_playback.playback_order, module);
    });
}

bool play_written_once_quietly(const WrittenModule& module) {
    player_stop();
    player_detect();
    int16_t result = PLAYER_OK;
    // Calls the player directly instead of using play_with_settings, so PLAYER_PLAY_ONCE replaces
    // the stored playback order and after_play runs quietly.
    player_play_written(result, int16_t(g_playback.output_device - 1), g_playback.mixing_speed, 0, PLAYER_PLAY_ONCE,
                        module);
    return after_play(result, true);
}

bool play_disk_module() {
    const std::string path = choose_file_to_read(FileKind::modules, config_text(g_config.module_ext), PLAY_DISK_TITLE);
    // An empty path means no file was chosen, so nothing is shown.
    if (path.empty()) return false;
    if (!file_exists(path)) {
        message_box(FILE_NOT_FOUND_MESSAGE);
        return false;
    }
    return play_file(path);
}

void stop_module() { player_stop(); }

int16_t mixing_speed_choice(int16_t speed) {
    const int lowest = PLAYER_MIN_RATE / MIXING_SPEED_STEP;  // choice 1
    // Rounds half up to the nearest step. With a 5,000 Hz minimum, lowest is 5: 10,400 Hz gives 10
    // - 5 + 1 = choice 6 (10,000 Hz), and 10,500 Hz gives choice 7.
    const int nearest = (speed + MIXING_SPEED_STEP / 2) / MIXING_SPEED_STEP - lowest + 1;
    if (nearest < 1) return 1;
    if (nearest > MIXING_SPEED_CHOICES) return MIXING_SPEED_CHOICES;
    return int16_t(nearest);
}

int16_t mixing_speed_of_choice(int16_t choice) {
    // Inverse of mixing_speed_choice for in-range choices: choice 6 gives the minimum plus 5 ×
    // 1,000 Hz.
    return int16_t(PLAYER_MIN_RATE + (choice - 1) * MIXING_SPEED_STEP);
}

PlaybackSettings playback_from_config() {
    PlaybackSettings p;
    p.output_device = g_config.output_device;
    p.mixing_speed = g_config.mixing_speed;
    p.playback_order = g_config.playback_order;
    // One volume for each of the four tracks.
    for (int t = 0; t < 4; ++t) p.track_volume[t] = g_config.track_volume[t];
    return p;
}

void playback_to_config(const PlaybackSettings& p) {
    g_config.output_device = p.output_device;
    g_config.mixing_speed = p.mixing_speed;
    g_config.playback_order = p.playback_order;
    for (int t = 0; t < 4; ++t) g_config.track_volume[t] = p.track_volume[t];
}
