// The fixed screens: the title picture, the Hot Keys list and the exit text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"

constexpr const char* TITLE_PICTURE_FILE = "ZUZUVUZA.001";
constexpr int TITLE_W = 353;  // the picture is (0,0)-(352,169)
constexpr int TITLE_H = 170;
constexpr int TITLE_X = 140;  // where it is shown
constexpr int TITLE_Y = 130;

void show_title_picture();
void show_hot_keys();

// The Hot Keys screen: one line per command with keys, then the keys the
// main loop and the dialogs read themselves; two columns measured from
// their texts, centred on the screen.
struct HotKeyLine {
    std::string name, keys;
};
std::vector<HotKeyLine> hot_key_lines();
struct HotKeysLayout {
    Rect window, done;
    int16_t rows_per_column, keys_dx, column_width;
};
HotKeysLayout hot_keys_layout();
void print_exit_text();

// The ten lines of the exit block, each 79 characters wide (UTF-8).
const char* const* exit_text_lines();
constexpr int EXIT_TEXT_LINES = 10;
constexpr int EXIT_TEXT_WIDTH = 79;
