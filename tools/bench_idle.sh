#!/bin/bash
# Measures the editor at rest: starts it on a virtual X display, lets it idle,
# and reports its CPU use (% of one core, from utime+stime in /proc/PID/stat
# over the interval), its peak resident memory (VmHWM) and the time from
# launch to its window appearing and to the first picture in it.
#
# Usage: tools/bench_idle.sh [DAVADEZ_BINARY] [SECONDS]
#   defaults: build/davadez, 10 seconds. Run by hand; needs Xvfb, xdotool,
#   imagemagick and libx11-dev, and shares the display set-up of the Xvfb
#   tests. The editor runs in a temporary directory and is killed at the end.
set -u

BIN=${1:-build/davadez}
SECONDS_IDLE=${2:-10}
. "$(dirname "$0")/../tests/xvfb_lib.sh"
require_tools
start_display

now_ms() { echo $(($(date +%s%N) / 1000000)); }
PROBE="$WORK/frame_probe"
c++ -O2 -o "$PROBE" "$(dirname "$0")/frame_probe.cpp" -lX11 || { echo "cannot build frame_probe (libx11-dev)" >&2; exit 1; }
mkdir "$WORK/run"
# The probe starts the editor itself and watches for its window and first
# frame: no shell or xdotool start-up in the figures.
read -r APP_PID WINDOW_MS FRAME_MS < <("$PROBE" launch "$WORK/run" "$BIN") ||
    { cat "$WORK/run/app.out" >&2; echo "no window or no first frame" >&2; exit 1; }
WID=$(xdotool search --name 'DavaDez$' | head -n1)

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
echo "window after: $WINDOW_MS ms (from the fork)"
echo "first frame after: $FRAME_MS ms"

# Click latency: past the configuration box and the title picture, each
# click on track 1 puts a 32nd note in the next column (19 pixels apart from
# x 19); time from the click to its note head on screen.
SCALE=$(xdotool getwindowgeometry "$WID" | awk -F'[ x]' -v w=$SCREEN_W '/Geometry/ { print int($4 / w) }')
for _ in 1 2; do xdotool key --window "$WID" Escape; sleep 0.7; done
for column in 1 2 3 4 5; do
    x=$(column_x $column)
    ms=$("$PROBE" click "$WID" $((300 * SCALE)) $((TRACK1_CLICK_Y * SCALE)) $((x * SCALE)) $((E_HEAD_Y * SCALE))) || ms="timeout"
    echo "press to note on screen: $ms"
    sleep 0.3
done
