#!/bin/bash
# Keys from a MIDI keyboard through the real window, over JACK: a JACK
# server of the test's own (the dummy driver, under a server name nothing
# else uses), the editor's MIDI input port "DavaDez:DavaDez" appears on it,
# a sender plays three keys and a chord into it, the notes appear on track
# 1's staff, and File -> Save writes them into the module at the pitches
# played (the chord as its top note).
#
# Usage: xvfb_midi.sh DAVADEZ_BINARY MIDI_SEND DATA_DIR
# Exit 0 pass, 1 fail, 77 skip (Xvfb not installed, or jackd cannot start here).
set -u
USAGE="usage: xvfb_midi.sh DAVADEZ_BINARY MIDI_SEND DATA_DIR"
BIN=${1:?$USAGE}
SEND=${2:?$USAGE}
DATA=${3:?$USAGE}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools jackd jack_lsp
[ -x "$SEND" ] || fail "no sender at $SEND"
[ -r "$DATA/Note.Val" ] || fail "no Note.Val in $DATA"

export JACK_DEFAULT_SERVER="davadez-test-$$"
JACKD_PID=""
stop_jack() {
    [ -n "$JACKD_PID" ] && kill "$JACKD_PID" 2>/dev/null && wait "$JACKD_PID" 2>/dev/null
    JACKD_PID=""
}
trap 'stop_jack; cleanup' EXIT

# --- the JACK server ---------------------------------------------------------
# No real-time scheduling asked for: a container may not grant it.
jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 &
JACKD_PID=$!
up=""
for _ in $(seq 100); do
    kill -0 "$JACKD_PID" 2>/dev/null || break
    jack_lsp >/dev/null 2>&1 && { up=1; break; }
    sleep 0.1
done
if [ -z "$up" ]; then
    echo "SKIP: jackd cannot start here:"
    sed 's/^/    /' "$WORK/jackd.log"
    exit $SKIP
fi
note "JACK server $JACK_DEFAULT_SERVER up"

# --- the editor's port -------------------------------------------------------
APP_ENV="JACK_DEFAULT_SERVER=$JACK_DEFAULT_SERVER SDL_AUDIODRIVER=dummy"
start_display
start_editor
reach_main_loop
port=""
for _ in $(seq 100); do
    port=$(jack_lsp 2>/dev/null | grep -x 'DavaDez:DavaDez')
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { jack_lsp >&2; show_app_output; fail "no JACK port DavaDez:DavaDez"; }
jack_lsp -t DavaDez:DavaDez | grep -q midi || fail "DavaDez:DavaDez is not a MIDI port"
note "port $port"
[ -s "$WORK/app.err" ] && { show_app_output; fail "the editor said something at start"; }

# --- keys played: notes on the staff ----------------------------------------
# Track 1's system, from above the upper staff to below the lower one.
TRACK1="0 38 639 135"
shoot "$WORK/before.png"
"$SEND" DavaDez:DavaDez 60 64 67 48+55 >"$WORK/send.log" 2>&1 || { cat "$WORK/send.log" >&2; fail "the sender failed"; }
changed=0
for _ in $(seq 50); do
    shoot "$WORK/after.png"
    changed=$(pixels_changed "$WORK/before.png" $TRACK1 "$WORK/after.png")
    [ "${changed:-0}" -gt 100 ] && break
    sleep 0.1
done
note "keys played: $changed pixels of track 1 changed"
[ "${changed:-0}" -gt 100 ] || { show_app_output; fail "no notes on track 1 after the keys"; }

# --- saved at the pitches played ---------------------------------------------
menu_pick $MENU_FILE_X 3
type_file_name played.mod
for _ in $(seq 50); do [ -s "$WORK/run/played.mod" ] && break; sleep 0.2; done
[ -s "$WORK/run/played.mod" ] || { show_app_output; fail "Save wrote no file"; }
# Pattern 0 follows the 1,084-byte header; row r of channel 1 is its cell
# r * 16, the period in the low 12 bits of the cell's first two bytes.
PATTERN0=1084
period_at_row() {
    local b
    b=($(od -An -tu1 -j $((PATTERN0 + 16 * $1)) -N 2 "$WORK/run/played.mod"))
    echo $(((b[0] & 15) * 256 + b[1]))
}
# MIDI key k is period-table line k - 23 of Note.Val (key 60, middle C, line 37).
period_of_key() { sed -n "$(($1 - 23))p" "$DATA/Note.Val" | tr -d ' \r'; }
row=0
for key in 60 64 67 55; do
    got=$(period_at_row $row)
    want=$(period_of_key $key)
    note "row $row: period $got (key $key is $want)"
    [ "$got" = "$want" ] || fail "row $row holds period $got, not $want for key $key"
    row=$((row + 1))
done
got=$(period_at_row 4)
[ "$got" = 0 ] || fail "row 4 holds period $got: a key too many"

end_by_menu_quit
note "PASS"
