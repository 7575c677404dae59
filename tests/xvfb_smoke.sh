#!/bin/bash
# Runs the editor in a real window on a virtual X display: waits for the
# window "DavaDez", takes a screenshot, checks that the frame is 640x480 times
# a whole number and shows a picture, then ends the program the way a user
# would and checks exit code 0.
#
# Usage: xvfb_smoke.sh DAVADEZ_BINARY DATA_DIR
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
# The screenshot is left as xvfb_smoke.png in $SMOKE_OUTPUT_DIR (default: the
# current directory). SMOKE_END picks how the program is ended: menu (the
# default: File, Quit, YES), close (the window's close request, YES), or one
# of three faults after a note is placed: signal (SIGTERM, with a symbolic
# link named TEMPSAMP.$$$ and another user's X.$$$ in the swap directory),
# destroyed (another client destroys the window) or display (the X server
# goes away). After a fault the editor must end in
# order: exit code 0, the configuration written, the link's target and X.$$$
# untouched, and a recovery module holding the note.
set -u
BIN=${1:?usage: xvfb_smoke.sh DAVADEZ_BINARY DATA_DIR}
DATA_DIR=${2:?usage: xvfb_smoke.sh DAVADEZ_BINARY DATA_DIR}
OUT_DIR=${SMOKE_OUTPUT_DIR:-$PWD}
mkdir -p "$OUT_DIR"
FIRST_SHOT=$OUT_DIR/xvfb_smoke.png
. "$(dirname "$0")/xvfb_lib.sh"
require_tools
[ -d "$DATA_DIR" ] || fail "no data directory at $DATA_DIR"

# Files in the swap directory that are not the editor's.
LINK_TARGET="$WORK/precious.txt"
if [ "${SMOKE_END:-menu}" = signal ]; then
    mkdir -p "$WORK/run"
    echo "not the editor's" >"$LINK_TARGET"
    ln -s "$LINK_TARGET" "$WORK/run/TEMPSAMP.\$\$\$"
    echo "another user's" >"$WORK/run/X.\$\$\$"
fi

# Closing the window (SDL turns SIGTERM into the same quit request as the
# close box; there is no window manager here to send one), then YES if the
# editor asks.
end_by_close_request() {
    reach_main_loop
    kill -TERM "$APP_PID"
    sleep 1
    kill -0 "$APP_PID" 2>/dev/null && click_at $CONFIRM_YES_X $CONFIRM_YES_Y 1 2>/dev/null
    wait_for_exit
}

FIRST_COLUMN_X=$(column_x 1)
SECOND_COLUMN_X=$(column_x 2)
# Paper inside the band's first cell (x 12..30) clear of the note's ink:
# black while the band is shown, white once it is dropped.
BAND_PROBE_X=28
BAND_PROBE_Y=62

# Between two screenshots, a note's worth of pixels changed on track 1's
# system and none on the other three.
check_only_track1_changed() {
    local near far
    near=$(pixels_changed "$1" 1 22 140 139 "$2")
    far=$(pixels_changed "$1" 0 140 639 449 "$2")
    note "$3: $near pixels changed on track 1, $far elsewhere"
    [ "${near:-0}" -ge $((20 * SCALE * SCALE)) ] || fail "$3: no note drawn on track 1"
    [ "${far:-1}" -eq 0 ] || fail "$3: other tracks changed"
}

# A left click on track 1's upper staff puts a note there: its head, stem and
# flags appear in the first column of the system, and nothing else changes.
place_note_and_check() {
    shoot "$WORK/before_note.png"
    click_at $TRACK1_CLICK_X $TRACK1_CLICK_Y 1
    for _ in $(seq 50); do
        shoot "$OUT_DIR/xvfb_note.png"
        head_at $FIRST_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_note.png" && break
        sleep 0.1
    done
    check_only_track1_changed "$WORK/before_note.png" "$OUT_DIR/xvfb_note.png" "note click"
    head_at $FIRST_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_note.png" || fail "no note head at the first column"
    head_at $SECOND_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_note.png" && fail "a note head where none was placed"
}

# Right-drag a band over the note, Edit -> Copy, Edit -> Paste: the copy goes
# in before the note, so track 1 then shows two notes.
EDIT_COPY_ITEM=2
EDIT_PASTE_ITEM=3
copy_and_paste_note() {
    move_to 8 80; sleep 0.2
    xdotool mousedown 3; sleep 0.3
    for x in 16 24 32 40; do move_to "$x" 80; sleep 0.1; done
    xdotool mouseup 3; sleep 0.4
    menu_pick $MENU_EDIT_X $EDIT_COPY_ITEM
    menu_pick $MENU_EDIT_X $EDIT_PASTE_ITEM
    click_at 300 80 3  # a right click drops the band, leaving the notes alone
    for _ in $(seq 50); do
        shoot "$OUT_DIR/xvfb_paste.png"
        head_at $SECOND_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_paste.png" &&
            ! black_at $BAND_PROBE_X $BAND_PROBE_Y "$OUT_DIR/xvfb_paste.png" && break
        sleep 0.1
    done
    check_only_track1_changed "$OUT_DIR/xvfb_note.png" "$OUT_DIR/xvfb_paste.png" "copy and paste"
    head_at $FIRST_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_paste.png" || fail "no note head at the first column"
    head_at $SECOND_COLUMN_X $E_HEAD_Y "$OUT_DIR/xvfb_paste.png" || fail "no second note head after Paste"
}

check_config_written() {
    local size
    size=$(stat -c %s "$WORK/run/DAVADEZ.CFG" 2>/dev/null || echo 0)
    [ "$size" -eq 1550 ] || fail "DAVADEZ.CFG is $size bytes, not 1550"
    note "DAVADEZ.CFG written, 1550 bytes"
}

# What an end from outside must leave: the files that are not the editor's
# as they were, and a recovery module whose first pattern holds a note.
MOD_PATTERNS_AT=1084  # title, 31 sample headers, order table, "M.K."
PATTERN_BYTES=1024
check_fault_end() {
    grep -q "The changed score was saved as" "$WORK/app.out" || { show_app_output; fail "no recovery line"; }
    local mod
    mod=$(ls "$APP_DATA_HOME"/davadez/recovery-*.mod 2>/dev/null | head -n1)
    [ -n "$mod" ] || fail "no recovery module in $APP_DATA_HOME/davadez"
    # A cell's period is the low 4 bits of its first byte and its second byte.
    local periods
    periods=$(od -An -v -tu1 -j $MOD_PATTERNS_AT -N $PATTERN_BYTES "$mod" |
        tr -s ' ' '\n' | grep -v '^$' | awk 'NR % 4 == 1 { hi = $1 % 16 } NR % 4 == 2 && hi * 256 + $1 > 0 { n++ } END { print n + 0 }')
    [ "$periods" -ge 1 ] || fail "the recovery module's first pattern holds no note"
    note "recovery module $(basename "$mod"): $periods notes in its first pattern"
}

# At rest the editor holds no copy of the whole window (the picture goes to
# the X window a band of rows at a time, where SDL's window surface kept a
# shared-memory image of it) and no MXL reader (libzip, and the libcrypto it
# brings, come only when an .mxl is read).
check_lean_at_rest() {
    local maps=/proc/$APP_PID/maps
    [ -r "$maps" ] || fail "cannot read $maps"
    grep -q "/SYSV" "$maps" && fail "a shared-memory image is mapped: $(grep /SYSV "$maps")"
    grep -Eq "libzip|libcrypto" "$maps" && fail "libzip or libcrypto is loaded at rest"
    note "no shared-memory window image, no libzip"
}

start_display
start_editor
case "${SMOKE_END:-menu}" in
    close) end_by_close_request ;;
    signal)
        reach_main_loop
        place_note_and_check
        kill -TERM "$APP_PID"
        wait_for_exit
        check_config_written
        [ -L "$WORK/run/TEMPSAMP.\$\$\$" ] && fail "the link named TEMPSAMP.\$\$\$ is still there"
        [ "$(cat "$LINK_TARGET")" = "not the editor's" ] || fail "the link's target was changed"
        [ "$(cat "$WORK/run/X.\$\$\$" 2>/dev/null)" = "another user's" ] || fail "X.\$\$\$ was touched"
        check_fault_end
        ;;
    destroyed)
        reach_main_loop
        place_note_and_check
        xdotool windowclose "$WID"
        wait_for_exit
        check_config_written
        check_fault_end
        ;;
    display)
        reach_main_loop
        place_note_and_check
        kill "$XVFB_PID"
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
        wait_for_exit
        check_config_written
        check_fault_end
        ;;
    menu)
        reach_main_loop
        place_note_and_check
        copy_and_paste_note
        check_lean_at_rest
        end_by_menu_quit
        check_config_written
        ;;
    *) fail "SMOKE_END must be menu, close, signal, destroyed or display" ;;
esac
note "PASS"
