#!/bin/bash
# Typing into a text field of the real window: after a Backspace at the
# start of FILENAME (which beeps through a real audio device that opens and
# closes) the next characters show at once, also after a marked band was
# cut; a name typed with a non-ASCII letter is saved under that very name.
#
# Usage: xvfb_typing.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_typing.sh DAVADEZ_BINARY}
# SDL's file-writing audio device: the beep opens and closes a real one.
APP_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools

# FILENAME's text area in the file selector.
FIELD="498 261 619 271"
FIELD_LEFT_X=499
FIELD_MID_Y=266
NAME="café"

# Waits (up to 3 s) until the field differs from the screenshot $1; a
# character typed must be drawn without any click.
wait_for_field_change() {
    local n=0
    for _ in $(seq 30); do
        shoot "$WORK/field_now.png"
        n=$(pixels_changed "$1" $FIELD "$WORK/field_now.png")
        [ "${n:-0}" -gt 0 ] && return 0
        sleep 0.1
    done
    return 1
}

start_display
start_editor
reach_main_loop

# --- Save: FILENAME takes the typing; Backspace at the start beeps -----------
xdotool key --window "$WID" s
sleep 1
xdotool key --window "$WID" BackSpace
sleep 0.5
shoot "$WORK/after_beep.png"
xdotool type --window "$WID" --delay 40 "ab"
wait_for_field_change "$WORK/after_beep.png" || fail "characters typed after a beep at the start were not drawn"
note "typed after a Backspace at the start: drawn at once"

# --- a band over "ab" cut, Backspace beeps again, typing goes on --------------
sleep 0.3
move_to $FIELD_LEFT_X $FIELD_MID_Y; sleep 0.2
xdotool mousedown 3; sleep 0.2
move_to 560 $FIELD_MID_Y; sleep 0.3
xdotool mouseup 3; sleep 0.3
xdotool key --window "$WID" BackSpace
sleep 0.3
xdotool key --window "$WID" BackSpace
sleep 0.5
shoot "$WORK/after_cut.png"
xdotool type --delay 60 "$NAME"
wait_for_field_change "$WORK/after_cut.png" || fail "characters typed after a cut band and a beep were not drawn"
note "typed after a cut band and a beep: drawn at once"

# --- Enter saves under the typed name, ".mod" added -------------------------
sleep 0.5
xdotool key --window "$WID" Return
for _ in $(seq 50); do
    [ -f "$WORK/run/$NAME.mod" ] && break
    sleep 0.1
done
[ -f "$WORK/run/$NAME.mod" ] || { show_app_output; fail "no $NAME.mod was saved"; }
[ -e "$WORK/run/caf.mod" ] && fail "the name lost its non-ASCII letter: caf.mod"
note "saved as $NAME.mod"

end_by_menu_quit
note "PASS"
