#!/bin/sh
# The README's picture: page 1 of a tecnoballz module's MusicXML export as
# MuseScore 3 renders it. Usage: tools/score_picture.sh [BIN] [MODULE] [OUT.png]
set -e
BIN=${1:-build/davadez}
MODULE=${2:-/usr/share/games/tecnoballz/musics/tecnoballz.mod}
OUT=${3:-docs/score-page1.png}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BIN" --export "$WORK/score.musicxml" "$MODULE"
# MuseScore writes one PNG a page: score-1.png is page 1.
QT_QPA_PLATFORM=offscreen mscore3 -r 72 -o "$WORK/score.png" "$WORK/score.musicxml" >/dev/null 2>&1
mkdir -p "$(dirname "$OUT")"
cp "$WORK/score-1.png" "$OUT"
echo "$OUT"
