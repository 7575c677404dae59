#!/bin/bash
# The play cursor in the real window: a module opened from the command line,
# F1 plays the score through SDL's disk audio driver, and the red
# exclusive-or line walks along the sheet; Sound -> Stop Module takes it away.
#
# Usage: xvfb_cursor.sh DAVADEZ_BINARY MODULE
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_cursor.sh DAVADEZ_BINARY MODULE}
MODULE=${2:?usage: xvfb_cursor.sh DAVADEZ_BINARY MODULE}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools
[ -r "$MODULE" ] || fail "no module at $MODULE"

AUDIO=$WORK/audio.raw
APP_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO"
APP_ARGS=tune.mod
mkdir -p "$WORK/run"
cp "$MODULE" "$WORK/run/tune.mod"

# The line's band (play_cursor.h) and what the exclusive-or makes of the
# sheet there: white paper turns red, black staff lines and notes light cyan.
LINE_TOP=38
LINE_BOTTOM=437
LINE_WHITE_XOR="170,0,0"
LINE_BLACK_XOR="85,255,255"
# A column counts as the line when most of the band has its colours; note
# heads and stems in a sample's colour never run that far.
LINE_SHARE=75

# x positions (program pixels) of full-height line columns in a screenshot,
# space separated; empty when there is none.
line_columns() {
    local h=$((LINE_BOTTOM - LINE_TOP + 1))
    convert "$1" -crop "$((SCREEN_W * SCALE))x$((h * SCALE))+0+$((LINE_TOP * SCALE))" +repage \
        -sample "${SCREEN_W}x${h}!" \
        -fill black -opaque white \
        -fill white -opaque "rgb($LINE_WHITE_XOR)" -opaque "rgb($LINE_BLACK_XOR)" \
        -fill black +opaque white \
        -colorspace gray -scale "${SCREEN_W}x1!" -depth 8 txt:- 2>/dev/null |
        awk -F'[,:() ]+' -v share=$LINE_SHARE \
            '/^[0-9]/ { if ($4 * 100 >= share * 255) printf "%s ", $1 }'
}

start_display
start_editor
# The command line's module opens after the configuration box and the title.
reach_main_loop
shoot "$WORK/loaded.png"
[ -z "$(line_columns "$WORK/loaded.png")" ] || fail "a play line before anything plays"

# --- F1: the line walks with the music --------------------------------------
# The main loop drops keys typed before it waits, and on a busy machine the
# module may still be loading: F1 again while nothing has been played (the
# disk driver's file stays empty), never while the music runs.
: >"$AUDIO"
started=""
for _ in $(seq 5); do
    xdotool key --window "$WID" F1
    for i in $(seq 50); do
        shoot "$WORK/start.png"
        [ -n "$(line_columns "$WORK/start.png")" ] && { started=yes; break; }
        # Nothing played after 2 s: the key was dropped, press it again.
        [ ! -s "$AUDIO" ] && [ "$i" -ge 10 ] && break
        sleep 0.2
    done
    [ -n "$started" ] || [ -s "$AUDIO" ] && break
done
[ -n "$started" ] || { show_app_output; fail "no play line after F1"; }
# Screenshots first, looked at afterwards: they then span about 2 s of music.
SHOTS=10
for i in $(seq $SHOTS); do
    shoot "$WORK/play$i.png"
    sleep 0.2
done
positions=""
with_line=0
for i in $(seq $SHOTS); do
    cols=$(line_columns "$WORK/play$i.png")
    set -- $cols
    [ $# -le 1 ] || fail "more than one play line: columns $cols"
    if [ $# -eq 1 ]; then
        with_line=$((with_line + 1))
        positions="$positions $1"
    fi
done
distinct=$(echo $positions | tr ' ' '\n' | sort -un | grep -c .)
note "F1: line in $with_line of $SHOTS screenshots, at x$positions ($distinct places)"
[ "$(stat -c %s "$AUDIO")" -gt 0 ] || { show_app_output; fail "nothing was played"; }
[ "$with_line" -ge $((SHOTS / 2)) ] || { show_app_output; fail "the play line is mostly missing"; }
[ "$distinct" -ge 3 ] || fail "the play line does not move"

# --- Sound -> Stop Module: the line goes --------------------------------------
menu_pick $MENU_SOUND_X 7
sleep 0.5
shoot "$WORK/stopped.png"
cols=$(line_columns "$WORK/stopped.png")
[ -z "$cols" ] || fail "the play line stays after Stop Module (columns $cols)"
sleep 0.5
shoot "$WORK/stopped2.png"
[ -z "$(line_columns "$WORK/stopped2.png")" ] || fail "a play line came back after Stop Module"
note "Stop Module: no line"

end_by_menu_quit
note "PASS"
