#!/bin/bash
# Without a display the editor must say so and end with exit code 1, not
# wait in SDL's invisible fallback driver.
# Usage: no_display.sh DAVADEZ_BINARY
set -u
BIN=${1:?usage: no_display.sh DAVADEZ_BINARY}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
status=0
for driver in "" offscreen dummy; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" timeout 20 "$BIN" </dev/null 2>&1)
    code=$?
    if [ $code -ne 1 ]; then echo "FAIL: driver '$driver': exit code $code"; status=1; fi
    case "$out" in
        *"GRAPHICS ERROR : "*) ;;
        *) echo "FAIL: driver '$driver': no GRAPHICS ERROR line: $out"; status=1 ;;
    esac
done
exit $status
