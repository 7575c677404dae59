#include "app/sound_commands.h"

#include "playback/playback.h"

void stop_playing(EditorState& ed) {
    stop_module();
    ed.module_playing = false;
}

void play_track_command(EditorState& ed) {
    const int16_t track = play_track_dialog();
    if (track == 0) return;
    // EXPORT CALL SITE (Play Track): once module/export.h lands, this becomes
    //     export_track(PLAY_TRACK_FILE, ed.song, ed.score, track);
    //     play_file(PLAY_TRACK_FILE);
    // Until then nothing is written, so nothing is played: an old
    // TEMPMOD.$$$ here would be some other music.
    (void)ed;
}
