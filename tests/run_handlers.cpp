// The suite runs the program's code with what app/ installs at start, as
// the program does: a file failure nothing else handles prints its line,
// keeps the score and ends the run (the scripted back end's exit throws
// ProgramExit), and a back end's end at once goes through end_now.
#include "app/recovery.h"

namespace {
const bool installed = (install_run_handlers(), true);
}  // namespace
