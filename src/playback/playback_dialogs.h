// The Sound menu's two dialogs.
#pragma once
#include <cstdint>

// Playback Settings: device, mixing speed, order (each stored at once,
// put back by Cancel) and the four track volumes (stored and handed to the
// player by Done only).
void playback_settings_dialog();

// Play Track's dialog: the chosen track 1..4, or 0 for Cancel. The caller
// exports that track to PLAY_TRACK_FILE and plays it.
int16_t play_track_dialog();
