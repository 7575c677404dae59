#!/bin/bash
# Two editors with unsaved changes, ended by one kill -TERM (a logout
# signals every window at once): each must leave its own recovery module,
# and each module must load back with its own notes.
#
# Usage: xvfb_two_editors.sh DAVADEZ_BINARY
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_two_editors.sh DAVADEZ_BINARY}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools

# Editor $1 (a name) in its own folder, both sharing the recovery folder.
# Sets PID_$1 and WID_$1.
launch() {
    mkdir -p "$WORK/$1" "$APP_DATA_HOME"
    (cd "$WORK/$1" && exec env XDG_DATA_HOME="$APP_DATA_HOME" "$BIN") >"$WORK/$1.out" 2>"$WORK/$1.err" &
    local pid=$! wid=""
    for _ in $(seq 200); do
        wid=""
        for w in $(xdotool search --name 'DavaDez$' 2>/dev/null); do
            [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] && wid=$w
        done
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$WORK/$1.err" >&2; fail "editor $1 ended before its window appeared"; }
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window for editor $1"
    eval "PID_$1=$pid WID_$1=$wid"
}

# A note on the treble staff of `track`, then the window title's "*".
place_note_on() {
    WID=$1
    local y=$((50 + 100 * ($2 - 1) + 16))
    click_at 120 $y 1
    for _ in $(seq 50); do
        case "$(xdotool getwindowname "$WID" 2>/dev/null)" in \**) return 0 ;; esac
        sleep 0.1
    done
    fail "no change marked after a note on track $2"
}

# The windows overlap (no window manager): each editor is brought to its
# main loop and given its note before the next one opens over it.
scale_of() {
    for _ in $(seq 50); do
        import -window "$1" "png:$WORK/shot.png" 2>/dev/null && break
        sleep 0.1
    done
    local w
    read -r w _ < <(identify -format '%w %h\n' "$WORK/shot.png")
    SCALE=$((w / SCREEN_W))
    [ "$SCALE" -ge 1 ] || SCALE=1
}
start_display
launch A
scale_of "$WID_A"
WID=$WID_A; reach_main_loop
place_note_on "$WID_A" 1
launch B
scale_of "$WID_B"
WID=$WID_B; reach_main_loop
place_note_on "$WID_B" 3

kill -TERM "$PID_A" "$PID_B"
for p in "$PID_A" "$PID_B"; do
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$p" 2>/dev/null && fail "an editor did not end after SIGTERM"
    wait "$p"; code=$?
    [ $code -eq 0 ] || fail "an editor ended with exit code $code"
done
APP_PID=""

mods=("$APP_DATA_HOME"/davadez/recovery-*.mod)
[ ${#mods[@]} -eq 2 ] && [ -f "${mods[0]}" ] || fail "${#mods[@]} recovery modules, not 2: ${mods[*]}"
for who in A B; do
    grep -q "The changed score was saved as" "$WORK/$who.out" || fail "editor $who printed no recovery line"
done
[ "$(sed -n 's/^The changed score was saved as //p' "$WORK/A.out")" != \
  "$(sed -n 's/^The changed score was saved as //p' "$WORK/B.out")" ] || fail "both editors name the same module"

# Channels holding a note in the first pattern: 1 for editor A's score,
# 3 for editor B's.
MOD_PATTERNS_AT=1084
channels_with_notes() {
    od -An -v -tu1 -j $MOD_PATTERNS_AT -N 1024 "$1" | tr -s ' ' '\n' | grep -v '^$' |
        awk 'NR % 4 == 1 { hi = $1 % 16 } NR % 4 == 2 && hi * 256 + $1 > 0 { c[int((NR - 1) / 4) % 4 + 1] = 1 }
             END { for (k in c) printf "%d", k; print "" }'
}
found=$(for m in "${mods[@]}"; do channels_with_notes "$m"; done | sort | tr '\n' ' ')
[ "$found" = "1 3 " ] || fail "the recovery modules hold notes in channels '$found', not '1' and '3'"
for m in "${mods[@]}"; do
    if command -v openmpt123 >/dev/null; then
        openmpt123 --info "$m" >/dev/null 2>&1 || fail "openmpt123 cannot open $m"
    fi
done
# Nothing of either run is left behind: no private swap folder in a user's folder.
ls -a "$WORK/A" "$WORK/B" | grep -q -e '^DAVADEZ-' -e '\.\$\$\$$' -e '^\.davadez-' && fail "files left behind: $(ls -a "$WORK/A" "$WORK/B")"
note "two recovery modules: $(basename "${mods[0]}") $(basename "${mods[1]}")"
note "PASS"
