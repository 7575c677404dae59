#!/bin/bash
# The bash completion: options, the = of --export=, output formats after
# --export, the formats of --convert-to, folders for --outdir, and modules,
# MusicXML and MIDI files (and folders) for the file to open; nothing after
# --version or --jobs.
# Usage: bash_completion.sh COMPLETION_FILE
# Exit 0 pass, 1 fail, 77 skip (bash-completion is not installed).
set -u
COMPLETION=$(realpath "${1:?usage: bash_completion.sh COMPLETION_FILE}")
LIB=/usr/share/bash-completion/bash_completion
[ -r "$LIB" ] || { echo "SKIP: $LIB is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
touch song.mod SHOUT.MOD score.musicxml tune.mid take.wav notes.txt
mkdir folder
status=0

# complete WORD... : what _davadez offers for the last word, sorted, one line.
complete_words() {
    bash --norc --noprofile -c '
        . "$1"; . "$2"; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _davadez davadez "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
        _ "$LIB" "$COMPLETION" "$@" 2>/dev/null  # compopt works only under real completion
}
expect() {
    local want=$1; shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$want" ] || { echo "FAIL: davadez ${*:2}: '$got', not '$want'"; status=1; }
}
expect "--export= " davadez --exp
expect "-- --convert-to= --effects= --export= --force --help --jobs= --launcher --outdir= --report= --version -V -h " davadez -
expect "reading study " davadez --effects ""
expect "study " davadez --effects=st
expect "--convert-to= " davadez --conv
expect "mid mod musicxml " davadez --convert-to m
expect "flac mid mod musicxml wav xml " davadez --convert-to=
expect "folder " davadez --convert-to=mid --outdir ""
expect "folder " davadez --convert-to=mid --outdir=
expect "" davadez --convert-to=mid --jobs ""
expect "SHOUT.MOD folder score.musicxml song.mod tune.mid " davadez --convert-to=mid --outdir=folder ""
expect "SHOUT.MOD folder score.musicxml song.mod tune.mid " davadez ""
expect "SHOUT.MOD folder score.musicxml song.mod take.wav tune.mid " davadez --export ""
expect "" davadez --version ""
exit $status
