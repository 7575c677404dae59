// DavaDez: music notation for four-track MOD modules.
// davadez [FILE.mod] | --export OUT IN.mod | --help | --version
#include "app/command_run.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) { platform_exit(run_command_line(argc, argv)); }
