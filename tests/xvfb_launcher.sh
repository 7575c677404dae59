#!/bin/bash
# Started as the desktop launcher starts it (the Exec line of davadez.desktop,
# from the home folder, with HOME and XDG_DATA_HOME in a scratch folder) the
# editor works in $XDG_DATA_HOME/davadez/work and writes nothing into HOME
# itself; a file given for %f opens; its window carries the icon. Started in
# a folder that cannot be written, it says so once, works in the same folder
# of its own and ends in order instead of giving up.
#
# Usage: xvfb_launcher.sh DAVADEZ_BINARY DESKTOP_FILE MODULE
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_launcher.sh DAVADEZ_BINARY DESKTOP_FILE MODULE}
DESKTOP=${2:?usage: xvfb_launcher.sh DAVADEZ_BINARY DESKTOP_FILE MODULE}
MODULE=${3:?usage: xvfb_launcher.sh DAVADEZ_BINARY DESKTOP_FILE MODULE}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools xprop
[ -r "$MODULE" ] || fail "no module at $MODULE"

HOME_DIR=$WORK/home
APP_DATA_HOME=$HOME_DIR/.local/share
WORK_DIR=$APP_DATA_HOME/davadez/work
APP_ENV="HOME=$HOME_DIR"
mkdir -p "$HOME_DIR"

# The launcher's command: the Exec line, the program's name standing for
# the binary under test, %f the file dropped on the launcher (or nothing).
exec_line=$(sed -n 's/^Exec=//p' "$DESKTOP")
[ -n "$exec_line" ] || fail "no Exec line in $DESKTOP"
launcher_args() {
    local words=() w
    read -r -a words <<<"$exec_line"
    [ "${words[0]}" = davadez ] || fail "the Exec line does not start davadez: $exec_line"
    for w in "${words[@]:1}"; do
        case $w in
            %f) [ -n "$1" ] && printf '%s ' "$1" ;;
            %*) fail "unexpected field code $w in $exec_line" ;;
            *) printf '%s ' "$w" ;;
        esac
    done
}

start_display
APP_DIR=$HOME_DIR

# --- a start from the menu, no file ------------------------------------------
APP_ARGS=$(launcher_args "")
note "launcher: davadez $APP_ARGS in $APP_DIR"
start_editor
reach_main_loop
icon=$(xprop -id "$WID" -notype 32c _NET_WM_ICON 2>/dev/null | head -c 200)
case $icon in
    *"= 64, 64, "*) ;;
    *) fail "the window has no 64x64 icon: ${icon:-none}" ;;
esac
# Row 10, column 5 lies on the cyan ground, above the staff: #00aaaa, opaque.
pixel=$(xprop -id "$WID" -notype 32x _NET_WM_ICON | sed 's/.*= //' | tr -d ' ' | tr ',' '\n' | sed -n "$((3 + 10 * 64 + 5))p")
[ "$pixel" = 0xff00aaaa ] || fail "the icon's ground is $pixel, not the cyan 0xff00aaaa"
end_by_menu_quit
[ -f "$WORK_DIR/DAVADEZ.CFG" ] || fail "no DAVADEZ.CFG in $WORK_DIR"
in_home=$(ls -A "$HOME_DIR")
[ "$in_home" = ".local" ] || fail "written into HOME itself: $in_home"
ls "$WORK_DIR" | grep -q '\$\$\$' && fail "swap files left in $WORK_DIR: $(ls "$WORK_DIR")"

# --- a module dropped on the launcher -----------------------------------------
cp "$MODULE" "$WORK/dropped.mod"
APP_ARGS=$(launcher_args "$WORK/dropped.mod")
start_editor
# The configuration is there now: the title picture, then the module.
wait_for_rgb $TITLE_INSIDE_X $TITLE_INSIDE_Y "$EGA_BLUE" || fail "no title picture"
xdotool key --window "$WID" Escape
for _ in $(seq 100); do
    xdotool search --name 'dropped\.mod' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --name 'dropped\.mod' >/dev/null 2>&1 || fail "the dropped module did not open"
sleep 0.3
end_by_menu_quit
in_home=$(ls -A "$HOME_DIR")
[ "$in_home" = ".local" ] || fail "written into HOME itself: $in_home"

# --- a start in a folder that cannot be written -------------------------------
rm -rf "$APP_DATA_HOME/davadez"
READ_ONLY=$WORK/read-only
mkdir -p "$READ_ONLY"
chmod 555 "$READ_ONLY"
APP_DIR=$READ_ONLY
APP_WRAP=""
if touch "$READ_ONLY/probe" 2>/dev/null; then
    # Root writes anywhere the mode allows: make it a read-only mount of its
    # own, or fall back on /proc, where nobody makes files.
    rm -f "$READ_ONLY/probe"
    cat >"$WORK/read_only.sh" <<'WRAP'
#!/bin/sh
exec unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && cd "$0" && exec "$@"' "$PWD" "$@"
WRAP
    chmod +x "$WORK/read_only.sh"
    if "$WORK/read_only.sh" sh -c '! touch probe 2>/dev/null'; then
        APP_WRAP=$WORK/read_only.sh
    else
        APP_DIR=/proc
    fi
fi
note "read-only start in $APP_DIR ${APP_WRAP:+(a read-only mount)}"
APP_ARGS=""
start_editor
reach_main_loop
# One red box says where the settings and swap files went.
wait_for_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_RED" || fail "no word about the folder that cannot be written"
xdotool key --window "$WID" Escape
wait_for_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_WHITE" || fail "the box did not close"
sleep 0.3
end_by_menu_quit
[ -f "$WORK_DIR/DAVADEZ.CFG" ] || fail "no DAVADEZ.CFG in $WORK_DIR after a read-only start"
[ -z "$(ls -A "$READ_ONLY")" ] || fail "files in the read-only folder: $(ls -A "$READ_ONLY")"
chmod 755 "$READ_ONLY"
note "pass"
exit 0
