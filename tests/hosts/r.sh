#!/bin/sh
# Runs the R host script (examples/r/tps.R) against the given library.
# Exits 77 (skipped) when R is not installed, naming the Debian package.
# usage: r.sh path/to/libtarn.so source-root
set -eu
lib=$1
root=$2
if ! command -v Rscript >/dev/null 2>&1; then
  echo "hosts.r: skipped: Rscript is missing (Debian package r-base-core)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
Rscript --vanilla "$root/examples/r/tps.R" "$lib"
