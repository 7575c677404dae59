#!/bin/bash
# Times keys played on a MIDI keyboard, by hand: a JACK server of its own
# (dummy driver), the editor on a virtual X display with SDL's disk audio
# driver at its own pace, each buffer in its file as it is played, and
# tools/midi_probe.cpp sending
# note-ons to the port DavaDez and watching for the note on screen and the
# preview's first audio buffer. The first press pays for the player's
# first module; the median of the others is the steady figure.
#
# JACK's period (JACK_PERIOD frames at 48 kHz, 64 unless set) is inside
# every figure: a message waits for the next cycle on its way out and in.
#
# Usage: tools/bench_midi.sh [DAVADEZ_BINARY] [MODULE] [PRESSES]
#   defaults: build/davadez, a tecnoballz module (its sample 1 sounds), 8.
#   Run by hand; needs Xvfb, xdotool, imagemagick, jackd2 and librtmidi-dev.
set -u
BIN=${1:-build/davadez}
MODULE=${2:-/usr/share/games/tecnoballz/musics/area1-game.mod}
PRESSES=${3:-8}
. "$(dirname "$0")/../tests/xvfb_lib.sh"
require_tools jackd c++
# Each buffer in the file as the driver plays it, at its own pace, not 4 KB
# at a time (as tools/bench_play.sh).
cc -O2 -shared -fPIC -o "$WORK/unbuffered.so" "$(dirname "$0")/unbuffered_disk_audio.c" -ldl ||
    fail "cannot build tools/unbuffered_disk_audio.c"
PROBE="$WORK/midi_probe"
c++ -O2 -o "$PROBE" "$(dirname "$0")/midi_probe.cpp" $(pkg-config --cflags --libs rtmidi) -lX11 ||
    fail "cannot build midi_probe (librtmidi-dev, libx11-dev)"

export JACK_DEFAULT_SERVER="davadez-bench-$$"
JACKD_PID=""
trap '[ -n "$JACKD_PID" ] && kill "$JACKD_PID" 2>/dev/null; cleanup' EXIT
jackd --no-realtime -d dummy -r 48000 -p "${JACK_PERIOD:-64}" >"$WORK/jackd.log" 2>&1 &
JACKD_PID=$!
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { cat "$WORK/jackd.log" >&2; fail "jackd did not start"; }

AUDIO=$WORK/audio.raw
APP_ENV="JACK_DEFAULT_SERVER=$JACK_DEFAULT_SERVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO LD_PRELOAD=$WORK/unbuffered.so"
mkdir -p "$WORK/run"
cp "$MODULE" "$WORK/run/tune.mod"
APP_ARGS=tune.mod
start_display
start_editor
reach_main_loop
move_to 600 $MENU_BAR_Y
sleep 1
"$PROBE" "$WID" "$SCALE" "$AUDIO" "$PRESSES" | tee "$WORK/probe.txt"
# Presses 2 on: the median of each figure.
median() { awk -v f="$1" '/^press/ && $2 != "1:" { print $f }' "$WORK/probe.txt" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
echo "median of presses 2-$PRESSES: drawn $(median 4) ms, sound $(median 7) ms"
