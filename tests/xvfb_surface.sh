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

# A 16-bit screen keeps 5 or 6 bits of each channel: a colour is checked
# within that rounding.
near_rgb() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        split(a, x, ","); split(b, y, ",")
        for (i = 1; i <= 3; ++i) { d = x[i] - y[i]; if (d < -8 || d > 8) exit 1 }
    }'
}
wait_near_rgb() {
    for _ in $(seq 150); do
        import -window "$WID" "png:$WORK/now.png" 2>/dev/null &&
            near_rgb "$(rgb_at "$1" "$2" "$WORK/now.png")" "$3" && return 0
        sleep 0.1
    done
    return 1
}

start_display
start_editor
grep -q "/SYSV" "/proc/$APP_PID/maps" || fail "no shared-memory window image: the window surface is not what presents"
wait_near_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_RED" || fail "no configuration message box"
xdotool key --window "$WID" Escape
wait_near_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_BLUE" || fail "no title picture"
xdotool key --window "$WID" Escape
wait_near_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_WHITE" || fail "the title picture did not leave"
sleep 0.3
open_memory_box_near() {
    menu_pick $MENU_FILE_X $FILE_DISPLAY_MEMORY_ITEM
    wait_near_rgb $MEMORY_BOX_RED_X $MEMORY_BOX_RED_Y "$EGA_RED"
}
open_memory_box_near || fail "File -> Display Memory showed no box"
xdotool key --window "$WID" Escape
wait_near_rgb $MEMORY_BOX_RED_X $MEMORY_BOX_RED_Y "$EGA_WHITE" || fail "the box did not close"
end_by_menu_quit
note "PASS"
