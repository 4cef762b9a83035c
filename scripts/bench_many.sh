#!/bin/sh
# Measures many fits across worker processes (fit_many of both packages)
# and writes their section of docs/performance.md: TASKS (1000) thin plate
# fits of N (500) points in one variable, serially and on each number of
# workers of WORKERS (1,2,4,8 and every core), with Dask and
# concurrent.futures in Python and a PSOCK cluster in R, each batch REPEAT
# (1) times, the least time counting. Builds the library (JOBS, 6, parallel
# build jobs) and installs it and the R package into a temporary prefix
# first. Then each engine (serial Python, Dask, concurrent.futures, serial
# R, PSOCK) runs on its own, one to five minutes a repeat on a machine of 15
# cores (PSOCK the longest: R's fits also form the hat diagonal). On a
# shared machine set LOCK to a lock file that the timing runs there share:
# each engine's run holds it (flock), the build does not, and others may
# take it between two engines. Run it when the machine is otherwise idle:
# the load averages go into the report.
# usage: [LOCK=file] scripts/bench_many.sh
set -eu
cd "$(dirname "$0")/.."
tasks=${TASKS:-1000}
n=${N:-500}
cores=$(nproc)
workers=${WORKERS:-1,2,4,8,$cores}
repeat=${REPEAT:-1}
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target tarn >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
lib=$(find "$tmp/prefix" -name libtarn.so | head -n 1)
PKG_CONFIG_PATH=$(dirname "$(find "$tmp/prefix" -name tarn.pc | head -n 1)")
export PKG_CONFIG_PATH
mkdir "$tmp/rlib"
cp -R R-package "$tmp/rsrc"
cp -R python-package/src "$tmp/pysrc"
R CMD INSTALL --library="$tmp/rlib" "$tmp/rsrc" >"$tmp/rinstall.log" 2>&1 ||
  { cat "$tmp/rinstall.log"; exit 1; }

# One thread per process for anything numpy or R might start.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1
locked() { if [ -n "${LOCK:-}" ]; then flock "$LOCK" "$@"; else "$@"; fi; }
# One run per engine, each under the lock on its own.
for engine in serial dask futures; do
  locked env TARN_LIBRARY="$lib" PYTHONPATH="$tmp/pysrc" /usr/bin/python3 scripts/bench_many.py \
    run "$tmp/py-$engine.csv" "$tasks" "$n" "$workers" "$repeat" "$engine"
done
for engine in serial psock; do
  locked env R_LIBS="$tmp/rlib" Rscript --vanilla scripts/bench_many.R "$tmp/r-$engine.csv" \
    "$tasks" "$n" "$workers" "$repeat" "$engine"
done
BENCH_MANY_META="tasks=$tasks;n=$n;cores=$cores;repeat=$repeat;lock=${LOCK:+yes}" /usr/bin/python3 \
  scripts/bench_many.py report docs/performance.md "$tmp"/py-*.csv -- "$tmp"/r-*.csv
echo "wrote the many-fit section of docs/performance.md"
