// The command line: `davadez [--launcher] [FILE]`, `davadez --export=OUT
// [--effects=reading|study] IN` (IN a module or a score), `davadez --convert-to=FORMAT [--outdir=DIR]
// [--jobs=N] [--force] [--report=FILE] FILE...`, `--help` and `--version`, read with getopt_long
// (options may follow the file; `--` ends them) into a plain record before
// anything else starts. Parsing prints nothing; the caller acts on the record.
#pragma once
#include <string>
#include <vector>

#include "module/score_reading.h"

constexpr int COMMAND_LINE_ERROR_EXIT = 1;

enum class CommandAction {
    start,    // no arguments: start as usual
    open,     // start and open module_path after the title picture
    export_,  // convert module_path to export_path without a window
    convert,  // convert every one of `files` into outdir without a window
    help,
    version,
    error,    // `message` holds the one line to print; exit with 1
};

enum class ExportFormat { none, mod, musicxml, midi, wav, flac };

struct CommandLine {
    CommandAction action = CommandAction::start;
    std::string module_path;
    std::string export_path;
    ExportFormat export_kind = ExportFormat::none;
    std::string message;
    bool launcher = false;  // started by the desktop launcher: work in work_dir()
    // --convert-to: the inputs, the format (and the extension its outputs
    // take, lower case, no dot), where they go, how many at once (0: one per
    // core), whether up-to-date outputs are made again, and the JSON lines.
    std::vector<std::string> files;
    std::string convert_extension;
    std::string outdir;
    int jobs = 0;
    bool force = false;
    std::string report_path;
    EffectMode effects = EffectMode::reading;  // --effects, for a score (.musicxml, .xml, .mid)
};

// The most workers --jobs takes.
constexpr int CONVERT_MAX_JOBS = 256;

CommandLine parse_command_line(int argc, const char* const argv[]);

// What the output name's extension asks for: .mod, .musicxml or .xml, .mid, .wav, .flac.
ExportFormat export_kind_for(const std::string& path);

// The lines --help prints.
std::string command_line_help();
// The line --version prints.
std::string command_line_version();
