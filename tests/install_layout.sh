#!/bin/bash
# The installed program: `cmake --install --prefix P` puts everything under
# P, the program finds its data beside itself (../share/davadez) from any
# folder, also after P is moved, and carries no path of the build machine.
# Usage: install_layout.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (no tecnoballz module installed).
set -u
BUILD=${1:?usage: install_layout.sh BUILD_DIR SOURCE_DIR}
SOURCE=${2:?usage: install_layout.sh BUILD_DIR SOURCE_DIR}
MOD=/usr/share/games/tecnoballz/musics/high-score.mod
[ -f "$MOD" ] || { echo "SKIP: $MOD is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$BUILD" --prefix "$WORK/p" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; exit 1; }
outside=$(grep -E '^-- (Installing|Up-to-date): ' "$WORK/install.log" | grep -v -- ": $WORK/p/")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
for f in bin/davadez share/davadez/Note.Val share/davadez/Font1.Siz share/davadez/Font2.Siz \
         share/davadez/ZUZUVUZA.001 share/davadez/ZUZUVUZA.002; do
    [ -f "$WORK/p/$f" ] || fail "$f is not installed"
done

for dir in "$BUILD" "$SOURCE"; do
    grep -q -F -- "$(realpath "$dir")" "$WORK/p/bin/davadez" && fail "the installed program holds the path $dir"
done

# From a folder of its own, with no data files in it, after a move of the
# whole prefix: only the data beside the program can be found.
mkdir "$WORK/elsewhere"
mv "$WORK/p" "$WORK/moved"
cd "$WORK/elsewhere" || exit 1
env -u DISPLAY "$WORK/moved/bin/davadez" --version >out.txt 2>err.txt || fail "--version: $(cat err.txt)"
grep -q '^davadez ' out.txt || fail "--version printed: $(cat out.txt)"
env -u DISPLAY "$WORK/moved/bin/davadez" --export=x.musicxml "$MOD" 2>err.txt || fail "--export: $(cat err.txt)"
grep -q '<note' x.musicxml || fail "--export wrote no notes"

# Without the installed data (the conversion reads the period table) the
# program says where it looked: beside itself and here, never in the build
# tree.
mv "$WORK/moved/share/davadez" "$WORK/hidden"
env -u DISPLAY "$WORK/moved/bin/davadez" --export=y.musicxml "$MOD" 2>err.txt
code=$?
[ $code -eq 2 ] || fail "a missing data file: exit $code, not 2: $(cat err.txt)"
grep -q -F "$WORK/moved/share/davadez/Note.Val" err.txt || fail "the installed data folder is not named: $(cat err.txt)"
grep -q -F "$(realpath "$BUILD")" err.txt && fail "an installed program looked into the build tree: $(cat err.txt)"
ls -A | grep -v -e '^x.musicxml$' -e '^y.musicxml$' -e '^out.txt$' -e '^err.txt$' && fail "files left in the folder"
exit $status
