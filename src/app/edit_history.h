// Undo and Redo in the editor: every command that may change the score runs
// between history_before and history_after, so that what it changed becomes
// one step (sample attributes and colours included); Ctrl+Z / Ctrl+Y (and
// the two Edit items) walk the steps. A short note on the menu bar says
// what was undone or redone.
#pragma once
#include <string>

#include "app/editor.h"

// The note's place: the free stretch of the menu bar left of the status
// line. A note too wide for one line takes two, as the status line does.
constexpr int16_t HISTORY_NOTE_X1 = 262, HISTORY_NOTE_X2 = 348;
constexpr int16_t HISTORY_NOTE_Y1 = 2, HISTORY_NOTE_Y2 = 19;
constexpr int16_t HISTORY_NOTE_TEXT_SIZE = 4;
constexpr int16_t HISTORY_NOTE_LINE_Y[2] = {-2, 7};  // the two lines' tops in the note

void history_before(EditorState& ed);
// `label` names the step ("Cut", "Note", ...); a command that changed
// nothing leaves no step. Clears an earlier note. True when it changed
// something.
bool history_after(EditorState& ed, const std::string& label);
// Load Sample and Remove Sample also change the sample swap file, which
// the history does not keep: when they changed the sample table, the
// history starts afresh rather than put back attributes that no longer
// match the sample data.
void history_forget_if_samples_changed(EditorState& ed);
void undo_command(EditorState& ed);
void redo_command(EditorState& ed);
// The note shown ("" clears it); the text of the last one.
void show_history_note(const std::string& text);
const std::string& history_note();
