// The editor's state for the whole run, the main loop and command dispatch.
#pragma once
#include <cstdint>
#include <string>

#include "module/song.h"
#include "platform/files.h"
#include "score/note_entry.h"
#include "score/score_model.h"

constexpr uint8_t NO_KEY = 200;  // wait_for_input's "no key was read"

struct EditorState {
    ScoreStore score;
    SongRecord song;
    PaletteChoice choice;             // value, sample, effect and accidental of the next note
    int16_t read_sharps_as = 2;      // 1 Flats, 2 Sharps
    int16_t optimize_up_to = 6;
    int16_t effect_high_digit = 0;  // the status line's two effect-parameter digits
    int16_t effect_low_digit = 0;
    int16_t menu = 0, item = 0;
    std::string file_name;
    std::string open_file;  // the module the score came from or was saved as; empty for a new one
    FileStamp open_stamp;   // open_file as this editor last read or wrote it
    bool told_foreign = false;  // the notice for saving over another program's module was shown
    bool modified = false;
    bool module_playing = false;
    bool quit_requested = false;
};

// Screen regions the main loop tests (corners included).
constexpr int16_t STAFF_AREA[4] = {1, 40, 639, 450};
constexpr int16_t PALETTE_AREA[4] = {1, 451, 639, 479};
constexpr int16_t SHEET_AREA[4] = {0, 22, 639, 479};  // filled white at start-up
constexpr int16_t EMPTY_STAFF_TOPS[4] = {50, 150, 250, 350};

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

// button: 0 none, 1 left, 2 right; key: the character or NO_KEY. Keys are
// not read while module_playing is set; the flag is cleared as soon as the
// player has come to the end of a song played once.
void wait_for_input(bool& module_playing, int16_t& button, uint8_t& key);
// The same, also ending on turns of the mouse wheel (steps, positive = down).
void wait_for_input(bool& module_playing, int16_t& button, uint8_t& key, int16_t& wheel);
void map_hot_key(EditorState& ed, uint8_t& key, int16_t& menu, int16_t& item);
void dispatch_command(EditorState& ed, int16_t menu, int16_t item);
