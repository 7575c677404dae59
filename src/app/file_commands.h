// The File menu's module commands and the Sound menu's exports, as the main
// program runs them: the choosers, the questions and the flags around the
// module layer's conversions.
#pragma once
#include <string>

struct EditorState;

void load_command(EditorState& ed);
// Load without the file selector (a name from the command line or a file
// dropped on the window): the same question when the score was changed.
void open_module_file(EditorState& ed, const std::string& path);
void new_command(EditorState& ed);
void save_command(EditorState& ed);
void file_settings_command(EditorState& ed);
// What the window's title bar says: the open module's file name (none for a
// new score) and the program's, with a leading "*" while there are changes
// to save, as desktop editors show it.
std::string window_title(const EditorState& ed);
