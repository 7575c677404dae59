// What the program does with its command line: print help or version, run
// a conversion without a window, or start the editor (opening a module when
// one was named).
#pragma once
#include <string>
#include <vector>

#include "app/command_line.h"

// The whole program for these arguments; returns the exit code.
int run_command_line(int argc, const char* const argv[]);

// `davadez --export OUT IN.mod`: MusicXML goes through the score as File,
// Load would make it, without a screen; audio is the module file rendered
// once at full track volume. 0, or COMMAND_LINE_ERROR_EXIT with the one line
// to print in `error_line`.
int export_without_window(const CommandLine& command, std::string& error_line);

// What one conversion came to: `failure` (empty when it was written) names
// the file and why; `messages` are the warnings told on the way; `notes`
// counts the notes of the score read, -1 where none was read (a module
// rendered to audio from its own bytes).
struct Conversion {
    std::string failure;
    std::vector<std::string> messages;
    long notes = -1;
    bool ok() const { return failure.empty(); }
};

// Why IN cannot be converted, found without opening it (missing, a folder,
// a FIFO or a device, unreadable): the failure convert_file gives, or "".
std::string conversion_input_refusal(const std::string& in);

// IN to OUT in the format `kind`: the one conversion --export and
// --convert-to both make.
Conversion convert_file(const std::string& in, const std::string& out, ExportFormat kind,
                        EffectMode effects = EffectMode::reading);
