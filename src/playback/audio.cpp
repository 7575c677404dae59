/*
 * Fills the stereo buffer from the player, then passes it to speaker_mix.
 */
#include "playback/audio.h"

#include "playback/player.h"

void audio_mix(int16_t* stereo_out, int frames) {
    if (frames <= 0) return;
    // player_render zero-fills every frame it cannot render, so speaker_mix always gets a fully
    // written buffer.
    player_render(stereo_out, frames);
    speaker_mix(stereo_out, frames);
}
