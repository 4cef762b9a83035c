#!/bin/sh
# Adds the lines of new golden cases to tests/golden/golden.txt. Existing
# lines are kept as they are: if a case's hash differs from its line, or a
# line has lost its case, nothing is written and the script fails. Pass
# --replace only for a deliberate correctness fix, and say why in the commit.
# The build directory is build/release, or $TARN_BUILD.
set -eu
cd "$(dirname "$0")/../.."
build=${TARN_BUILD:-build/release}
replace=
if [ "${1:-}" = "--replace" ]; then replace=--golden-replace; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target test_golden -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
"$build/tests/golden/test_golden" --golden-update="$PWD/tests/golden/golden.txt" $replace
