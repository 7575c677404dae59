// DavaDez: music notation for four-track MOD modules. No arguments.
#include "app/editor.h"
#include "platform/platform.h"

int main() { platform_exit(run_editor()); }
