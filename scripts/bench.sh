#!/bin/sh
# Benchmarks the library against LAPACK, R and the machine's limits and
# writes docs/performance.md. Installs what it needs: Google Benchmark
# (Debian's libbenchmark-dev); as the LAPACK peer, Debian's OpenBLAS unpacked
# into build/peers/ (downloaded, not installed, so the system's reference
# BLAS and LAPACK stay what the tests link); as the statistician's peer,
# Debian's r-base-core and r-cran-mgcv (installed without recommended
# packages; they use the system's BLAS and LAPACK and change no alternative).
# Each benchmark family runs in its own process, pinned to one core, 5
# repetitions each, medians reported, except the thin plate fits at n =
# 5000, which run once; R runs mgcv up to n = 1000 (a fit with 2000 basis
# functions takes several minutes). The whole run takes about an hour.
# Usage: scripts/bench.sh [family ...]
#   families: machine kernels linalg selection drivers peer peer_smoothing
#   mgcv; none named runs them all. A family not run keeps the results of
#   its last run (in build/bench/results), so that a few families can be
#   measured again and the report rewritten. TARN_BENCH_FILTER (a benchmark
#   name regex, default all) narrows the benchmarks of the families run, whose
#   new rows then replace those of the same name and keep the others;
#   TARN_BENCH_CORE (default the last) is the core they are pinned to, and
#   TARN_BENCH_REPETITIONS (default 5) the runs of each benchmark;
#   TARN_BUILD_JOBS (default all cores) the jobs of the build.
set -eu
cd "$(dirname "$0")/.."
filter=${TARN_BENCH_FILTER:-.}
families=${*:-machine kernels linalg selection drivers peer peer_smoothing mgcv}
wanted() {
  case " $families " in *" $1 "*) return 0 ;; esac
  return 1
}

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}
missing=""
for pkg in libbenchmark-dev r-base-core r-cran-mgcv; do
  installed "$pkg" || missing="$missing $pkg"
done
if [ -n "$missing" ]; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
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
cmake --build "$build" -j "${TARN_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null

results=$build/results
mkdir -p "$results"
pin=
if command -v taskset >/dev/null 2>&1; then pin="taskset -c ${TARN_BENCH_CORE:-$(($(nproc) - 1))}"; fi
run() { # name executable [env...]
  name=$1
  exe=$2
  shift 2
  wanted "$name" || return 0
  echo "running $name" >&2
  env "$@" $pin "$build/bench/$exe" --benchmark_filter="$filter" \
    --benchmark_repetitions="${TARN_BENCH_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out="$results/$name.run.json" --benchmark_out_format=json >/dev/null
  if [ "$filter" = . ]; then
    mv "$results/$name.run.json" "$results/$name.json"
  else
    python3 scripts/bench_report.py --merge "$results/$name.json" "$results/$name.run.json"
    rm -f "$results/$name.run.json"
  fi
}
run machine bench_machine
run kernels bench_kernels
run linalg bench_linalg
run selection bench_selection
run drivers bench_drivers
# The peer with one thread, and with the processor-type overrides of this
# workplace removed so that OpenBLAS picks its own kernel (reported in the
# table).
run peer bench_peer -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 \
  TARN_PEER_LIB="$openblas"
run peer_smoothing bench_peer_smoothing -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \
  OPENBLAS_NUM_THREADS=1 TARN_PEER_LIB="$openblas"
# R on the same data, in its own process.
if wanted mgcv; then
  mkdir -p "$results/data"
  "$build/bench/bench_data" "$results/data"
  echo "running mgcv" >&2
  OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 $pin Rscript scripts/bench_mgcv.R "$results/data" \
    "$results/mgcv.json" 5 100,200,500,1000 100,200,500,1000,2000,5000
fi

mkdir -p docs
python3 scripts/bench_report.py "$results" docs/performance.md
echo "wrote docs/performance.md"
