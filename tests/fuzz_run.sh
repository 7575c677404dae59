#!/bin/sh
# A short, bounded run of a fuzz target on the test fixtures: the whole
# core built with clang, libFuzzer, ASan and UBSan in a build tree of its
# own. Any crash, leak or sanitizer report fails the test. The module
# reader's seeds are made by fuzz_mod_seeds; another target's are the files
# of SEED_DIR.
# Usage: fuzz_run.sh SOURCE_DIR BUILD_DIR [SECONDS [TARGET SEED_DIR]]
# Exit 0 pass, 1 fail, 77 skip (no clang++).
set -eu
SRC=${1:?usage: fuzz_run.sh SOURCE_DIR BUILD_DIR [SECONDS]}
OUT=${2:?usage: fuzz_run.sh SOURCE_DIR BUILD_DIR [SECONDS]}
SECONDS_TO_RUN=${3:-30}
TARGET=${4:-fuzz_mod_read}
SEED_DIR=${5:-}
command -v clang++ >/dev/null || { echo "SKIP: clang++ is not installed"; exit 77; }
cmake -S "$SRC" -B "$OUT" -DCMAKE_CXX_COMPILER=clang++ -DDAVADEZ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$OUT" --target "$TARGET" fuzz_mod_seeds data_files -j"$(nproc)" >"$OUT/fuzz_build.log" 2>&1 ||
    { tail -40 "$OUT/fuzz_build.log"; exit 1; }
CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT
if [ -n "$SEED_DIR" ]; then cp "$SEED_DIR"/* "$CORPUS"/; else "$OUT/fuzz_mod_seeds" "$CORPUS"; fi
# The kept regressions of the target seed it too.
case "$TARGET" in fuzz_mod_read) KEPT=module ;; *) KEPT=notation ;; esac
cp "$SRC/tests/fuzz-regressions/$KEPT"/* "$CORPUS"/
cd "$CORPUS"
"$OUT/$TARGET" -error_exitcode=1 -timeout_exitcode=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048 -max_total_time="$SECONDS_TO_RUN" \
    -print_final_stats=1 "$CORPUS"
