#!/bin/bash
# The README's recipe for converting an archive on several machines with GNU
# parallel, run as it stands with this machine as the only login (":"), so
# the recipe cannot go stale: every module of every folder converted, the
# folders' reports gathered, the outputs what --export writes.
# Usage: convert_parallel.sh DAVADEZ_BINARY README
# Exit 0 pass, 1 fail, 77 skip (no GNU parallel or no tecnoballz modules).
set -u
BIN=$(realpath "${1:?usage: convert_parallel.sh DAVADEZ_BINARY README}")
README=$(realpath "${2:?usage: convert_parallel.sh DAVADEZ_BINARY README}")
MODS=/usr/share/games/tecnoballz/musics
command -v parallel >/dev/null || { echo "SKIP: GNU parallel is not installed"; exit 77; }
[ -f "$MODS/high-score.mod" ] || { echo "SKIP: the tecnoballz modules are not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The recipe: the shell block after the line that names it.
awk '/^Several machines with GNU parallel/ { found = 1 } found && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit } inside { print }' "$README" >"$WORK/recipe.sh"
[ -s "$WORK/recipe.sh" ] || { echo "FAIL: no GNU parallel recipe in $README"; exit 1; }
grep -q -- "--sshloginfile" "$WORK/recipe.sh" && grep -q -- "--transferfile" "$WORK/recipe.sh" &&
    grep -q -- "--return" "$WORK/recipe.sh" || fail "the recipe does not move files between machines"

# An archive of two folders (one module name in both), and davadez on the PATH.
mkdir -p "$WORK/archive/alpha" "$WORK/archive/beta" "$WORK/bin"
cp "$MODS/high-score.mod" "$MODS/tecnoballz.mod" "$WORK/archive/alpha/"
cp "$MODS/over-theme.mod" "$WORK/archive/beta/"
cp "$MODS/area3-game.mod" "$WORK/archive/beta/high-score.mod"
ln -s "$BIN" "$WORK/bin/davadez"
echo ":" >"$WORK/archive/hosts"
(cd "$WORK/archive" && PATH="$WORK/bin:$PATH" HOME="$WORK" timeout 120 bash -e ../recipe.sh) \
    >"$WORK/log.txt" 2>&1 || fail "the recipe: exit $? $(tail -5 "$WORK/log.txt")"
cd "$WORK/archive" || exit 1
for input in alpha/high-score.mod alpha/tecnoballz.mod beta/over-theme.mod beta/high-score.mod; do
    out="out/${input%.mod}.musicxml"
    "$BIN" --export expected.musicxml "$input" 2>/dev/null
    cmp -s expected.musicxml "$out" || fail "$out is not what --export writes"
done
[ "$(grep -c '"status":"converted"' report.jsonl 2>/dev/null)" = 4 ] || fail "report.jsonl: $(cat report.jsonl)"
exit $status
