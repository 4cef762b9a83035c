#!/bin/sh
# Builds the library and runs every test twice: an optimised build with
# warnings as errors, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on the first failure.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARN_WERROR=ON
cmake --build build/release -j "$jobs"
# The host examples' tests (tests/hosts) need Python's numpy, matplotlib and
# pytest and R: installed from Debian where missing, when run as root.
./scripts/install-host-deps.sh
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 600

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON -DTARN_WERROR=ON \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure --timeout 900
echo "all tests passed (optimised and sanitizer builds)"
