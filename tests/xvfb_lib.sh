# Shared pieces of the tests that drive the real window on a virtual X
# display with xdotool. Source it after setting BIN (the editor) and, when
# wanted, APP_ENV (extra "NAME=value" words for the editor's environment)
# and APP_ARGS (its arguments).
SKIP=77
SCREEN_W=640
SCREEN_H=480

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "$(basename "$0" .sh): $*"; }

require_tools() {
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $SKIP; }
    for tool in xdotool import identify convert compare "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing"
    done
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

# Xvfb picks a free display number itself and writes it to fd 3.
start_display() {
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
}

show_app_output() {
    echo "--- editor stdout" >&2; cat "$WORK/app.out" >&2
    echo "--- editor stderr" >&2; cat "$WORK/app.err" >&2
}

# The editor in $WORK/run, its recovery files kept in $WORK too; waits for
# its window and its first frame, and sets WID and SCALE.
start_editor() {
    mkdir -p "$WORK/run" "$WORK/data_home"
    (cd "$WORK/run" && exec env XDG_DATA_HOME="$WORK/data_home" ${APP_ENV:-} "$BIN" ${APP_ARGS:-}) \
        >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
    WID=""
    for _ in $(seq 200); do
        WID=$(xdotool search --name '^DavaDez$' 2>/dev/null | head -n1)
        [ -n "$WID" ] && break
        kill -0 "$APP_PID" 2>/dev/null || { show_app_output; fail "the editor ended before its window appeared"; }
        sleep 0.1
    done
    [ -n "$WID" ] || { show_app_output; fail "no window titled DavaDez within 20 s"; }
    local shot=$WORK/first.png colours=0
    for _ in $(seq 50); do
        import -window "$WID" "png:$shot" 2>/dev/null && colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
        [ "${colours:-0}" -gt 1 ] && break
        sleep 0.1
    done
    local w
    w=$(identify -format '%w' "$shot")
    SCALE=$((w / SCREEN_W))
    [ "$SCALE" -ge 1 ] || fail "window narrower than the picture"
    note "window $WID, scale $SCALE"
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

# In a fresh directory the editor first says it creates its configuration
# file, then shows the title picture; Escape passes both.
reach_main_loop() {
    wait_for_rgb 279 272 "$EGA_RED" || fail "no configuration message box"
    xdotool key --window "$WID" Escape
    wait_for_rgb 150 140 "$EGA_BLUE" || fail "no title picture"
    xdotool key --window "$WID" Escape
    wait_for_rgb 150 140 "$EGA_WHITE" || fail "the title picture did not leave"
    sleep 0.3
}

# Menu bar: title x positions and the y of item k (rows 15 apart from 25).
MENU_BAR_Y=10
MENU_FILE_X=15
MENU_SOUND_X=120
item_y() { echo $((25 + 15 * ($1 - 1) + 7)); }
# Press on the title, slide down, release on the item.
menu_pick() {
    move_to "$1" $MENU_BAR_Y; sleep 0.2
    xdotool mousedown 1; sleep 0.4
    move_to "$1" 30; sleep 0.1
    move_to "$1" "$(item_y "$2")"; sleep 0.3
    xdotool mouseup 1; sleep 0.5
}

# The file selector's name field: click it, type, Enter.
type_file_name() {
    sleep 0.5
    click_at 350 265 1
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 0.5
}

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
end_by_menu_quit() {
    menu_pick $MENU_FILE_X 8
    click_at $CONFIRM_YES_X $CONFIRM_YES_Y 1
    wait_for_exit
}

# Pixels that differ between two screenshots inside the program rectangle
# (x1,y1)-(x2,y2): pixels_changed A x1 y1 x2 y2 B.
pixels_changed() {
    local geo="$((($4 - $2 + 1) * SCALE))x$((($5 - $3 + 1) * SCALE))+$(($2 * SCALE))+$(($3 * SCALE))"
    convert "$1" -crop "$geo" +repage "png:$WORK/crop_a.png"
    convert "$6" -crop "$geo" +repage "png:$WORK/crop_b.png"
    compare -metric AE "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 |
        awk 'NR == 1 && $1 ~ /^[0-9.]+(e\+?[0-9]+)?$/ { printf "%d\n", $1 }'
}
