// The File menu's module commands and the Sound menu's exports, as the main
// program runs them: the choosers, the questions and the flags around the
// module layer's conversions.
#pragma once

struct EditorState;

void load_command(EditorState& ed);
void new_command(EditorState& ed);
void save_command(EditorState& ed);
void file_settings_command(EditorState& ed);
