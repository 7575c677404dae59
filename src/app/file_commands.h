// The File menu's module commands and the Sound menu's exports, as the main
// program runs them: the choosers, the questions and the flags around the
// module layer's conversions.
#pragma once
#include <cstdint>
#include <string>

#include "module/import.h"

struct EditorState;

// Load as the screen shows it: the messages in their boxes, the sample-31
// question as a dialog after the messages before it, then (unless the file
// was refused) the four staves repainted.
LoadResult load_and_show(const std::string& path, SongRecord& song, ScoreStore& score, int16_t read_sharps_as,
                         int16_t optimize_up_to);

void load_command(EditorState& ed);
// Load without the file selector (a name from the command line or a file
// dropped on the window): the same question when the score was changed.
void open_module_file(EditorState& ed, const std::string& path);
void new_command(EditorState& ed);
// Quit: what plays stops first; with unsaved changes the question below,
// else "ARE YOU SURE YOU WANT TO QUIT?".
void quit_command(EditorState& ed);

// The answers of the question asked before unsaved changes would be lost.
constexpr const char* SAVE_ANSWER = "SAVE";
constexpr const char* DONT_SAVE_ANSWER = "DON'T SAVE";
constexpr const char* CANCEL_ANSWER = "CANCEL";
// "Save changes to tune.mod?" ("Untitled" for a score without a file).
std::string save_changes_question(const EditorState& ed);
// Before Quit, New, Load and Import replace the score: with unsaved
// changes asks the question; SAVE saves (with the selector when the score
// has no file yet). True when the caller may go on: saved, or DON'T SAVE,
// or nothing to save.
bool may_replace_score(EditorState& ed);
void save_command(EditorState& ed);
void file_settings_command(EditorState& ed);
// What the window's title bar says: the open module's file name (none for a
// new score) and the program's, with a leading "*" while there are changes
// to save, as desktop editors show it.
std::string window_title(const EditorState& ed);
