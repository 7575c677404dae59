#!/bin/bash
# Times `davadez --export OUT.wav MODULE` against openmpt123 rendering the
# same module to its own WAV file (--render: 44.1 kHz, 16-bit, no dither,
# as the export), in alternating rounds, and reports each one's median wall
# time and their ratio (DavaDez / openmpt123: at most 1 is the aim).
#
# Usage: tools/bench_render.sh [DAVADEZ_BINARY] [ROUNDS] MODULE...
#   defaults: build/davadez, 7 rounds, three tecnoballz modules. The module
#   at the format's limits: ./build/make_limits_mod limits.mod. Run by hand; needs openmpt123.
set -u

BIN=${1:-build/davadez}
ROUNDS=${2:-7}
shift 2 2>/dev/null || shift $#
MODULES=("$@")
[ ${#MODULES[@]} -gt 0 ] || MODULES=(/usr/share/games/tecnoballz/musics/high-score.mod
                                     /usr/share/games/tecnoballz/musics/tecnoballz.mod
                                     /usr/share/games/tecnoballz/musics/mon-lapin_reg-zbb.mod)
[ -x "$BIN" ] || { echo "no editor binary at $BIN" >&2; exit 1; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
command -v openmpt123 >/dev/null || { echo "openmpt123 is not installed" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Wall time of a command in milliseconds (its output dropped).
wall_ms() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f\n", 1000 * (b - a) }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for module in "${MODULES[@]}"; do
    [ -r "$module" ] || { echo "no module at $module" >&2; exit 1; }
    cp "$module" "$WORK/song.mod"
    ours=() theirs=()
    for _ in $(seq "$ROUNDS"); do
        rm -f "$WORK/ours.wav" "$WORK/song.mod.wav"
        ours+=("$(wall_ms "$BIN" --export "$WORK/ours.wav" "$WORK/song.mod")")
        theirs+=("$(wall_ms openmpt123 --render --force --quiet --samplerate 44100 --no-float --dither 0 \
                    --output-type wav "$WORK/song.mod")")
    done
    a=$(printf '%s\n' "${ours[@]}" | median)
    b=$(printf '%s\n' "${theirs[@]}" | median)
    awk -v m="$(basename "$module")" -v a="$a" -v b="$b" -v n="$ROUNDS" -v size="$(stat -c %s "$WORK/ours.wav")" 'BEGIN {
        printf "%s: davadez --export %d ms, openmpt123 --render %d ms, ratio %.2f (median of %d, WAV %.1f MB)\n",
               m, a, b, a / b, n, size / 1e6 }'
done
