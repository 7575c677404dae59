#!/bin/bash
# The real program's command line, without a display: --export of a
# tecnoballz module to MusicXML (checked against the schema), to MIDI and to WAV
# (sample for sample what openmpt123 renders), --help and --version, and
# mistakes that end with exit code 1 and exactly one line on stderr.
# Usage: command_line.sh DAVADEZ_BINARY SCHEMA_DIR
# Exit 0 pass, 1 fail, 77 skip (no tecnoballz module installed).
set -u
BIN=${1:?usage: command_line.sh DAVADEZ_BINARY SCHEMA_DIR}
SCHEMA=${2:?usage: command_line.sh DAVADEZ_BINARY SCHEMA_DIR}
MOD=/usr/share/games/tecnoballz/musics/high-score.mod
[ -f "$MOD" ] || { echo "SKIP: $MOD is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }

# No display anywhere: a conversion must not need one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$BIN" "$@" </dev/null >out.txt 2>err.txt; }

run --export score.musicxml "$MOD" || fail "--export to MusicXML: exit $? $(cat err.txt)"
[ -s err.txt ] && fail "--export to MusicXML wrote to stderr: $(cat err.txt)"
if command -v xmllint >/dev/null; then
    XML_CATALOG_FILES="$SCHEMA/catalog.xml" xmllint --noout --nonet --schema "$SCHEMA/musicxml.xsd" score.musicxml \
        2>xmllint.txt || fail "score.musicxml does not validate: $(head -5 xmllint.txt)"
fi
grep -q "<note" score.musicxml || fail "score.musicxml holds no notes"

run --export score.mid "$MOD" || fail "--export to MIDI: exit $? $(cat err.txt)"
[ -s err.txt ] && fail "--export to MIDI wrote to stderr: $(cat err.txt)"
[ "$(head -c 4 score.mid)" = MThd ] || fail "score.mid is no Standard MIDI File"

run --export score.wav "$MOD" || fail "--export to WAV: exit $? $(cat err.txt)"
if command -v openmpt123 >/dev/null; then
    openmpt123 --batch --stdout --samplerate 44100 --no-float --dither 0 "$MOD" >expected.raw 2>/dev/null
    header=$(( $(stat -c %s score.wav) - $(stat -c %s expected.raw) ))
    [ "$header" -eq 44 ] || fail "score.wav is not a 44-byte header and openmpt123's samples (difference $header)"
    tail -c +45 score.wav | cmp -s - expected.raw || fail "score.wav differs from openmpt123's render"
fi
ls | grep -q '\.part$' && fail "a temporary file was left behind"
[ -e DAVADEZ.CFG ] && fail "a conversion wrote a configuration file"

# The conventional forms: --export=OUT, the option after the file, "--".
run "$MOD" --export=after.musicxml || fail "IN --export=OUT: exit $? $(cat err.txt)"
cmp -s score.musicxml after.musicxml || fail "IN --export=OUT wrote another score than --export OUT IN"
cp "$MOD" ./-dash.mod
run --export=dash.musicxml -- -dash.mod || fail "--export=OUT -- -dash.mod: exit $? $(cat err.txt)"
cmp -s score.musicxml dash.musicxml || fail "-- -dash.mod wrote another score"
# Scores in: imported as File → Import... imports them, what changed told
# on stderr, and the module written is one libopenmpt reads.
IMPORTS=$SCHEMA/../import
run --export tune.mod "$IMPORTS/melody.musicxml" || fail "--export of a MusicXML score: exit $? $(cat err.txt)"
grep -q "^davadez: 2 notes off the 32nd grid rounded (tuplets)$" err.txt || fail "the import's report: $(cat err.txt)"
run --export drums.mod "$IMPORTS/tune.mid" || fail "--export of a MIDI file: exit $? $(cat err.txt)"
run --export tune.musicxml "$IMPORTS/melody.mxl" || fail "--export of an .mxl score: exit $? $(cat err.txt)"
grep -q "<note" tune.musicxml || fail "tune.musicxml holds no notes"
# A game's MIDI file into the empty samples: the sound font's instruments
# fill them, so the WAV is not silent and the samples are named after the
# instruments; with no sound font the import still works and says why it is silent.
GAME_MIDI=/usr/share/games/openttd/baseset/openmsx/flying_scotsman.mid
if [ -f "$GAME_MIDI" ] && { [ -n "${DAVADEZ_SOUND_FONT:-}" ] || ls /usr/share/sounds/sf2/*.sf2 /usr/share/sounds/sf3/*.sf3 >/dev/null 2>&1; }; then
    run --export game.wav "$GAME_MIDI" || fail "--export of a game MIDI to WAV: exit $? $(cat err.txt)"
    loudest=$(od -An -v -td2 -j44 -w2 game.wav | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')
    [ "$loudest" -gt 1000 ] || fail "the game MIDI's WAV is silent (loudest sample $loudest)"
    run --export game.mod "$GAME_MIDI" || fail "--export of a game MIDI to MOD: exit $? $(cat err.txt)"
    names=$(head -c 950 game.mod | tr -c '[:print:]' '\n')
    for instrument in "Distortion Guitar" "Synth Bass 1" "Acoustic Snare"; do
        grep -qx "$instrument" <<<"$names" || fail "no sample named $instrument: $names"
    done
    DAVADEZ_SOUND_FONT=/nonexistent.sf2 run --export silent.mod "$GAME_MIDI" || fail "no sound font: exit $? $(cat err.txt)"
    grep -q "^davadez: No General MIDI sound font installed" err.txt || fail "no word of the missing sound font: $(cat err.txt)"
fi
if command -v openmpt123 >/dev/null; then
    for m in tune.mod drums.mod; do
        openmpt123 --info "$m" 2>&1 | grep -q "Type.*mod" || fail "openmpt123 does not read $m as a MOD"
    done
fi
head -c 700 "$IMPORTS/melody.musicxml" >cut.musicxml

run --help && grep -q -- "--export" out.txt || fail "--help"
run -h && grep -q -- "--export" out.txt || fail "-h"
run --version && grep -q "^davadez " out.txt || fail "--version"
run -V && grep -q "^davadez " out.txt || fail "-V"
# Help or version that cannot be written is a failure, told on stderr.
for option in --help --version; do
    env -u DISPLAY "$BIN" $option >/dev/full 2>err.txt
    code=$?
    [ $code -eq 1 ] || fail "$option to a full disk: exit $code, not 1"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "$option to a full disk: not one line on stderr: $(cat err.txt)"
done

# Mistakes: exit 1 and exactly one line on stderr, no file written.
check_mistake() {
    run "$@"
    code=$?
    lines=$(wc -l <err.txt)
    [ $code -eq 1 ] || fail "'$*': exit $code, not 1"
    [ "$lines" -eq 1 ] || fail "'$*': $lines lines on stderr: $(cat err.txt)"
}
check_mistake --bogus
check_mistake --export
check_mistake --export only.musicxml
check_mistake --export score.mp3 "$MOD"
check_mistake --export bad.mid /etc/hostname
check_mistake --export bad.musicxml /etc/hostname
check_mistake --export bad.wav "$WORK/missing.mod"
check_mistake --export "$WORK/no/such/dir/x.musicxml" "$MOD"
check_mistake "$MOD" extra.mod
check_mistake --export=bad.musicxml
check_mistake --export=bad.musicxml --launcher "$MOD"
check_mistake --export bad.mod cut.musicxml
check_mistake --export bad.mod "$WORK/missing.mid"
[ -e bad.musicxml ] || [ -e bad.wav ] || [ -e bad.mid ] || [ -e bad.mod ] && fail "a failed conversion left a file"

# Every failure names its reason.
run --export bad.wav "$WORK/missing.mod"
grep -q "cannot read '.*missing.mod': cannot open: No such file" err.txt || fail "no reason for a missing module: $(cat err.txt)"
run --export "$WORK/no/such/dir/x.wav" "$MOD"
grep -q "cannot write '.*x.wav': No such file or directory" err.txt || fail "no reason for a missing folder: $(cat err.txt)"
# A pipe or a device named as a score is refused at once, by name and reason.
mkfifo pipe.mid
ln -s /dev/zero zero.musicxml
for score in pipe.mid zero.musicxml; do
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$BIN" --export bad.mod "$score" </dev/null >out.txt 2>err.txt
    code=$?
    [ $code -eq 1 ] || fail "--export of $score: exit $code, not 1 (124: it waited)"
    grep -qi "cannot import '$score': .*not a plain file" err.txt || fail "no reason for $score: $(cat err.txt)"
done
[ -e bad.mod ] && fail "a refused score left a file"
# A full disk (a file size limit stands in for it): the system's words.
env -u DISPLAY -u WAYLAND_DISPLAY bash -c 'trap "" XFSZ; ulimit -f 16; exec "$0" --export full.wav "$1"' "$BIN" "$MOD" \
    </dev/null >out.txt 2>err.txt
[ $? -eq 1 ] || fail "--export to a full disk: exit not 1"
grep -q "cannot write 'full.wav': File too large" err.txt || fail "no reason for a full disk: $(cat err.txt)"
[ -e full.wav ] && fail "a conversion to a full disk left a file"
ls -a | grep -q '^\.davadez-' && fail "a temporary file was left behind"
exit $status
