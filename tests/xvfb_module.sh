#!/bin/bash
# A real module through the real window: File -> Load of a tracker's module
# from a sub-folder, picked in the file selector's list (a click on the
# folder, one on the name, one on Done), shows notes on the staves; F1 plays the score,
# heard through SDL's disk audio driver; Sound -> Stop Module ends it; File
# -> Save writes a module that libopenmpt (openmpt123) opens; a module with
# rows that carry a sample and no note, loaded and exported through File ->
# Export... to WAV, sounds exactly as openmpt123 renders the module itself.
#
# Usage: xvfb_module.sh DAVADEZ_BINARY MODULE SAMPLE_ONLY_ROWS_MODULE
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
USAGE="usage: xvfb_module.sh DAVADEZ_BINARY MODULE SAMPLE_ONLY_ROWS_MODULE"
BIN=${1:?$USAGE}
MODULE=${2:?$USAGE}
ROWS_MODULE=${3:?$USAGE}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools openmpt123
[ -r "$MODULE" ] || fail "no module at $MODULE"
[ -r "$ROWS_MODULE" ] || fail "no module at $ROWS_MODULE"

AUDIO=$WORK/audio.raw
APP_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO"
mkdir -p "$WORK/run/songs"
cp "$MODULE" "$WORK/run/songs/tune.mod"
cp "$ROWS_MODULE" "$WORK/run/rows.mod"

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
# Through the list: a click opens the sub-folder (row 1, after ".."), one
# click on the name (row 1 again) and one on Done load it.
shoot "$WORK/empty.png"
menu_pick $MENU_FILE_X 1
sleep 0.5
click_at $SELECTOR_LIST_X "$(selector_row_y 1)" 1
sleep 0.5
click_at $SELECTOR_LIST_X "$(selector_row_y 1)" 1
click_at $SELECTOR_DONE_X $SELECTOR_DONE_Y 1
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
# Save offers the open module's name, marked, in its folder: typing
# replaces the name, and the file goes into the folder shown.
sleep 0.5
xdotool type --delay 30 saved.mod
xdotool key Return
SAVED=$WORK/run/songs/saved.mod
for _ in $(seq 50); do [ -s "$SAVED" ] && break; sleep 0.2; done
[ -s "$SAVED" ] || { show_app_output; fail "Save wrote no file"; }
openmpt123 --info "$SAVED" >"$WORK/info.txt" 2>&1 || { cat "$WORK/info.txt" >&2; fail "openmpt123 cannot open the saved module"; }
note "Save: $(stat -c %s "$SAVED") bytes, opened by openmpt123"
expect_title "saved.mod - DavaDez"

# --- File -> Export... to WAV: what libopenmpt makes of the module itself ---
menu_pick $MENU_FILE_X 1
type_file_name ../rows.mod  # Load opens where the last one was left: songs/
expect_title "rows.mod - DavaDez"
menu_pick $MENU_FILE_X 10
type_file_name rows.wav
for _ in $(seq 50); do [ -s "$WORK/run/rows.wav" ] && break; sleep 0.2; done
[ -s "$WORK/run/rows.wav" ] || { show_app_output; fail "Export wrote no WAV"; }
openmpt123 --batch --stdout --samplerate 44100 --no-float --dither 0 "$WORK/run/rows.mod" \
    >"$WORK/rows.raw" 2>/dev/null || fail "openmpt123 cannot render the module"
want=$(stat -c %s "$WORK/rows.raw")
got=$(stat -c %s "$WORK/run/rows.wav")
note "Export: $got bytes of WAV, openmpt123 renders $want bytes of samples"
[ "$want" -gt 100000 ] || fail "openmpt123 rendered too little"
# The samples end the WAV; before them only its header.
[ $((got - want)) -ge 44 ] && [ $((got - want)) -le 200 ] || fail "the WAV holds $got bytes for $want bytes of samples"
tail -c "$want" "$WORK/run/rows.wav" | cmp -s - "$WORK/rows.raw" || fail "the exported WAV differs from the module's own render"

end_by_menu_quit
note "PASS"
