#include "playback/playback.h"

#include "config/config.h"
#include "playback/player.h"

PlaybackSettings g_playback;

void stop_module() { player_stop(); }

PlaybackSettings playback_from_config() {
    PlaybackSettings p;
    p.output_device = g_config.output_device;
    p.mixing_speed = g_config.mixing_speed;
    p.playback_order = g_config.playback_order;
    for (int t = 0; t < 4; ++t) p.track_volume[t] = g_config.track_volume[t];
    return p;
}

void playback_to_config(const PlaybackSettings& p) {
    g_config.output_device = p.output_device;
    g_config.mixing_speed = p.mixing_speed;
    g_config.playback_order = p.playback_order;
    for (int t = 0; t < 4; ++t) g_config.track_volume[t] = p.track_volume[t];
}
