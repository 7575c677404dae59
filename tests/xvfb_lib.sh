# Shared pieces of the tests that drive the real window on a virtual X
# display with xdotool. Source it after setting BIN (the editor) and, when
# wanted, APP_ENV (extra "NAME=value" words for the editor's environment),
# APP_ARGS (its arguments) and FIRST_SHOT (where to keep its first frame).
# Files the editor should find at start-up go in $WORK/run beforehand.
SKIP=77
SCREEN_W=640
SCREEN_H=480

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "$(basename "$0" .sh): $*"; }

# Skips without Xvfb; fails without the other tools or the editor, whose
# path it makes absolute (the editor runs in a directory of its own).
require_tools() {
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $SKIP; }
    for tool in xdotool import identify convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
    done
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing"
    done
    [ -x "$BIN" ] || fail "no editor binary at $BIN"
    BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
}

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

# Xvfb picks a free display number itself and writes it to fd 3. XVFB_DEPTH
# sets the screen's colour depth (24 unless set).
start_display() {
    Xvfb -displayfd 3 -screen 0 "1600x1200x${XVFB_DEPTH:-24}" -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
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
}

show_app_output() {
    echo "--- editor stdout" >&2; cat "$WORK/app.out" >&2
    echo "--- editor stderr" >&2; cat "$WORK/app.err" >&2
}

# XDG_DATA_HOME of the editor: recovery modules of the user's real runs never
# show up here and none is left behind.
APP_DATA_HOME=$WORK/data_home

# Waits up to 20 s for the window of the editor started as APP_PID and sets
# WID; fails, naming WHEN (the case at hand), if the editor ends first.
wait_for_window() {
    local when=${1:+ $1}
    WID=""
    for _ in $(seq 200); do
        WID=$(xdotool search --name 'DavaDez$' 2>/dev/null | head -n1)
        [ -n "$WID" ] && break
        kill -0 "$APP_PID" 2>/dev/null || { show_app_output; fail "the editor ended before its window appeared$when"; }
        sleep 0.1
    done
    [ -n "$WID" ] || { show_app_output; fail "no window titled DavaDez within 20 s$when"; }
    note "window $WID"
}

# Starts the editor in $WORK/run (or APP_DIR, through the command APP_WRAP
# when set) and waits for its window (WID), without touching it further: a
# test that needs the editor left alone calls this alone.
launch_editor() {
    mkdir -p "$WORK/run" "$APP_DATA_HOME"
    (cd "${APP_DIR:-$WORK/run}" && exec ${APP_WRAP:-} env XDG_DATA_HOME="$APP_DATA_HOME" ${APP_ENV:-} "$BIN" ${APP_ARGS:-}) \
        >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
    wait_for_window
}

# launch_editor, then waits for the first frame, checks that it is 640x480
# times a whole number and shows a picture, and sets SCALE.
start_editor() {
    launch_editor
    # The first frame may follow the window by a moment: wait for a picture.
    local shot=${FIRST_SHOT:-$WORK/first.png} colours=0
    for _ in $(seq 50); do
        import -window "$WID" "png:$shot" 2>/dev/null && colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
        [ "${colours:-0}" -gt 1 ] && break
        sleep 0.1
    done
    [ -s "$shot" ] || fail "no screenshot"
    local w h
    read -r w h < <(identify -format '%w %h\n' "$shot")
    note "screenshot $shot: ${w}x${h}, $colours colours"
    if [ $((w % SCREEN_W)) -ne 0 ] || [ $((h % SCREEN_H)) -ne 0 ] || [ $((w / SCREEN_W)) -ne $((h / SCREEN_H)) ]; then
        fail "window is ${w}x${h}, not ${SCREEN_W}x${SCREEN_H} times a whole number"
    fi
    [ "${colours:-0}" -gt 1 ] || fail "the window shows a single colour: nothing was presented"
    SCALE=$((w / SCREEN_W))
    [ "$SCALE" -ge 1 ] || fail "window narrower than the picture"
    note "scale $SCALE"
}

# Program coordinate -> a pointer position inside the window (pixel centre).
move_to() { xdotool mousemove --window "$WID" $(($1 * SCALE + SCALE / 2)) $(($2 * SCALE + SCALE / 2)); }
click_at() { move_to "$1" "$2"; sleep 0.2; xdotool click "$3"; sleep 0.3; }
shoot() { import -window "$WID" "png:$1" 2>/dev/null || fail "no screenshot $1"; }

# Colours of a program pixel in a screenshot, as "r,g,b".
rgb_at() {
    convert "$3" -crop "1x1+$(($1 * SCALE))+$(($2 * SCALE))" +repage \
        -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info: 2>/dev/null
}
# Whether two "r,g,b" colours are the same: exactly on a 24-bit screen; on
# a shallower one, which keeps 5 or 6 bits of a channel, within that rounding.
same_rgb() {
    [ "${XVFB_DEPTH:-24}" -ge 24 ] && { [ "$1" = "$2" ]; return; }
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (split(a, x, ",") != 3 || split(b, y, ",") != 3) exit 1
        for (i = 1; i <= 3; ++i) { d = x[i] - y[i]; if (d < -8 || d > 8) exit 1 }
    }'
}
# Waits (up to 15 s) until the program pixel (x, y) on screen has the colour.
wait_for_rgb() {
    for _ in $(seq 150); do
        import -window "$WID" "png:$WORK/now.png" 2>/dev/null && same_rgb "$(rgb_at "$1" "$2" "$WORK/now.png")" "$3" && return 0
        sleep 0.1
    done
    return 1
}

EGA_RED="170,0,0"
EGA_CYAN="0,170,170"
EGA_BLUE="0,0,170"
EGA_WHITE="255,255,255"
CONFIG_BOX_X=279   # inside the information box, left of its OK button
CONFIG_BOX_Y=272
TITLE_INSIDE_X=150 # inside the title picture's frame
TITLE_INSIDE_Y=140

# From start-up to the main loop: in a fresh directory the editor first says
# it is creating its configuration file, then shows the title picture. Each
# waits for a key; Escape is no command once the main loop reads it. The
# pause matters: a box flushes the keyboard when it opens and closes.
reach_main_loop() {
    wait_for_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_CYAN" || fail "no configuration message box"
    xdotool key --window "$WID" Escape
    wait_for_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_BLUE" || fail "no title picture"
    xdotool key --window "$WID" Escape
    wait_for_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_WHITE" || fail "the title picture did not leave"
    sleep 0.3
}

# Menu bar: title x positions and the y of item k (rows 15 apart from 25).
# The "Edit" title's range on the bar runs from 35 + w(File) to
# 59 + w(File) + w(Edit), w being widths in the menu's face: 78 stays inside
# it for any "File" up to 43 pixels wide.
MENU_BAR_Y=10
MENU_FILE_X=15
MENU_EDIT_X=78
MENU_SOUND_X=120
FILE_QUIT_ITEM=8
item_y() { echo $((25 + 15 * ($1 - 1) + 7)); }
# Press on the title, slide down, release on the item.
menu_pick() {
    move_to "$1" $MENU_BAR_Y; sleep 0.2
    xdotool mousedown 1; sleep 0.4
    move_to "$1" 30; sleep 0.1
    move_to "$1" "$(item_y "$2")"; sleep 0.3
    xdotool mouseup 1; sleep 0.5
}

# File -> Display Memory shows a message box whose red paper (at least 70
# pixels wide) lies left of and above its Continue, under the screen's centre.
FILE_DISPLAY_MEMORY_ITEM=9
MEMORY_BOX_RED_X=300
MEMORY_BOX_RED_Y=248
open_memory_box() {
    menu_pick $MENU_FILE_X $FILE_DISPLAY_MEMORY_ITEM
    wait_for_rgb $MEMORY_BOX_RED_X $MEMORY_BOX_RED_Y "$EGA_RED"
}

# The file selector: its name field, its Done button, and the middle of
# row r of its list.
SELECTOR_NAME_X=525
SELECTOR_NAME_Y=265
SELECTOR_DONE_X=525
SELECTOR_DONE_Y=300
selector_row_y() { echo $((179 + 1 + 11 * $1 + 5)); }
SELECTOR_LIST_X=60
# The file selector's name field: click it, type, Enter.
type_file_name() {
    sleep 0.5
    click_at $SELECTOR_NAME_X $SELECTOR_NAME_Y 1
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 0.5
}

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
# What a user does: File -> Quit, YES.
end_by_menu_quit() {
    menu_pick $MENU_FILE_X $FILE_QUIT_ITEM
    click_at $CONFIRM_YES_X $CONFIRM_YES_Y 1
    wait_for_exit
}

# Pixels that differ between two screenshots inside the program rectangle
# (x1,y1)-(x2,y2): pixels_changed A x1 y1 x2 y2 B.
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

# A left click at (19, 52) on track 1's upper staff puts an E in the top
# space of the treble staff, its head centred on y 54, at the row under the
# pointer: the first; columns are 19 pixels apart from x 19.
TRACK1_CLICK_X=19
TRACK1_CLICK_Y=52
E_HEAD_Y=54
column_x() { echo $((19 * $1)); }
