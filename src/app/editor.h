// The editor's state for the whole run, the main loop and command dispatch.
#pragma once
#include <cstdint>
#include <string>

#include "app/commands.h"
#include "module/song.h"
#include "platform/files.h"
#include "score/note_entry.h"
#include "score/score_model.h"
#include "ui/input_driver.h"

// What the main loop's wait saw of the mouse buttons.
enum class Press : uint8_t { none, left, right };

struct EditorState {
    ScoreStore score;
    SongRecord song;
    PaletteChoice choice;             // value, sample, effect and accidental of the next note
    int16_t read_sharps_as = 2;      // 1 Flats, 2 Sharps
    int16_t optimize_up_to = 6;
    int16_t effect_high_digit = 0;  // the status line's two effect-parameter digits
    int16_t effect_low_digit = 0;
    Command command = CMD_NONE;        // the last one chosen from the menu bar or by a hot key
    std::string file_name;
    std::string open_file;  // the module the score came from or was saved as; empty for a new one
    FileStamp open_stamp;   // open_file as this editor last read or wrote it
    bool told_foreign = false;  // the notice for saving over another program's module was shown
    bool modified = false;
    uint64_t saved_state = 0;  // the history's state (undo_state_id) when last loaded, made new or saved
    bool module_playing = false;
    bool quit_requested = false;
};

// Brings everything up in order; on a fatal start-up failure prints its
// line and exits with code 1.
void start_up(EditorState& ed);
void main_loop(EditorState& ed);
// Shuts everything down in order and prints the exit text.
void shut_down(EditorState& ed);
// The whole program: start-up, loop, shut-down. Returns the exit code.
// A module named on the command line is opened after the title picture;
// `notice`, when not empty, is shown once before that.
int run_editor(const std::string& open_path = {}, const std::string& notice = {});

// press: the button pressed (right wins when both were); key: the character
// or NO_KEY. Keys are not read while module_playing is set; the flag is
// cleared as soon as the player has come to the end of a song played once.
void wait_for_input(bool& module_playing, Press& press, uint8_t& key);
// The same, also ending on turns of the mouse wheel (steps, positive = down).
void wait_for_input(bool& module_playing, Press& press, uint8_t& key, int16_t& wheel);
// The command of a key read by the wait (CMD_NONE for none); a digit key
// chooses the current sample instead. An extended key's scan code is read here.
Command map_hot_key(EditorState& ed, uint8_t key);
void dispatch_command(EditorState& ed, Command command);
// Display Memory's text: "22.4 GB free" (1024-based units, one decimal).
std::string memory_text(uint64_t bytes);
