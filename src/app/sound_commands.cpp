#include "app/sound_commands.h"

#include <string>

#include "module/export.h"

#include "playback/playback.h"

void stop_playing(EditorState& ed) {
    stop_module();
    ed.module_playing = false;
}

void play_track_command(EditorState& ed) {
    const int16_t track = play_track_dialog();
    if (track == 0) return;
    if (export_track(PLAY_TRACK_FILE, ed.song, ed.score, track)) play_file(PLAY_TRACK_FILE);
}

void play_score_command(EditorState& ed) {
    const std::string path = temp_module_path();
    // Keys stay blocked only while something really sounds.
    if (export_whole_score(path, ed.song, ed.score) && play_file(path)) ed.module_playing = true;
}

void play_pattern_command(EditorState& ed) {
    const std::string path = temp_module_path();
    const int pattern = (ed.score.current_sheet + 1) / 2;
    if (export_pattern(path, ed.song, ed.score, pattern) && play_file(path)) ed.module_playing = true;
}

void play_hilighted_command(EditorState& ed) {
    const std::string path = temp_module_path();
    if (export_hilighted(path, ed.song, ed.score) && play_file(path)) ed.module_playing = true;
}
