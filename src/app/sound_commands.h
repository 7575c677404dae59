// The Sound-menu commands as the main program runs them: the playback
// calls plus the editor's module_playing flag.
#pragma once
#include "app/editor.h"

// Stop Module: the player stops and the keyboard is read again.
void stop_playing(EditorState& ed);

// Play Track: the dialog picks a track, which is exported to TEMPMOD.$$$ in
// the current directory and played; module_playing is left alone.
void play_track_command(EditorState& ed);

// Play Current Module, Play Pattern (the pattern of the current sheet) and
// Play HiLighted: the export goes to TEMPMOD.$$$ in the swap directory and
// is played; module_playing is set while it sounds.
void play_score_command(EditorState& ed);
void play_pattern_command(EditorState& ed);
void play_hilighted_command(EditorState& ed);
