// `davadez --convert-to=FORMAT --outdir=DIR FILE...`: many conversions in
// one run. Each is the conversion --export makes (convert_file), made in a
// worker process forked from this one: the model keeps its state in
// globals (the configuration, the swap area, the track storage), so one
// conversion at a time per process, as many processes as --jobs says, and a
// worker that dies takes only its own file with it.
#pragma once
#include <string>

#include "app/command_line.h"

// Runs the whole batch; 0 when every file was converted (or was up to date).
int convert_batch(const CommandLine& command);

// The name an input's output takes: its own name without a score's or a
// module's extension (or an Amiga "mod." prefix), then `extension`.
std::string batch_output_name(const std::string& input, const std::string& extension);

// `bytes` as a JSON string, quotes included. A byte that is not part of
// valid UTF-8 becomes \udcXX (the lone surrogate that Python's
// "surrogateescape" turns back into that byte), so any file name round-trips.
std::string json_string(const std::string& bytes);
