#!/bin/sh
# The demonstration as a user meets it: --help with its exit codes, refused
# arguments with theirs, a run with the default arguments in the current
# folder (four tables, no NaN, the CSV file with every row), the CSV file
# reproduced by the same seed and changed by another, and a larger run whose
# first fit leaves the penalty's numerically null directions out.
# usage: check_demo.sh path/to/tarn-demo
set -eu
demo=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "check_demo: $*" >&2
  exit 1
}

# expect CODE COMMAND...: runs the command, its output in $tmp/out and
# $tmp/err, and checks its exit status.
expect() {
  code=$1
  shift
  set +e
  "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  set -e
  [ "$rc" = "$code" ] || fail "exit $rc, not $code, from: $* ($(cat "$tmp/err"))"
}

expect 0 "$demo" --help
grep -q "^exit codes:" "$tmp/out" || fail "--help does not list the exit codes"
expect 2 "$demo" --bogus
expect 2 "$demo" --n 5
expect 2 "$demo" --n 5001
expect 2 "$demo" --n
expect 2 "$demo" --seed 12x
expect 2 "$demo" --seed 2147483648
expect 3 "$demo" --out "$tmp/no/such/folder"

mkdir "$tmp/run"
(cd "$tmp/run" && "$demo" >"$tmp/run.txt") || fail "the run with the default arguments failed"
for fit in a b c d; do
  grep -q "^($fit) " "$tmp/run.txt" || fail "no table ($fit)"
done
if grep -qi "nan" "$tmp/run.txt"; then fail "a table shows NaN: $(cat "$tmp/run.txt")"; fi
csv=$tmp/run/tarn-demo.csv
[ -f "$csv" ] || fail "no tarn-demo.csv in the current folder"
[ "$(head -n 1 "$csv")" = "fit,kind,x1,x2,y,truth,fitted" ] || fail "bad CSV header"
for row in "a,data 200" "a,curve 201" "b,data 200" "b,curve 441" "c,data 200" "c,curve 201" \
           "d,data 200" "d,curve 201"; do
  set -- $row
  count=$(grep -c "^$1," "$csv") || true
  [ "$count" = "$2" ] || fail "$count rows $1 in the CSV file, not $2"
done

mkdir "$tmp/s1" "$tmp/s2" "$tmp/s3"
expect 0 "$demo" --seed 5 --n 40 --out "$tmp/s1"
expect 0 "$demo" --seed=5 --n=40 --out="$tmp/s2"
expect 0 "$demo" --seed 7 --n 40 --out "$tmp/s3"
cmp -s "$tmp/s1/tarn-demo.csv" "$tmp/s2/tarn-demo.csv" || fail "the same seed gave another CSV"
if cmp -s "$tmp/s1/tarn-demo.csv" "$tmp/s3/tarn-demo.csv"; then
  fail "another seed gave the same CSV"
fi
# A thousand uniform points (this seed) leave the penalty of (a) not
# numerically positive definite: the fit succeeds and its table says so.
mkdir "$tmp/large"
expect 0 "$demo" --seed 11 --n 1000 --out "$tmp/large"
grep -q "left its numerically null directions out" "$tmp/out" ||
  fail "(a) at n = 1000, seed 11, does not report the directions it left out"
echo "check_demo: all checks passed"
