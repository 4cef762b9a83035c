#!/bin/sh
# Benchmarks the library against LAPACK and the machine's limits and writes
# docs/performance.md. Installs what it needs: Google Benchmark (Debian's
# libbenchmark-dev) and, as the peer, Debian's OpenBLAS unpacked into
# build/peers/ (downloaded, not installed, so the system's reference BLAS and
# LAPACK stay what the tests link). Each benchmark family runs in its own
# process, pinned to one core, 5 repetitions each, medians reported.
# Usage: scripts/bench.sh [benchmark filter regex]
set -eu
cd "$(dirname "$0")/.."
filter=${1:-.}

if ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  apt-get update && apt-get install -y libbenchmark-dev
fi
peers=$PWD/build/peers
openblas=$peers/openblas/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0
if [ ! -f "$openblas" ]; then
  mkdir -p "$peers/download"
  (cd "$peers/download" &&
     { apt-get download libopenblas0-pthread 2>/dev/null ||
       { apt-get update && apt-get download libopenblas0-pthread; }; })
  dpkg -x "$peers"/download/libopenblas0-pthread_*.deb "$peers/openblas"
fi

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARN_BENCH=ON -DTARN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

results=$build/results
mkdir -p "$results"
pin=
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $(($(nproc) - 1))"; fi
run() { # name executable [env...]
  name=$1
  exe=$2
  shift 2
  echo "running $name" >&2
  env "$@" $pin "$build/bench/$exe" --benchmark_filter="$filter" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json >/dev/null
}
run machine bench_machine
run kernels bench_kernels
run linalg bench_linalg
run selection bench_selection
# The peer with one thread, and with the processor-type overrides of this
# workplace removed so that OpenBLAS picks its own kernel (reported in the
# table).
run peer bench_peer -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 \
  TARN_PEER_LIB="$openblas"

mkdir -p docs
python3 scripts/bench_report.py "$results" docs/performance.md
echo "wrote docs/performance.md"
