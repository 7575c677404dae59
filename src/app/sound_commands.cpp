/*
 * Each play command stops the moving play line, readies the player, exports the song to a module
 * file, and plays it only if show_outcome accepts the export. The play line starts only once
 * play_written succeeds.
 */
#include "app/sound_commands.h"

#include <string>

#include "app/editor.h"
#include "app/messages.h"
#include "app/play_cursor.h"
#include "editing/hilight.h"
#include "module/export.h"

#include "playback/playback.h"
#include "playback/playback_dialogs.h"

void stop_playing(EditorState& ed) {
    play_cursor_stop();
    stop_module();
    ed.module_playing = false;
}

void play_track_command(EditorState& ed) {
    const int16_t track = play_track_dialog();
    // A track of 0 from the dialog means there is nothing to play.
    if (track == 0) return;
    play_cursor_stop();
    prepare_to_play();
    WrittenModule written;
    if (show_outcome(export_track(PLAY_TRACK_FILE, ed.song, ed.score, track, &written)) && play_written(written))
        play_cursor_start(ed, CursorSource::whole_score);
}

void play_score_command(EditorState& ed) {
    const std::string path = temp_module_path();
    // Keys stay blocked only while something really sounds.
    play_cursor_stop();
    prepare_to_play();
    WrittenModule written;
    if (show_outcome(export_whole_score(path, ed.song, ed.score, &written)) && play_written(written)) {
        ed.module_playing = true;
        play_cursor_start(ed, CursorSource::whole_score);
    }
}

void play_pattern_command(EditorState& ed) {
    const std::string path = temp_module_path();
    // Two sheets make one pattern: sheets 3 and 4 give (3+1)/2 = 2 and (4+1)/2 = 2.
    const int pattern = (ed.score.current_sheet + 1) / 2;
    play_cursor_stop();
    prepare_to_play();
    WrittenModule written;
    if (show_outcome(export_pattern(path, ed.song, ed.score, pattern, &written)) && play_written(written)) {
        ed.module_playing = true;
        // The play line begins at the pattern's first sheet: 2*2-1 = 3 for pattern 2.
        play_cursor_start(ed, CursorSource::one_pattern, int16_t(2 * pattern - 1));
    }
}

void play_hilighted_command(EditorState& ed) {
    const std::string path = temp_module_path();
    play_cursor_stop();
    prepare_to_play();
    WrittenModule written;
    if (show_outcome(export_hilighted(path, ed.song, ed.score, &written)) && play_written(written)) {
        ed.module_playing = true;
        // The line runs from the first hilighted note, like the other plays'.
        const HilightSelection sel = hilight_selection(ed.score);
        // With nothing hilighted there is no first note, so no play line is started.
        if (sel.count > 0) play_cursor_start(ed, CursorSource::hilighted, ed.score.current_sheet, sel.first_unit);
    }
}
