// The recovery module: a score the user did not choose to leave (the editor
// was ended by a signal or lost its display) is written as a module to the
// user's data directory, and the next start names the newest one, once.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/end_request.h"

struct EditorState;

// The editor whose score an end that cannot wait for the main loop keeps
// (nullptr before start-up and after shut-down).
void set_running_editor(EditorState* ed);
// Ends at once in the orderly way: recovery module, configuration, the
// program's own swap files, exit text, exit code 0. For a back end that may
// not return to its caller (Xlib ends the process when its handler for a
// lost connection returns).
[[noreturn]] void end_now(EndReason reason);
// What the layers below leave to the program, installed once at start:
// a file failure nothing else handles (platform/files.h) prints its line,
// keeps a changed score and ends the run; a back end that must end at once
// (platform/end_request.h) ends through end_now.
void install_run_handlers();

// $XDG_DATA_HOME/davadez when that is an absolute path, else
// $HOME/.local/share/davadez; empty when neither can be known.
std::string recovery_dir();
// "recovery-YYYY-MM-DD-HHMMSS.mod" in local time; names sort by age.
std::string recovery_file_name(std::time_t when);
// Writes the score as a module into recovery_dir(), else (that folder
// cannot be written) into the configured swap directory; the path written,
// or empty when nothing could be written. The file is created exclusively:
// a name already taken (another editor ending in the same second) gets the
// process id, then a counter.
std::string write_recovery_module(EditorState& ed);

// The autosave: every AUTOSAVE_EVERY_MS a changed score is kept in the
// recovery folder (else the swap directory), so that an end nothing can
// catch (SIGKILL, a power cut) loses at most that much. Removed when the
// score is saved or the editor ends in order; one left by a process that
// is gone becomes a recovery module at the next start.
constexpr uint32_t AUTOSAVE_EVERY_MS = 2 * 60 * 1000;
// Called while the editor waits for input: writes the autosave when due.
void autosave_if_due();
// The autosave file of this process (it may not exist).
std::string autosave_path();
void remove_autosave();
// The newest recovery module in recovery_dir(), empty when there is none.
std::string newest_recovery_file();
// The message for the newest recovery module the first time it is seen
// (remembered in the directory), else empty.
std::string take_recovery_notice();
// The last line of output after an end the user did not choose.
std::string recovery_line(const std::string& written);
