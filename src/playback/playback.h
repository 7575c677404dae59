// Playback settings and the Sound-menu commands that talk to the player.
#pragma once
#include <cstdint>

struct PlaybackSettings {
    int16_t output_device = 1;     // 1-based choice; the player gets it minus 1
    int16_t mixing_speed = 10000;  // Hz, 5,000..25,000
    int16_t playback_order = 4;    // 0 play once, 4 continuous loop
    int16_t track_volume[4] = {255, 255, 255, 255};
};

extern PlaybackSettings g_playback;

// The seven playback words travel to and from the configuration record.
PlaybackSettings playback_from_config();
void playback_to_config(const PlaybackSettings& settings);

// Stop Module.
void stop_module();
