#!/bin/bash
# The Debian package as a user gets it: built with CPack from a finished
# build folder, unpacked into a scratch root and run from another folder;
# the launcher, metadata and manual checked by Debian's own tools, and the
# package by lintian (errors fail, warnings are listed). Then a second build
# of the program from other folders must install the very same binary.
# Usage: tools/package_check.sh [BUILD_DIR]
set -eu
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$SOURCE/build}" && pwd)
MOD=/usr/share/games/tecnoballz/musics/high-score.mod
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
step() { echo "== $*"; }

step "cpack -G DEB"
rm -f "$BUILD"/davadez_*.deb
(cd "$BUILD" && cpack -G DEB >"$SCRATCH/cpack.log" 2>&1) || { cat "$SCRATCH/cpack.log"; exit 1; }
DEB=$(ls "$BUILD"/davadez_*.deb)
dpkg-deb --info "$DEB" | sed -n 's/^ \(Package\|Version\|Section\|Depends\|Maintainer\):/  \1:/p'

step "dpkg -x into a scratch root"
ROOT=$SCRATCH/root
dpkg -x "$DEB" "$ROOT"
mkdir "$SCRATCH/elsewhere"
cd "$SCRATCH/elsewhere"
"$ROOT/usr/bin/davadez" --version
env -u DISPLAY "$ROOT/usr/bin/davadez" --export x.musicxml "$MOD"
grep -q '<note' x.musicxml
echo "  --export x.musicxml: $(grep -c '<note' x.musicxml) notes"
cd "$SOURCE"

step "desktop-file-validate"
desktop-file-validate "$ROOT/usr/share/applications/davadez.desktop"
step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$ROOT"/usr/share/metainfo/*.metainfo.xml
step "man -l davadez.1 | grep EXIT"
man -l "$ROOT/usr/share/man/man1/davadez.1.gz" 2>/dev/null | grep EXIT
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$ROOT/usr/share/icons/hicolor/$size/apps/"davadez.* >/dev/null
done

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$DEB" | tee "$SCRATCH/lintian.txt"
echo "  lintian: $(grep -c '^E:' "$SCRATCH/lintian.txt" || true) errors, $(grep -c '^W:' "$SCRATCH/lintian.txt" || true) warnings"

step "a second build from other folders installs the same binary"
mkdir "$SCRATCH/other-source"
git -C "$SOURCE" ls-files -z --cached --others --exclude-standard | (cd "$SOURCE" && xargs -0 cp --parents -t "$SCRATCH/other-source")
cmake -S "$SCRATCH/other-source" -B "$SCRATCH/other-build" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")" >/dev/null
cmake --build "$SCRATCH/other-build" --target davadez -j"$(nproc)" >"$SCRATCH/other.log" 2>&1 || { tail -30 "$SCRATCH/other.log"; exit 1; }
cmake --install "$BUILD" --prefix "$SCRATCH/first" >/dev/null
cmake --install "$SCRATCH/other-build" --prefix "$SCRATCH/second" >/dev/null
cmp "$SCRATCH/first/bin/davadez" "$SCRATCH/second/bin/davadez"
echo "  identical: $(sha256sum <"$SCRATCH/first/bin/davadez" | cut -c1-16)"
