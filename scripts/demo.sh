#!/bin/sh
# Builds the library and runs its demonstration.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target select_demo >/dev/null
exec build/release/examples/select_demo "$@"
