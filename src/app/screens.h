// The fixed screens: the title picture, the Hot Keys list and the exit text.
#pragma once
#include <string>

constexpr const char* TITLE_PICTURE_FILE = "ZUZUVUZA.001";
constexpr int TITLE_W = 353;  // the picture is (0,0)-(352,169)
constexpr int TITLE_H = 170;
constexpr int TITLE_X = 140;  // where it is shown
constexpr int TITLE_Y = 130;

void show_title_picture();
void show_hot_keys();
void print_exit_text();

// The ten lines of the exit block, each 79 characters wide (UTF-8).
const char* const* exit_text_lines();
constexpr int EXIT_TEXT_LINES = 10;
constexpr int EXIT_TEXT_WIDTH = 79;
