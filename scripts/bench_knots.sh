#!/bin/sh
# Benchmarks thin plate regression on knots (tps with knots, in the R and
# the Python package) against mgcv's gam and bam with bs = "tp", the same k
# and method = "GCV.Cp", and smooth.spline with its default knots, on the
# same data, and writes the section "Thin plate regression on knots" of
# docs/performance.md. Not part of the test command.
#
# The data (bench_knots.py data): n points uniform in the unit square (or
# interval), a smooth function plus normal noise of sd 0.3, seed 20261223;
# the accuracy of each fit is its mean squared error against the function
# on a grid (50 x 50 in two variables, 1000 points in one). The library
# is built here (Release) and installed into a prefix of its own, the R
# package installed against it; everything runs pinned to one core, one
# fit at a time: first R (tarn, gam, bam and smooth.spline side by side in
# one process), then Python (tarn, and the accuracy checks against the full
# fit of dtpss_). A fit of a second or more runs once, a shorter one is the
# median of 3.
#
# mgcv's fits grow as n*k^2 and more (gam holds the n x k model matrix and
# its factorisation, bam a block at a time): a gam or bam fit whose time,
# predicted from the same fit at n/10 times 10, passes
# TARN_KNOTS_MGCV_LIMIT seconds (default 1200) is left out and the report
# says so; nor is a gam fit whose n x k model matrix would pass 1 GB (gam
# holds it whole, and several working copies of it).
#
# The sizes may be split over several runs (each under the benchmark lock,
# to keep every run short): a run writes results/r_<run>.json and
# py_<run>.json in build/bench-knots (<run> its sizes, and its k when
# TARN_KNOTS_K is set), replacing that run's earlier files, and the report
# merges every run found there, a later run's fit replacing an earlier
# one's (remove the folder to start over). The one-variable fit, the breakdown of the time and the
# accuracy rows run with the sizes that include 10^5. The prediction of
# a peer's time looks at its fit at n/10 in this run or an earlier one.
#
# Usage: scripts/bench_knots.sh [sizes]   (sizes default 10000,100000,1000000)
#   TARN_KNOTS_K (default 100,200,400), TARN_KNOTS_MGCV_LIMIT (seconds),
#   TARN_KNOTS_CORE (the core to pin to).
set -eu
cd "$(dirname "$0")/.."
sizes=${1:-10000,100000,1000000}
ks=${TARN_KNOTS_K:-100,200,400}
limit=${TARN_KNOTS_MGCV_LIMIT:-1200}
root=$PWD
work=$root/build/bench-knots
mkdir -p "$work/results" "$work/data" "$work/rlib"

cmake -S . -B "$work/lib" -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF >/dev/null
cmake --build "$work/lib" -j "$(nproc 2>/dev/null || echo 2)" --target tarn >/dev/null
cmake --install "$work/lib" --prefix "$work/prefix" >/dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name tarn.pc | head -n 1)")
export PKG_CONFIG_PATH
# The packages as they are now (the run takes the better part of an hour).
rm -rf "$work/rsrc" "$work/pysrc" && cp -R R-package "$work/rsrc" &&
  cp -R python-package/src "$work/pysrc"
R CMD INSTALL --library="$work/rlib" "$work/rsrc" >"$work/rinstall.log" 2>&1 ||
  { cat "$work/rinstall.log"; exit 1; }
libtarn=$(find "$work/prefix" -name libtarn.so | head -n 1)

# One core, the last by default; TARN_KNOTS_CORE picks another (on a shared
# machine, one that no other benchmark is pinned to).
pin=
if command -v taskset >/dev/null 2>&1; then
  pin="taskset -c ${TARN_KNOTS_CORE:-$(($(nproc) - 1))}"
fi
py=/usr/bin/python3
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
# The run's name: its sizes, and its k when not the default.
tag=$(echo "$sizes" | tr , _)
[ "$ks" = 100,200,400 ] || tag=${tag}_k$(echo "$ks" | tr , _)
uptime >"$work/results/load_before_$tag.txt"
"$py" scripts/bench_knots.py data "$work/data" "$sizes"
echo "running R: tarn, mgcv gam and bam, smooth.spline" >&2
# The peers' times of the other runs, for the prediction from n/10.
"$py" scripts/bench_knots.py earlier "$work/results" "$tag" >"$work/earlier.csv"
R_LIBS="$work/rlib" $pin Rscript scripts/bench_knots.R "$work/data" "$work/results/r_$tag.json" \
  "$sizes" "$ks" "$limit" "$work/earlier.csv"
echo "running Python: tarn" >&2
TARN_LIBRARY=$libtarn PYTHONPATH=$work/pysrc $pin "$py" scripts/bench_knots.py \
  fit "$work/data" "$sizes" "$ks" "$work/results/py_$tag.json"
uptime >"$work/results/load_after_$tag.txt"
"$py" scripts/bench_knots.py report "$work/results" docs/performance.md
echo "wrote the section on knots of docs/performance.md"
