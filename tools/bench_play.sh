#!/bin/bash
# Measures the editor playing a module: opens FILE.mod from the command line
# on a virtual X display with SDL's disk audio driver, in three runs:
#   1. F1 to the first sound at a paced device, PRESSES times (Stop Module
#      between), printed first: the disk driver takes audio at its real pace
#      (one buffer, then a buffer's time of sleep), and a small preloaded
#      library (tools/unbuffered_disk_audio.c) has it write each buffer to
#      its file at once rather than 4 KB at a time through stdio; the first
#      press (nothing of the player made yet) and the median of the others
#      (the figure to hold against 50 ms);
#   2. with the driver as it is: CPU at rest with the module shown (% of one
#      core, utime+stime), CPU while the score plays with the play cursor
#      following it, how fast the audio came out (about the mixing speed
#      means real time), CPU at rest after Sound -> Stop Module, and peak
#      resident memory (VmHWM);
#   3. F1 PRESSES times with the driver not sleeping (SDL_DISKAUDIODELAY=1):
#      F1 to the first *mixed* buffer, the program's own part.
#
# Usage: tools/bench_play.sh [DAVADEZ_BINARY] [MODULE] [SECONDS] [RATE] [PRESSES]
#   defaults: build/davadez, a tecnoballz module, 10 seconds, the editor's
#   default mixing speed, 6 presses. A RATE (5000..25000) is stored in
#   DAVADEZ.CFG by a first run that quits, then the measured run starts from
#   that file. A module with more than 64 patterns (the one at the format's
#   limits, ./build/make_limits_mod limits.mod) shows Load's warning first, which
#   the script passes with Escape.
#   Run by hand; needs Xvfb, xdotool and imagemagick.
set -u

BIN=${1:-build/davadez}
MODULE=${2:-/usr/share/games/tecnoballz/musics/area1-game.mod}
SECONDS_MEASURED=${3:-10}
RATE=${4:-}
PRESSES=${5:-6}
[ -x "$BIN" ] || { echo "no editor binary at $BIN" >&2; exit 1; }
[ -r "$MODULE" ] || { echo "no module at $MODULE" >&2; exit 1; }
. "$(dirname "$0")/../tests/xvfb_lib.sh"
require_tools

AUDIO=$WORK/audio.raw
# Each buffer in the file as the driver plays it, not 4 KB at a time.
cc -O2 -shared -fPIC -o "$WORK/unbuffered.so" "$(dirname "$0")/unbuffered_disk_audio.c" -ldl ||
    { echo "cannot build tools/unbuffered_disk_audio.c" >&2; exit 1; }
DISK_AUDIO="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO"
APP_ENV=$DISK_AUDIO
mkdir -p "$WORK/run"
cp "$MODULE" "$WORK/run/tune.mod"
BYTES_PER_FRAME=4  # stereo 16-bit
# The mixing speed is the second 16-bit word (little-endian) of the seven
# that end DAVADEZ.CFG.
RATE_FROM_END=12
LOAD_BOX_X=200  # inside a message box that Load shows, left of its button
LOAD_BOX_Y=250

start_display

if [ -n "$RATE" ]; then
    start_editor
    reach_main_loop
    end_by_menu_quit
    cfg=$WORK/run/DAVADEZ.CFG
    [ -s "$cfg" ] || fail "the first run wrote no DAVADEZ.CFG"
    printf "\\x$(printf %02x $((RATE & 255)))\\x$(printf %02x $((RATE >> 8)))" |
        dd of="$cfg" bs=1 seek=$(($(stat -c %s "$cfg") - RATE_FROM_END)) conv=notrunc status=none
fi

# The editor on tune.mod, at the main loop with the score shown.
open_tune() {
    APP_ARGS=tune.mod
    start_editor
    if [ -s "$WORK/run/DAVADEZ.CFG" ]; then
        # A configuration file is there: only the title picture to pass.
        wait_for_rgb 150 140 "$EGA_BLUE" || fail "no title picture"
        xdotool key --window "$WID" Escape
        wait_for_rgb 150 140 "$EGA_WHITE" || fail "the title picture did not leave"
    else
        reach_main_loop
    fi
    # Load's warning (more than 64 patterns) waits for a key.
    sleep 0.5
    shoot "$WORK/loaded.png"
    if [ "$(rgb_at $LOAD_BOX_X $LOAD_BOX_Y "$WORK/loaded.png")" = "$EGA_RED" ]; then
        xdotool key --window "$WID" Escape
        sleep 0.5
    fi
    # Out of the way: the pointer over the menu bar's empty end.
    move_to 600 $MENU_BAR_Y
    sleep 1
}

# F1 until the audio file holds a buffer; prints the milliseconds.
time_f1() {
    rm -f "$AUDIO"
    local pressed=$EPOCHREALTIME
    xdotool key --window "$WID" F1
    # Builtins only, nothing made before the loop: the poll costs microseconds.
    local give_up=$((${EPOCHREALTIME/./} + 10000000))
    while [ ! -s "$AUDIO" ] && [ "${EPOCHREALTIME/./}" -lt $give_up ]; do :; done
    local heard=$EPOCHREALTIME
    [ -s "$AUDIO" ] || { show_app_output; fail "no audio after F1"; }
    awk -v a="$pressed" -v b="$heard" 'BEGIN { printf "%.0f\n", 1000 * (b - a) }'
}

# F1, Stop Module, again: the presses after the first (already stopped).
more_presses() {
    for _ in $(seq "$1"); do
        times+=("$(time_f1)")
        menu_pick $MENU_SOUND_X 7
        move_to 600 $MENU_BAR_Y
        sleep 1
    done
}
# "first X ms, then median Y ms (all)" of times[].
summary() {
    local later n median
    later=$(printf '%s\n' "${times[@]:1}" | sort -n)
    n=$(echo "$later" | grep -c .)
    median=$(echo "$later" | awk -v n="$n" 'n > 0 && (NR == int((n + 1) / 2) || NR == int(n / 2) + 1) { s += $1; k++ } END { printf "%.0f", k ? s / k : 0 }')
    echo "${times[0]} ms the first time, then median $median ms (${times[*]})"
}
# First run: F1 at the device's pace, each buffer in the file as played.
APP_ENV="$DISK_AUDIO LD_PRELOAD=$WORK/unbuffered.so"
open_tune
times=()
more_presses "$PRESSES"
echo "F1 to first sound at the device's pace: $(summary)"
end_by_menu_quit

# Second run, the disk driver as it is (the measuring library's write for
# every buffer would count as the editor's CPU): CPU and memory.
APP_ENV=$DISK_AUDIO
open_tune

HZ=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
# The main thread alone (drawing, input, the cursor); the rest is mostly the
# audio thread mixing.
main_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/task/$APP_PID/stat"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# cpu_over SECONDS LABEL: CPU of the editor over the interval.
cpu_over() {
    local t0 t1 u0 u1 m0 m1
    t0=$(ticks); u0=$(main_ticks); m0=$(now_ms)
    sleep "$1"
    t1=$(ticks); u1=$(main_ticks); m1=$(now_ms)
    awk -v t=$((t1 - t0)) -v u=$((u1 - u0)) -v hz="$HZ" -v ms=$((m1 - m0)) -v what="$2" 'BEGIN {
        s = ms / 1000
        printf "%s: %.2f%% of one core over %.1f s (main thread %.2f%%)\n", what, 100 * t / hz / s, s, 100 * u / hz / s }'
}

cpu_over "$SECONDS_MEASURED" "idle CPU, module shown"

time_f1 >/dev/null

sleep 1  # past the start of playing
S0=$(stat -c %s "$AUDIO"); M0=$(now_ms)
cpu_over "$SECONDS_MEASURED" "playing CPU, with the play cursor"
S1=$(stat -c %s "$AUDIO"); M1=$(now_ms)
awk -v b=$((S1 - S0)) -v ms=$((M1 - M0)) -v bpf=$BYTES_PER_FRAME -v rate="${RATE:-default}" 'BEGIN {
    printf "audio out: %.0f frames/s (mixing speed %s)\n", b / bpf / (ms / 1000), rate }'

menu_pick $MENU_SOUND_X 7
move_to 600 $MENU_BAR_Y
sleep 1.5  # past the busy spell after the menu
cpu_over "$SECONDS_MEASURED" "idle CPU after Stop Module"
echo "peak RSS: $(awk '/VmHWM/ { print $2, $3 }' "/proc/$APP_PID/status")"

# Third run: F1 again and again, the disk driver writing at once.
end_by_menu_quit
APP_ENV="$DISK_AUDIO LD_PRELOAD=$WORK/unbuffered.so SDL_DISKAUDIODELAY=1"
open_tune
times=()
more_presses "$PRESSES"
echo "F1 to first mixed buffer (SDL_DISKAUDIODELAY=1): $(summary)"
