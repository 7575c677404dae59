// What the program does with its command line: print help or version, run
// a conversion without a window, or start the editor (opening a module when
// one was named).
#pragma once
#include <string>

#include "app/command_line.h"

// The whole program for these arguments; returns the exit code.
int run_command_line(int argc, const char* const argv[]);

// `davadez --export OUT IN.mod`: MusicXML goes through the score as File,
// Load would make it, without a screen; audio is the module file rendered
// once at full track volume. 0, or COMMAND_LINE_ERROR_EXIT with the one line
// to print in `error_line`.
int export_without_window(const CommandLine& command, std::string& error_line);
