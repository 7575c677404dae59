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
# XDG_DATA_HOME is a directory of the run's own, so recovery modules of the
# user's real runs never show up here and none is left behind.
set -u

SKIP=77
BIN=${1:?usage: xvfb_smoke.sh DAVADEZ_BINARY DATA_DIR}
DATA_DIR=${2:?usage: xvfb_smoke.sh DAVADEZ_BINARY DATA_DIR}
OUT_DIR=${SMOKE_OUTPUT_DIR:-$PWD}
mkdir -p "$OUT_DIR"
SHOT=$OUT_DIR/xvfb_smoke.png
SCREEN_W=640
SCREEN_H=480

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "xvfb_smoke: $*"; }

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $SKIP; }
for tool in xdotool import identify convert compare; do
    command -v $tool >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
done
[ -x "$BIN" ] || fail "no editor binary at $BIN"
[ -d "$DATA_DIR" ] || fail "no data directory at $DATA_DIR"
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- the display: Xvfb picks a free number itself and writes it to fd 3 ----
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb gave no display number"
DISPLAY=:$(head -n1 "$WORK/display")
export DISPLAY
note "display $DISPLAY"

# --- the editor, in an empty directory of its own ---------------------------
mkdir "$WORK/run" "$WORK/data"
export XDG_DATA_HOME="$WORK/data"
LINK_TARGET="$WORK/precious.txt"
if [ "${SMOKE_END:-menu}" = signal ]; then
    echo "not the editor's" >"$LINK_TARGET"
    ln -s "$LINK_TARGET" "$WORK/run/TEMPSAMP.\$\$\$"
    echo "another user's" >"$WORK/run/X.\$\$\$"
fi
(cd "$WORK/run" && exec "$BIN") >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!

show_app_output() {
    echo "--- editor stdout" >&2; cat "$WORK/app.out" >&2
    echo "--- editor stderr" >&2; cat "$WORK/app.err" >&2
}

WID=""
for _ in $(seq 200); do
    WID=$(xdotool search --name '^DavaDez$' 2>/dev/null | head -n1)
    [ -n "$WID" ] && break
    kill -0 "$APP_PID" 2>/dev/null || { show_app_output; fail "the editor ended before its window appeared"; }
    sleep 0.1
done
[ -n "$WID" ] || { show_app_output; fail "no window titled DavaDez within 20 s"; }
note "window $WID"

# --- screenshot and size ----------------------------------------------------
# The first frame may follow the window by a moment: wait for a picture.
colours=0
for _ in $(seq 50); do
    import -window "$WID" "png:$SHOT" 2>/dev/null &&
        colours=$(identify -format '%k' "$SHOT" 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 1 ] && break
    sleep 0.1
done
[ -s "$SHOT" ] || fail "no screenshot"
read -r W H < <(identify -format '%w %h\n' "$SHOT")
note "screenshot $SHOT: ${W}x${H}, $colours colours"
if [ $((W % SCREEN_W)) -ne 0 ] || [ $((H % SCREEN_H)) -ne 0 ] || [ $((W / SCREEN_W)) -ne $((H / SCREEN_H)) ]; then
    fail "window is ${W}x${H}, not ${SCREEN_W}x${SCREEN_H} times a whole number"
fi
[ "$colours" -gt 1 ] || fail "the window shows a single colour: nothing was presented"
SCALE=$((W / SCREEN_W))

# --- ending the program -----------------------------------------------------
# Program coordinate -> a pointer position inside the window (pixel centre).
move_to() { xdotool mousemove --window "$WID" $(($1 * SCALE + SCALE / 2)) $(($2 * SCALE + SCALE / 2)); }
click_at() { move_to "$1" "$2"; sleep 0.2; xdotool click "$3"; sleep 0.3; }

# The YES button of the confirm box starts at the screen's centre column,
# whatever the question's width.
CONFIRM_YES_X=322
CONFIRM_YES_Y=259

wait_for_exit() {
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then show_app_output; fail "the editor did not end"; fi
    wait "$APP_PID"
    local code=$?
    APP_PID=""
    [ "$code" -eq 0 ] || { show_app_output; fail "exit code $code, not 0"; }
}

# Colours of a program pixel in a screenshot, as "r,g,b".
rgb_at() {
    convert "$3" -crop "1x1+$(($1 * SCALE))+$(($2 * SCALE))" +repage \
        -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info: 2>/dev/null
}

# Waits (up to 15 s) until the program pixel (x, y) on screen has the colour.
wait_for_rgb() {
    for _ in $(seq 150); do
        import -window "$WID" "png:$WORK/now.png" 2>/dev/null && [ "$(rgb_at "$1" "$2" "$WORK/now.png")" = "$3" ] && return 0
        sleep 0.1
    done
    return 1
}

EGA_RED="170,0,0"
EGA_BLUE="0,0,170"
EGA_WHITE="255,255,255"
CONFIG_BOX_X=279   # inside the red box, left of its Continue button
CONFIG_BOX_Y=272
TITLE_INSIDE_X=150 # inside the title picture's frame
TITLE_INSIDE_Y=140

# From start-up to the main loop: in a fresh directory the editor first says
# it is creating its configuration file, then shows the title picture. Each
# waits for a key; Escape is no command once the main loop reads it. The
# pause matters: a box flushes the keyboard when it opens and closes.
reach_main_loop() {
    wait_for_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_RED" || fail "no configuration message box"
    xdotool key --window "$WID" Escape
    wait_for_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_BLUE" || fail "no title picture"
    xdotool key --window "$WID" Escape
    wait_for_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_WHITE" || fail "the title picture did not leave"
    sleep 0.3
}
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

# What a user does: File -> Quit, YES.
MENU_FILE_X=15        # on the "File" title
MENU_BAR_Y=10
MENU_QUIT_Y=137       # row 8 of the File menu: 25 + 15 * 7 .. +15
end_by_menu_quit() {
    move_to $MENU_FILE_X $MENU_BAR_Y; sleep 0.2
    xdotool mousedown 1; sleep 0.4
    for y in 40 80 120 $MENU_QUIT_Y; do move_to 20 "$y"; sleep 0.1; done
    sleep 0.3
    xdotool mouseup 1; sleep 0.5
    click_at $CONFIRM_YES_X $CONFIRM_YES_Y 1
    wait_for_exit
}

# Screenshot of the window into $1.
shoot() { import -window "$WID" "png:$1" 2>/dev/null || fail "no screenshot $1"; }

# Number of pixels that differ between two screenshots inside the program
# rectangle (x1,y1)-(x2,y2).
pixels_changed() {
    local geo="$((($4 - $2 + 1) * SCALE))x$((($5 - $3 + 1) * SCALE))+$(($2 * SCALE))+$(($3 * SCALE))"
    convert "$1" -crop "$geo" +repage "png:$WORK/crop_a.png"
    convert "$6" -crop "$geo" +repage "png:$WORK/crop_b.png"
    # ImageMagick may print a large count as 1.2e+06: make it a whole number,
    # and anything that is no number at all (an error) an empty answer.
    compare -metric AE "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 |
        awk 'NR == 1 && $1 ~ /^[0-9.]+(e\+?[0-9]+)?$/ { printf "%d\n", $1 }'
}

# True when the program pixel (x, y) is black in a screenshot.
black_at() {
    local v
    v=$(convert "$3" -format "%[fx:int(255*maxima.r)]" -crop "1x1+$(($1 * SCALE))+$(($2 * SCALE))" +repage info: 2>/dev/null)
    [ "${v:-255}" -lt 40 ]
}

# The filled head of a 32nd note centred on (x, y): its middle and the
# pixels beside it are black.
head_at() {
    black_at "$1" "$2" "$3" && black_at $(($1 - 2)) "$2" "$3" && black_at $(($1 + 2)) "$2" "$3"
}

# Note columns are 19 pixels apart from x 19; the click at y 52 gives the E
# in the top space of the treble staff, centred on y 54.
FIRST_COLUMN_X=19
SECOND_COLUMN_X=38
E_HEAD_Y=54
# Paper inside the band's first cell (x 12..30) clear of the note's ink:
# black while the band is shown, white once it is dropped.
BAND_PROBE_X=28
BAND_PROBE_Y=62

# A left click on track 1's upper staff puts a note there: its head, stem and
# flags appear in the first column of the system, and nothing else changes.
TRACK1_CLICK_X=60
TRACK1_CLICK_Y=52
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

# Pick an item from a pull-down: press on the title, slide down, release.
menu_pick() {
    move_to "$1" $MENU_BAR_Y; sleep 0.2
    xdotool mousedown 1; sleep 0.4
    move_to "$1" 30; sleep 0.1
    move_to "$1" "$2"; sleep 0.3
    xdotool mouseup 1; sleep 0.5
}

# Right-drag a band over the note, Edit -> Copy, Edit -> Paste: the copy goes
# in before the note, so track 1 then shows two notes.
# The "Edit" title's range on the bar runs from 35 + w(File) to
# 59 + w(File) + w(Edit), w being widths in the menu's face: 78 stays inside
# it for any "File" up to 43 pixels wide.
MENU_EDIT_X=78
EDIT_COPY_Y=47
EDIT_PASTE_Y=62
copy_and_paste_note() {
    move_to 8 80; sleep 0.2
    xdotool mousedown 3; sleep 0.3
    for x in 16 24 32 40; do move_to "$x" 80; sleep 0.1; done
    xdotool mouseup 3; sleep 0.4
    menu_pick $MENU_EDIT_X $EDIT_COPY_Y
    menu_pick $MENU_EDIT_X $EDIT_PASTE_Y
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
    mod=$(ls "$XDG_DATA_HOME"/davadez/recovery-*.mod 2>/dev/null | head -n1)
    [ -n "$mod" ] || fail "no recovery module in $XDG_DATA_HOME/davadez"
    # A cell's period is the low 4 bits of its first byte and its second byte.
    local periods
    periods=$(od -An -v -tu1 -j $MOD_PATTERNS_AT -N $PATTERN_BYTES "$mod" |
        tr -s ' ' '\n' | grep -v '^$' | awk 'NR % 4 == 1 { hi = $1 % 16 } NR % 4 == 2 && hi * 256 + $1 > 0 { n++ } END { print n + 0 }')
    [ "$periods" -ge 1 ] || fail "the recovery module's first pattern holds no note"
    note "recovery module $(basename "$mod"): $periods notes in its first pattern"
}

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
        end_by_menu_quit
        check_config_written
        ;;
    *) fail "SMOKE_END must be menu, close, signal, destroyed or display" ;;
esac
note "PASS"
