#!/bin/bash
# Converts an archive of modules to FORMAT three ways and reports the
# modules per second of each, the CPU each module cost, and the ratios:
#   - davadez --convert-to (one process, worker processes forked from it),
#   - a shell loop of davadez --export, one module after another,
#   - xargs -P JOBS running one davadez --export per module.
# The archive is COPIES copies of each module given (the tecnoballz modules
# by default), under names of their own.
#
# Usage: tools/bench_batch.sh [DAVADEZ_BINARY] [FORMAT] [COPIES] [JOBS] [MODULE...]
#   defaults: build/davadez, musicxml, 20, the cores. Run by hand.
set -u

BIN=${1:-build/davadez}
FORMAT=${2:-musicxml}
COPIES=${3:-20}
JOBS=${4:-$(nproc)}
shift 4 2>/dev/null || shift $#
MODULES=("$@")
[ ${#MODULES[@]} -gt 0 ] || MODULES=(/usr/share/games/tecnoballz/musics/*.mod)
[ -x "$BIN" ] || { echo "no editor binary at $BIN" >&2; exit 1; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/in"
for m in "${MODULES[@]}"; do
    # Only modules Load takes: the figures are of conversions, not refusals.
    "$BIN" --export "$WORK/probe.$FORMAT" "$m" 2>/dev/null || continue
    for i in $(seq "$COPIES"); do cp "$m" "$WORK/in/$(basename "${m%.*}")-$i.mod"; done
done
N=$(ls "$WORK/in" | wc -l)
[ "$N" -gt 0 ] || { echo "no module to convert" >&2; exit 1; }

# run LABEL COMMAND...: wall seconds and CPU seconds (the children's included).
run() {
    local label=$1; shift
    rm -rf "$WORK/out"; mkdir "$WORK/out"
    local t0=$EPOCHREALTIME
    local cpu
    /usr/bin/time -o "$WORK/time.txt" -f '%U %S' "$@" >/dev/null 2>&1
    cpu=$(tail -1 "$WORK/time.txt")
    local t1=$EPOCHREALTIME
    local made
    made=$(ls "$WORK/out" | wc -l)
    [ "$made" -eq "$N" ] || echo "$label: $made of $N outputs" >&2
    awk -v l="$label" -v a="$t0" -v b="$t1" -v c="$cpu" -v n="$N" 'BEGIN {
        split(c, p, " "); s = b - a
        printf "%-32s %7.2f s %8.1f modules/s %7.1f ms CPU a module\n", l, s, n / s, 1000 * (p[1] + p[2]) / n }'
}

echo "$N modules to $FORMAT, $JOBS jobs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$WORK" || exit 1
run "davadez --convert-to" "$BIN" --convert-to="$FORMAT" --outdir=out --jobs="$JOBS" $(ls -d in/*)
run "shell loop of --export" bash -c 'for f in in/*; do b=${f##*/}; "$0" --export "out/${b%.*}.$1" "$f"; done' "$BIN" "$FORMAT"
run "xargs -P $JOBS --export" bash -c 'ls in/* | xargs -P "$2" -I{} sh -c '"'"'b=${1##*/}; exec "$0" --export "out/${b%.*}.$2" "$1"'"'"' "$0" {} "$1"' "$BIN" "$FORMAT" "$JOBS"
