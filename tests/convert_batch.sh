#!/bin/bash
# --convert-to on a small archive: every output byte for byte what --export
# writes, failures named and counted in the exit code, a report of valid
# JSON lines, nothing written outside the output folder, no input replaced,
# a FIFO refused at once, a second run that keeps what is up to date.
# Usage: convert_batch.sh DAVADEZ_BINARY IMPORT_DIR
# Exit 0 pass, 1 fail, 77 skip (no tecnoballz modules installed).
set -u
BIN=$(realpath "${1:?usage: convert_batch.sh DAVADEZ_BINARY IMPORT_DIR}")
IMPORTS=$(realpath "${2:?usage: convert_batch.sh DAVADEZ_BINARY IMPORT_DIR}")
MODS=/usr/share/games/tecnoballz/musics
[ -f "$MODS/high-score.mod" ] || { echo "SKIP: the tecnoballz modules are not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$BIN" "$@" </dev/null >out.txt 2>err.txt; }

mkdir in in/a in/b
for m in high-score tecnoballz over-theme area3-game; do cp "$MODS/$m.mod" in/; done
cp "$MODS/gardien-go.mod" in/a/same.mod
cp "$MODS/tecno-winn.mod" in/b/same.mod      # another module of the same name
cp "$MODS/termigator_reg-zbb.mod" in/mod.termigator
cp "$IMPORTS/melody.musicxml" "$IMPORTS/tune.mid" in/
GOOD=(in/*.mod in/a/same.mod in/b/same.mod in/mod.termigator in/melody.musicxml in/tune.mid)

# --- every format: the bytes --export writes ----------------------------------
for format in musicxml mid mod; do
    run --convert-to=$format --outdir=out-$format --jobs=3 "${GOOD[@]}" ||
        fail "--convert-to=$format: exit $? $(cat err.txt)"
    for input in "${GOOD[@]}"; do
        case $input in
            in/b/same.mod) name=same-2 ;;
            in/mod.termigator) name=termigator ;;
            *) name=$(basename "${input%.*}") ;;
        esac
        run --export "expected.$format" "$input" || fail "--export $input: $(cat err.txt)"
        cmp -s "expected.$format" "out-$format/$name.$format" ||
            fail "$input to $format: out-$format/$name.$format is not what --export writes"
    done
done
# Audio, rendered from the module and from an imported score.
run --convert-to=wav --outdir=out-wav in/high-score.mod in/tune.mid || fail "--convert-to=wav: $(cat err.txt)"
for input in in/high-score.mod in/tune.mid; do
    run --export expected.wav "$input"
    cmp -s expected.wav "out-wav/$(basename "${input%.*}").wav" || fail "$input to WAV is not what --export writes"
done

# --- failures: named, counted, the rest converted; a FIFO never waited on -------
mkfifo in/pipe.mod in/pipe.musicxml
printf 'no module' >in/text.mod
BAD=(in/pipe.mod in/pipe.musicxml in/text.mod in/missing.mod /dev/null)
start=$SECONDS
run --convert-to=musicxml --outdir=out-bad --report=bad.jsonl in/high-score.mod "${BAD[@]}" in/tecnoballz.mod
code=$?
[ $code -eq 1 ] || fail "a batch with failures: exit $code, not 1"
[ $((SECONDS - start)) -lt 30 ] || fail "a FIFO was waited on"
for input in "${BAD[@]}"; do
    grep -qF "'$input': " err.txt || fail "the failure of $input is not named: $(cat err.txt)"
done
grep -q "^davadez: 2 converted, 5 failed, 0 skipped in " err.txt || fail "the count of a batch: $(tail -1 err.txt)"
[ -s out-bad/high-score.musicxml ] && [ -s out-bad/tecnoballz.musicxml ] || fail "a failure stopped the files after it"
ls out-bad | grep -qv -e '^high-score.musicxml$' -e '^tecnoballz.musicxml$' && fail "a failed input left a file: $(ls out-bad)"

# --- the report: one valid JSON line per input, any name round-trips ------------
weird=$'in/quote"back\\slash\nline\xe9.mod'
cp "$MODS/high-score.mod" "$weird"
run --convert-to=mid --outdir=out-report --report=report.jsonl "$weird" in/text.mod in/tecnoballz.mod ||
    [ $? -eq 1 ] || fail "the report batch: $(cat err.txt)"
python3 - "$weird" <<'EOF' || fail "report.jsonl"
import json, os, sys
weird = os.fsencode(sys.argv[1])
lines = open("report.jsonl", "rb").read().decode("utf-8").splitlines()
assert len(lines) == 3, lines
rows = {os.fsencode(r["path"]): r for r in (json.loads(l) for l in lines)}
assert set(rows) == {weird, b"in/text.mod", b"in/tecnoballz.mod"}, rows.keys()
for r in rows.values():
    assert set(r) == {"path", "output", "status", "seconds", "notes", "messages"}, r
    assert isinstance(r["seconds"], float) and r["seconds"] >= 0, r
    assert all(isinstance(m, str) for m in r["messages"]), r
ok = rows[weird]
assert ok["status"] == "converted" and ok["notes"] > 0 and ok["messages"] == [], ok
assert os.path.exists(os.fsencode(ok["output"])), ok
bad = rows[b"in/text.mod"]
assert bad["status"] == "failed" and bad["notes"] is None and bad["messages"][0] == "cannot read 'in/text.mod': too short", bad
EOF

# --- nothing outside the output folder, no input replaced ------------------------
touch stamp; sleep 0.01
ln -s "$WORK/outside.musicxml" out-bad/over-theme.musicxml  # a link that leads out
run --convert-to=mod --outdir=in in/*.mod in/over-theme.mod in/b/same.mod
[ $? -eq 1 ] || fail "converting modules into their own folder did not fail"
grep -q "'in/high-score.mod': it is one of the inputs" err.txt || fail "an input to be replaced: $(cat err.txt)"
cmp -s in/high-score.mod "$MODS/high-score.mod" || fail "an input was replaced"
run --convert-to=musicxml --outdir=out-bad in/over-theme.mod
[ $? -eq 1 ] && grep -q "symbolic link" err.txt || fail "a link in the output folder: $(cat err.txt)"
[ -e outside.musicxml ] && fail "a conversion wrote through a link out of its folder"
changed=$(find . -newer stamp -type f ! -path './in/*' ! -path './out-*' ! -name out.txt ! -name err.txt)
[ -z "$changed" ] || fail "written outside the output folder: $changed"
ls -a in out-* | grep -q '^\.davadez-' && fail "a temporary file was left behind"

# The report may be neither an input nor an output.
run --convert-to=mid --outdir=out-mid --report=in/high-score.mod in/high-score.mod
[ $? -eq 1 ] && grep -q "is one of the inputs" err.txt || fail "a report over an input: $(cat err.txt)"
run --convert-to=mid --outdir=out-mid --report=out-mid/../out-mid/tune.mid in/tune.mid
[ $? -eq 1 ] && grep -q "is the output of 'in/tune.mid'" err.txt || fail "a report over an output: $(cat err.txt)"
[ "$(head -c 4 out-mid/tune.mid)" = MThd ] || fail "a report replaced an output"
cmp -s in/high-score.mod "$MODS/high-score.mod" || fail "a report replaced an input"

# An output folder reached through a link is the folder it names.
ln -s out-mid linked
run --convert-to=mid --outdir=linked --force in/high-score.mod || fail "an output folder through a link: $(cat err.txt)"

# --- a second run keeps what is up to date ---------------------------------------
before=$(stat -c '%n %Y.%y' out-musicxml/*)
run --convert-to=musicxml --outdir=out-musicxml --report=again.jsonl "${GOOD[@]}" || fail "the second run: $(cat err.txt)"
[ "$(stat -c '%n %Y.%y' out-musicxml/*)" = "$before" ] || fail "the second run wrote outputs again"
[ "$(grep -c '"status":"skipped"' again.jsonl)" -eq ${#GOOD[@]} ] || fail "the second run did not skip all: $(cat again.jsonl)"
touch in/high-score.mod
run --convert-to=musicxml --outdir=out-musicxml --report=again.jsonl "${GOOD[@]}"
[ "$(grep -c '"status":"converted"' again.jsonl)" -eq 1 ] || fail "a changed input was not converted again"
run --convert-to=musicxml --outdir=out-musicxml --force --report=again.jsonl "${GOOD[@]}"
[ "$(grep -c '"status":"converted"' again.jsonl)" -eq ${#GOOD[@]} ] || fail "--force did not convert again"
run --convert-to=musicxml --outdir=out-musicxml --report=again.jsonl in/tecnoballz.mod ./in/tecnoballz.mod
grep -q '"status":"skipped".*the same file as' again.jsonl || fail "one file given twice: $(cat again.jsonl)"
exit $status
