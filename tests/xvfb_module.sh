#!/bin/bash
# A real module through the real window: File -> Load of a tracker's module
# through the file selector shows notes on the staves; F1 plays the score,
# heard through SDL's disk audio driver; Sound -> Stop Module ends it; File
# -> Save writes a module that libopenmpt (openmpt123) opens.
#
# Usage: xvfb_module.sh DAVADEZ_BINARY MODULE
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_module.sh DAVADEZ_BINARY MODULE}
MODULE=${2:?usage: xvfb_module.sh DAVADEZ_BINARY MODULE}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools openmpt123
[ -r "$MODULE" ] || fail "no module at $MODULE"

AUDIO=$WORK/audio.raw
APP_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO"
mkdir -p "$WORK/run"
cp "$MODULE" "$WORK/run/tune.mod"

# The title bar names the open module (within 5 s).
expect_title() {
    local title=""
    for _ in $(seq 25); do
        title=$(xdotool getwindowname "$WID" 2>/dev/null)
        [ "$title" = "$1" ] && { note "title: $title"; return 0; }
        sleep 0.2
    done
    fail "window title is '$title', not '$1'"
}

start_display
start_editor
reach_main_loop

# --- Load: the staves fill with notes ---------------------------------------
shoot "$WORK/empty.png"
menu_pick $MENU_FILE_X 1
type_file_name tune.mod
changed=0
for _ in $(seq 100); do
    shoot "$WORK/loaded.png"
    changed=$(pixels_changed "$WORK/empty.png" 0 40 639 449 "$WORK/loaded.png")
    [ "${changed:-0}" -gt 500 ] && break
    sleep 0.2
done
note "Load: $changed pixels of the staves changed"
[ "${changed:-0}" -gt 500 ] || { show_app_output; fail "no notes on the staves after Load"; }
expect_title "tune.mod - DavaDez"

# --- F1: the score is heard -------------------------------------------------
: >"$AUDIO"
xdotool key --window "$WID" F1
sleep 3
loud=$(tr -d '\000' <"$AUDIO" 2>/dev/null | wc -c)
note "F1: $(stat -c %s "$AUDIO") bytes of audio, $loud of them not zero"
[ "$loud" -gt 1000 ] || { show_app_output; fail "the captured audio is silent"; }

# --- Sound -> Stop Module: the sound ends -----------------------------------
# The disk driver writes while the device is open; once the player stops,
# the output is let go and the file stops growing.
menu_pick $MENU_SOUND_X 7
sleep 1
size1=$(stat -c %s "$AUDIO")
sleep 1.5
size2=$(stat -c %s "$AUDIO")
note "after Stop Module: audio file $size1 then $size2 bytes"
[ "$size2" -eq "$size1" ] || fail "still sounding after Stop Module"

# --- Save: a module that another player opens ------------------------------
menu_pick $MENU_FILE_X 3
# Save offers the open module's name, marked: typing replaces it.
sleep 0.5
xdotool type --delay 30 saved.mod
xdotool key Return
for _ in $(seq 50); do [ -s "$WORK/run/saved.mod" ] && break; sleep 0.2; done
[ -s "$WORK/run/saved.mod" ] || { show_app_output; fail "Save wrote no file"; }
openmpt123 --info "$WORK/run/saved.mod" >"$WORK/info.txt" 2>&1 || { cat "$WORK/info.txt" >&2; fail "openmpt123 cannot open the saved module"; }
note "Save: $(stat -c %s "$WORK/run/saved.mod") bytes, opened by openmpt123"
expect_title "saved.mod - DavaDez"

end_by_menu_quit
note "PASS"
