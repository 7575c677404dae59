#!/bin/bash
# The two-minute autosave in the real window: a changed score left alone
# is kept in the recovery folder although the idle editor blocks in its
# wait for events (no input comes); an orderly end removes it. The clock
# runs ten times fast through libfaketime, so two minutes take twelve
# seconds, and the first-run box comes more than a second of the editor's
# time after the window's last event: it must show without any input (a
# wait that blocked before the box was drawn left the window blank).
#
# Usage: xvfb_autosave.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (Xvfb or libfaketime not installed).
set -u
BIN=${1:?usage: xvfb_autosave.sh DAVADEZ_BINARY}
FAKETIME_LIB=""
for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    [ -f "$lib" ] && FAKETIME_LIB=$lib && break
done
[ -n "$FAKETIME_LIB" ] || { echo "SKIP: libfaketime is not installed"; exit 77; }
. "$(dirname "$0")/xvfb_lib.sh"
require_tools
SPEED=10
echo "+0 x$SPEED" >"$WORK/faketime"
APP_ENV="LD_PRELOAD=$FAKETIME_LIB FAKETIME_TIMESTAMP_FILE=$WORK/faketime FAKETIME_NO_CACHE=1"
RECOVERY=$APP_DATA_HOME/davadez

autosaves() { ls "$RECOVERY"/autosave-*.mod 2>/dev/null; }

start_display
# Only launched: the polling screenshots of start_editor talk
# to the X server, and their events would wake a blocked wait.
launch_editor
sleep 3  # hands off: more than a second of the editor's time with no event
shoot "$WORK/first.png"
read -r w _ < <(identify -format '%w %h\n' "$WORK/first.png")
SCALE=$((w / SCREEN_W))
[ "$(rgb_at $CONFIG_BOX_X $CONFIG_BOX_Y "$WORK/first.png")" = "$EGA_CYAN" ] ||
    { show_app_output; fail "the first-run box did not show without input"; }
note "the first-run box showed without input"
reach_main_loop

click_at $TRACK1_CLICK_X $TRACK1_CLICK_Y 1
move_to 320 470  # rest on the palette's edge; nothing moves from here on
sleep 1
[ -z "$(autosaves)" ] || fail "an autosave before two minutes had passed"
# Hands off: only the editor's own deadline can wake it now (two minutes of
# its clock after start-up; up to 60 s here).
for _ in $(seq 600); do
    [ -n "$(autosaves)" ] && break
    sleep 0.1
done
file=$(autosaves)
[ -n "$file" ] || { show_app_output; fail "no autosave while the editor waited idle"; }
size=$(stat -c %s "$file")
[ "$size" -gt 1084 ] || fail "the autosave $file holds $size bytes"
note "autosave $(basename "$file"), $size bytes, written while idle"

end_by_menu_quit
[ -z "$(autosaves)" ] || fail "the autosave stayed after an orderly end"
note "PASS"
