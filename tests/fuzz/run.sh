#!/bin/sh
# Runs one libFuzzer target for a bounded time, starting from its seed
# corpus (read only) and a working corpus in the build folder. Exits non-zero
# on a finding: a broken contract, a crash, a sanitizer report, an input that
# runs longer than 10 s, or a leak; the input is kept in the artifacts folder
# and its path printed.
# usage: run.sh fuzzer seed-dir work-dir seconds
set -eu
fuzzer=$1
seeds=$2
work=$3
seconds=$4
mkdir -p "$work/corpus" "$work/artifacts"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"; then
  echo "fuzz finding for $(basename "$fuzzer"); inputs kept in $work/artifacts:" >&2
  ls -l "$work/artifacts" >&2
  exit 1
fi
