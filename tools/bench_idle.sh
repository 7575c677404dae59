#!/bin/bash
# Measures the editor at rest: starts it on a virtual X display, lets it idle,
# and reports its CPU use (% of one core, from utime+stime in /proc/PID/stat
# over the interval), its peak resident memory (VmHWM) and the time from
# launch to its window appearing and to the first picture in it.
#
# Usage: tools/bench_idle.sh [DAVADEZ_BINARY] [SECONDS]
#   defaults: build/davadez, 10 seconds. Run by hand; needs Xvfb, xdotool
#   and imagemagick (import, identify). The editor runs in a temporary
#   directory and is killed at the end.
set -u

BIN=${1:-build/davadez}
SECONDS_IDLE=${2:-10}
[ -x "$BIN" ] || { echo "no editor binary at $BIN" >&2; exit 1; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
for tool in Xvfb xdotool import identify; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$WORK/display")
export DISPLAY

now_ms() { echo $(($(date +%s%N) / 1000000)); }
PROBE="$WORK/frame_probe"
c++ -O2 -o "$PROBE" "$(dirname "$0")/frame_probe.cpp" -lX11 || { echo "cannot build frame_probe (libx11-dev)" >&2; exit 1; }
mkdir "$WORK/run"
START=$(now_ms)
(cd "$WORK/run" && exec "$BIN") >"$WORK/app.out" 2>&1 &
APP_PID=$!

WID=""
until [ -n "$WID" ]; do
    kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/app.out" >&2; echo "the editor ended" >&2; exit 1; }
    WID=$(xdotool search --name '^DavaDez$' 2>/dev/null | head -n1)
    [ -n "$WID" ] || sleep 0.01
done
WINDOW_MS=$(($(now_ms) - START))
"$PROBE" first "$WID" >/dev/null
FRAME_MS=$(($(now_ms) - START))

sleep 1  # let start-up settle before measuring
ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
HZ=$(getconf CLK_TCK)
T0=$(ticks)
M0=$(now_ms)
sleep "$SECONDS_IDLE"
T1=$(ticks)
M1=$(now_ms)
HWM=$(awk '/VmHWM/ { print $2, $3 }' "/proc/$APP_PID/status")

awk -v t=$((T1 - T0)) -v hz="$HZ" -v ms=$((M1 - M0)) 'BEGIN {
    printf "idle CPU: %.2f%% of one core over %.1f s\n", 100 * t / hz / (ms / 1000), ms / 1000 }'
echo "peak RSS: $HWM"
echo "window after: $WINDOW_MS ms"
echo "first frame after: $FRAME_MS ms"

# Click latency: past the configuration box and the title picture, each
# click on track 1 puts a 32nd note in the next column (19 pixels apart from
# x 19); time from the click to its note head on screen.
SCALE=$(xdotool getwindowgeometry "$WID" | awk -F'[ x]' '/Geometry/ { print int($4 / 640) }')
for _ in 1 2; do xdotool key --window "$WID" Escape; sleep 0.7; done
for column in 1 2 3 4 5; do
    x=$((19 * column))
    ms=$("$PROBE" click "$WID" $((300 * SCALE)) $((52 * SCALE)) $((x * SCALE)) $((54 * SCALE))) || ms="timeout"
    echo "press to note on screen: $ms"
    sleep 0.3
done
