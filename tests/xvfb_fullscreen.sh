#!/bin/bash
# Full screen with no window manager (Xvfb runs none): F11 makes the window
# cover the display with the whole picture centred in it, and F11 again
# puts the window back where it was, at its old size.
#
# Usage: xvfb_fullscreen.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_fullscreen.sh DAVADEZ_BINARY}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools
DISPLAY_W=1600
DISPLAY_H=1200

# "X Y WIDTH HEIGHT" of the editor's window.
geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$X $Y $WIDTH $HEIGHT"
}
# Waits (up to 5 s) for the window's geometry.
wait_for_geometry() {
    local now=""
    for _ in $(seq 50); do
        now=$(geometry)
        [ "$now" = "$1" ] && return 0
        sleep 0.1
    done
    note "window at $now, not $1"
    return 1
}
# Geometry ("WxH+X+Y") of what is not black on the whole display; the
# offsets count the black pixel of border added so that trim always has some.
picture_on_display() {
    import -window root "png:$WORK/root.png" 2>/dev/null || fail "no screenshot of the display"
    convert "$WORK/root.png" -bordercolor black -border 1 -trim -format '%wx%h%O' info: 2>/dev/null
}

start_display
start_editor
reach_main_loop
old=$(geometry)
read -r _ _ old_w old_h <<<"$old"
note "window at $old"

xdotool key --window "$WID" F11
wait_for_geometry "0 0 $DISPLAY_W $DISPLAY_H" || fail "F11 did not make the window cover the display"
pic_w=$((old_w)) pic_h=$((old_h))
want="${pic_w}x${pic_h}+$(((DISPLAY_W - pic_w) / 2 + 1))+$(((DISPLAY_H - pic_h) / 2 + 1))"
got=""
for _ in $(seq 30); do
    got=$(picture_on_display)
    [ "$got" = "$want" ] && break
    sleep 0.2
done
note "full screen: picture $got on the display"
[ "$got" = "$want" ] || fail "the picture is not whole and centred: $got, not $want"

xdotool key --window "$WID" F11
wait_for_geometry "$old" || fail "F11 again did not put the window back"
# The picture fills the window again, pointer and all: a menu still opens.
sleep 0.5
open_memory_box || fail "no message box after leaving full screen: the pointer is off"
xdotool key --window "$WID" Escape
sleep 0.5

end_by_menu_quit
note "PASS"
