// The Sound-menu commands as the main program runs them: the playback
// calls plus the editor's module_playing flag.
#pragma once
#include "app/editor.h"

// Stop Module: the player stops and the keyboard is read again.
void stop_playing(EditorState& ed);

// Play Track: the dialog picks a track, which is exported to TEMPMOD.$$$ in
// the current directory and played; module_playing is left alone.
void play_track_command(EditorState& ed);
