// The folder the editor works in. DAVADEZ.CFG and the swap files live in
// the current directory; a desktop launcher's start (--launcher) and a start
// in a folder that cannot be written move to a folder of the program's own,
// $XDG_DATA_HOME/davadez/work, so neither the home folder nor a read-only
// folder gets them.
#pragma once
#include <string>

// recovery_dir()/work; empty when no data directory can be known.
std::string work_dir();

// Whether a new file can be made in `dir` (tried, not guessed from the mode
// bits: root, ACLs and read-only mounts all answer for themselves).
bool folder_writable(const std::string& dir);

// Moves into work_dir() (made if missing) when `launcher` is set or the
// current directory cannot be written; a relative `module_path` is made
// absolute first, so it still names the same file; the file selectors then
// open in the user's music folder where they would open in this one.
// Returns the one line to
// tell the user, empty when there is nothing to say.
std::string enter_start_folder(bool launcher, std::string& module_path);
