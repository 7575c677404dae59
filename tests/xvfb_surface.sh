#!/bin/bash
# The editor on a 16-bit X screen, where the picture cannot be sent to the
# window in 32-bit bands and SDL's window surface presents it instead (as on
# Wayland): the start-up box, the title picture and the empty score appear
# in their colours, the menus work, and File -> Quit ends the program.
#
# Usage: xvfb_surface.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_surface.sh DAVADEZ_BINARY}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools
XVFB_DEPTH=16

start_display
start_editor
grep -q "/SYSV" "/proc/$APP_PID/maps" || fail "no shared-memory window image: the window surface is not what presents"
reach_main_loop
open_memory_box || fail "File -> Display Memory showed no box"
xdotool key --window "$WID" Escape
wait_for_rgb $MEMORY_BOX_RED_X $MEMORY_BOX_RED_Y "$EGA_WHITE" || fail "the box did not close"
end_by_menu_quit
note "PASS"
