#!/bin/sh
# Installs the built library into a fresh prefix and builds a host program
# against the installed tree twice, from clean folders: through pkg-config
# and through find_package(tarn). Each program must run and exit 0.
# usage: check.sh build-dir host-source.c
set -eu
build=$1
host=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
libdir=$(find "$tmp/prefix" -name 'libtarn.so' -exec dirname {} \; | head -n 1)

# pkg-config
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
mkdir "$tmp/pc"
cc -std=c99 -Wall -o "$tmp/pc/host" "$host" $(pkg-config --cflags tarn) $(pkg-config --libs tarn) -lm \
   -Wl,-rpath,"$libdir"
"$tmp/pc/host" >/dev/null
echo "pkg-config build runs"

# CMake package
cmake -S "$here/consumer" -B "$tmp/cm" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
      -DHOST_SOURCE="$host" -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build "$tmp/cm" >/dev/null
"$tmp/cm/consumer" >/dev/null
echo "find_package(tarn) build runs"
