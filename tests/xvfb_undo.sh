#!/bin/bash
# Safe input and Undo through the real window: double-clicking a message
# box's Continue leaves the staves as they were (the second click does not
# fall through onto the staff); three notes placed, Ctrl+Z twice and Ctrl+Y
# once leave two.
#
# Usage: xvfb_undo.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_undo.sh DAVADEZ_BINARY}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools

# The staves, below the menu bar and its history note, above the palette.
STAVES="0 22 639 449"
# The Continue of the Display Memory box sits under the screen's centre,
# over track 3's staves.
CONTINUE_X=320
CONTINUE_Y=260
COLUMNS="$(column_x 1) $(column_x 2) $(column_x 3)"
heads_in() {
    local n=0 x
    for x in $COLUMNS; do head_at "$x" $E_HEAD_Y "$1" && n=$((n + 1)); done
    echo $n
}
# Waits (up to 5 s) until track 1 shows the number of heads; leaves the
# last screenshot in $2.
wait_for_heads() {
    local n=-1
    for _ in $(seq 50); do
        shoot "$2"
        n=$(heads_in "$2")
        [ "$n" -eq "$1" ] && return 0
        sleep 0.1
    done
    note "found $n note heads, not $1"
    return 1
}

start_display
start_editor
reach_main_loop

# --- a double-click on Continue ---------------------------------------------
shoot "$WORK/before_box.png"
open_memory_box || fail "no message box from Display Memory"
move_to $CONTINUE_X $CONTINUE_Y; sleep 0.2
xdotool click --repeat 2 --delay 80 1
sleep 1
shoot "$WORK/after_box.png"
changed=$(pixels_changed "$WORK/before_box.png" $STAVES "$WORK/after_box.png")
note "double-clicked Continue: $changed pixels of the staves changed"
[ "${changed:-1}" -eq 0 ] || fail "the staves changed after a double-click on Continue"

# --- three notes, two undone, one redone -------------------------------------
for _ in 1 2 3; do click_at $TRACK1_CLICK_X $TRACK1_CLICK_Y 1; sleep 0.3; done
wait_for_heads 3 "$WORK/three.png" || fail "three clicks did not place three notes"
xdotool key --window "$WID" ctrl+z; sleep 0.4
xdotool key --window "$WID" ctrl+z
wait_for_heads 1 "$WORK/undone.png" || fail "Ctrl+Z twice did not leave one note"
xdotool key --window "$WID" ctrl+y
wait_for_heads 2 "$WORK/redone.png" || fail "Ctrl+Y did not bring the second note back"
note "three notes, Ctrl+Z twice, Ctrl+Y once: two notes"

end_by_menu_quit
note "PASS"
