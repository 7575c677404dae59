#!/bin/bash
# Start-up with data files missing: the first one the start needs is
# reported (Font2.Siz, Note.Val, ZUZUVUZA.002, ZUZUVUZA.001, in the order
# the start reads them), with every place it was looked for, before the
# first-run configuration box and before DAVADEZ.CFG is written; exit 2.
# A file missing beside the program but present in the current directory
# is taken from there.
#
# The program is copied out of the build tree, so that only the data
# beside it (../share/davadez) and in the current directory count.
#
# Usage: xvfb_data_files.sh DAVADEZ_BINARY DATA_DIR
# Exit 0 pass, 1 fail, 77 skip (only when Xvfb itself is not installed).
set -u
BIN=${1:?usage: xvfb_data_files.sh DAVADEZ_BINARY DATA_DIR}
DATA=${2:?usage: xvfb_data_files.sh DAVADEZ_BINARY DATA_DIR}
. "$(dirname "$0")/xvfb_lib.sh"
require_tools

FILES="Font1.Siz Font2.Siz Note.Val ZUZUVUZA.001 ZUZUVUZA.002"

# A prefix with the program and every data file but the missing ones ($1),
# run from an empty folder holding the files named in $2. Leaves the exit
# code in CODE and the folder in RUN.
run_with() {
    local prefix=$WORK/prefix f
    rm -rf "$prefix" "$WORK/here"
    mkdir -p "$prefix/bin" "$prefix/share/davadez" "$WORK/here"
    cp "$BIN" "$prefix/bin/davadez"
    for f in $FILES; do
        case " $1 " in *" $f "*) ;; *) cp "$DATA/$f" "$prefix/share/davadez/" ;; esac
    done
    for f in $2; do cp "$DATA/$f" "$WORK/here/"; done
    RUN=$WORK/here
    (cd "$RUN" && exec env XDG_DATA_HOME="$APP_DATA_HOME" timeout 20 "$prefix/bin/davadez") \
        >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
}

start_display
mkdir -p "$APP_DATA_HOME"

while read -r missing first; do
    [ -n "$missing" ] || continue
    missing=${missing//,/ }
    run_with "$missing" ""
    wait "$APP_PID"
    CODE=$?
    APP_PID=""
    [ "$CODE" -eq 2 ] || { show_app_output; fail "missing $missing: exit $CODE, not 2"; }
    line=$(grep -m1 '^The data file ' "$WORK/app.err")
    [ "$line" = "The data file $first was not found in any of: $WORK/prefix/share/davadez/$first, $RUN/$first" ] ||
        { show_app_output; fail "missing $missing: reported \"$line\", not $first"; }
    grep -q "^Runtime error 2 at open $first\$" "$WORK/app.err" || { show_app_output; fail "no run-time error line for $first"; }
    [ -e "$RUN/DAVADEZ.CFG" ] && fail "missing $missing: DAVADEZ.CFG was written before the report"
    note "missing $missing: $first reported first"
done <<'CASES'
Font2.Siz,Note.Val,ZUZUVUZA.001,ZUZUVUZA.002 Font2.Siz
Note.Val,ZUZUVUZA.001,ZUZUVUZA.002 Note.Val
ZUZUVUZA.001,ZUZUVUZA.002 ZUZUVUZA.002
ZUZUVUZA.001 ZUZUVUZA.001
CASES

# Not beside the program but in the current directory: the start goes on
# to the first-run box (the window shows its red paper).
run_with "Note.Val ZUZUVUZA.001" "Note.Val ZUZUVUZA.001"
wait_for_window "with the data in the current directory"
shoot "$WORK/first.png"
read -r w _ < <(identify -format '%w %h\n' "$WORK/first.png")
SCALE=$((w / SCREEN_W))
wait_for_rgb $CONFIG_BOX_X $CONFIG_BOX_Y "$EGA_CYAN" || { show_app_output; fail "no first-run box with the data in the current directory"; }
grep -q 'The data file' "$WORK/app.err" && fail "a data file in the current directory was reported missing"
note "data in the current directory: found"
kill -TERM "$APP_PID"
wait "$APP_PID"
APP_PID=""
note "PASS"
