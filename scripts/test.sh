#!/bin/sh
# Builds the library and runs every test three times: an optimised build
# with warnings as errors, the same with the kernels kept to their 128-bit
# forms (TARN_PORTABLE), then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Then the hardening stages: the fuzz targets,
# built by clang with the sanitizers, each run for a bounded time
# (TARN_FUZZ_SECONDS, 7 by default); the concurrency test in a
# ThreadSanitizer build; and valgrind's memcheck over the optimised build's
# test programs. Installs what is missing first (scripts/install-deps.sh).
# Exits non-zero on the first failure.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
./scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARN_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 600

# The same tests with every kernel kept to its 128-bit form: the golden
# guard then shows that no result depends on the processor having AVX2.
cmake -S . -B build/portable -DCMAKE_BUILD_TYPE=Release -DTARN_WERROR=ON -DTARN_PORTABLE=ON
cmake --build build/portable -j "$jobs"
ctest --test-dir build/portable -j "$jobs" --output-on-failure --timeout 600

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON -DTARN_WERROR=ON \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure --timeout 900

# Fuzzing: a finding fails the run and leaves its input under
# build/fuzz/tests/fuzz/<target>/artifacts.
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DTARN_FUZZ=ON -DTARN_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DTARN_FUZZ_SECONDS="${TARN_FUZZ_SECONDS:-7}"
cmake --build build/fuzz -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 600

# Concurrency under ThreadSanitizer.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DTARN_TSAN=ON -DTARN_WERROR=ON \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 600

# Memory checking of the optimised build's test programs.
./scripts/memcheck.sh build/release "$jobs"
echo "all tests passed (optimised, portable, sanitizer, fuzzing, thread sanitizer and memcheck stages)"
