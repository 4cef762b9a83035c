#!/bin/sh
# Builds the library and its demonstration (in build/demo, without the tests,
# so GoogleTest is not needed) and runs tarn-demo with the arguments given:
# ./scripts/demo.sh --help lists them. The demonstration writes its CSV file
# to the current folder unless --out names another.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/demo" -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF >/dev/null
cmake --build "$root/build/demo" -j "$jobs" --target tarn-demo >/dev/null
exec "$root/build/demo/examples/tarn-demo" "$@"
