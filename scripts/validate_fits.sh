#!/bin/sh
# Validates the thin plate fits on ordinary data, outside the test command:
# how often dtpss_ and dptpss_ fail on data sets drawn uniformly (one and two
# variables, with and without a covariate), before and after a change, and
# how close the one-variable fits come to R's smooth.spline and to the exact
# smoothing spline (scripts/validate_fits.R says what it fits and compares).
# Builds the library (build/release) and scripts/validate_fits.c against it;
# with --before REV also the library of the git revision REV (the default
# is the commit where this branch left main, when there is a main), in
# build/validate/before. Writes build/bench/results/validate.json, which
# bench_report.py turns into a section of docs/performance.md; the report is
# rewritten here when the benchmark results it is made of are there
# (scripts/bench.sh leaves them in build/bench/results), otherwise the next
# scripts/bench.sh run takes the new results in. Needs R (r-base-core) and
# python3; the full plan takes about twenty-five minutes, most of it in the four
# fits at n = 5000 (--quick runs a few small data sets instead).
# Usage: scripts/validate_fits.sh [--quick] [--before REV | --no-before]
set -eu
cd "$(dirname "$0")/.."
plan=full
rev=
nobefore=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) plan=quick ;;
    --before) rev=$2; shift ;;
    --no-before) nobefore=1 ;;
    *) echo "usage: scripts/validate_fits.sh [--quick] [--before REV | --no-before]" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$rev" ] && [ -z "$nobefore" ]; then
  rev=$(git merge-base HEAD main 2>/dev/null || true)
fi

work=build/validate
mkdir -p "$work"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target tarn -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
cc -O2 -Iinclude scripts/validate_fits.c -o "$work/validate_fits" -Lbuild/release -ltarn \
  -Wl,-rpath,"$PWD/build/release"

before=-
if [ -n "$rev" ]; then
  src=$work/before-src
  rm -rf "$src"
  mkdir -p "$src"
  git archive "$rev" | tar -x -C "$src"
  cmake -S "$src" -B "$work/before" -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF >/dev/null
  cmake --build "$work/before" --target tarn -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  cc -O2 -Iinclude scripts/validate_fits.c -o "$work/validate_fits_before" \
    -L"$work/before" -ltarn -Wl,-rpath,"$PWD/$work/before"
  before=$work/validate_fits_before
fi

results=build/bench/results
mkdir -p "$results"
load=$(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo unknown)
echo "load average before the run: $load" >&2
TARN_VALIDATE_BEFORE=${rev:-} TARN_VALIDATE_LOAD=$load \
  Rscript scripts/validate_fits.R "$results/validate.json" "$work" "$work/validate_fits" \
  "$before" python3 scripts/validate_reference.py "$plan"
echo "load average after the run: $(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo unknown)" >&2
echo "wrote $results/validate.json (before: ${rev:-none})"
if [ -f "$results/drivers.json" ] && [ -f "$results/machine.json" ]; then
  python3 scripts/bench_report.py "$results" docs/performance.md
  echo "wrote docs/performance.md"
else
  echo "no benchmark results in $results: scripts/bench.sh writes docs/performance.md with these"
fi
