#!/bin/sh
# Runs the fingerprint variants and fails unless all print what the first
# (the library alone) prints.
# usage: compare.sh libtarn.so fingerprint-alone fingerprint-with-peer...
set -eu
lib=$1
ref=$2
shift 2
want=$("$ref" "$lib")
for f in "$@"; do
  have=$("$f" "$lib")
  if [ "$have" != "$want" ]; then
    echo "$(basename "$f") differs from $(basename "$ref") (< alone, > with the peer loaded first):"
    printf '%s\n' "$want" >"${TMPDIR:-/tmp}/fingerprint.$$.want"
    printf '%s\n' "$have" | diff "${TMPDIR:-/tmp}/fingerprint.$$.want" - || true
    rm -f "${TMPDIR:-/tmp}/fingerprint.$$.want"
    exit 1
  fi
  echo "$(basename "$f"): the same $(printf '%s\n' "$want" | wc -l) job results"
done
