#!/bin/sh
# Runs the test programs of a built tree once each under valgrind's memcheck,
# in parallel, and fails if valgrind reports an error in any of them (invalid
# reads or writes, uses of uninitialised values, bad frees, definite or
# possible leaks) or a program dies of a signal.
#
# The programs are those the tree's ctest runs: a GoogleTest executable runs
# once with all its tests (its death tests run in a re-executed child, which
# valgrind does not follow: the child ends the process on purpose, and
# valgrind would add its own report to the exit), every other program with
# the arguments of its test. Left out:
#   - shell scripts (the symbol audit reads the library with nm, the install
#     check builds a host with the compiler, the fingerprint comparison runs
#     programs that the GoogleTest suites already cover);
#   - the load-environment probe: valgrind runs the client on its own model of
#     the x87 and SSE control registers, so what the library sets at load is
#     not what the probe would read on the hardware.
# The verdict is valgrind's: the tests' own assertions are checked by the
# ordinary runs. Under valgrind, references that tests compute in long double
# come out in double (valgrind carries x87 extended precision in 64 bits), so
# a tolerance against them can fail there; such failures are listed but do
# not fail the run when valgrind itself found nothing.
# usage: memcheck.sh build-dir [jobs]
set -eu
build=$1
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

if [ "$build" = "--one" ]; then # internal: memcheck.sh --one log program args...
  log=$2
  shift 2
  status=0
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,possible --num-callers=30 --log-file="$log" \
    "$@" >"$log.out" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    echo "clean: $*"
  elif [ "$status" = 99 ] || [ "$status" -gt 128 ]; then
    echo "memcheck failed (status $status): $*" >&2
    cat "$log" "$log.out" >&2
    exit 1
  else
    echo "clean; tests that fail under valgrind only (checked natively): $*"
    grep '^\[  FAILED  \] [A-Za-z]' "$log.out" | sed 's/ (.*)$//' | sort -u | sed 's/^/    /' || true
  fi
  exit 0
fi

logs=$build/memcheck
rm -rf "$logs"
mkdir -p "$logs"
list=$logs/commands
ctest --test-dir "$build" -N -V | sed -n 's/^[0-9]*: Test command: //p' | sort -u >"$logs/all"
: >"$list"
seen=""
i=0
while IFS= read -r line; do
  eval "set -- $line"
  prog=$1
  case "$prog" in
    */sh | */bash | */fpenv_probe) continue ;;
  esac
  i=$((i + 1))
  case "$line" in
    *--gtest_filter=*)
      case " $seen " in *" $prog "*) continue ;; esac
      seen="$seen $prog"
      printf '%s\n' "$logs/$i.log $prog --gtest_death_test_style=threadsafe" >>"$list"
      ;;
    *) printf '%s\n' "$logs/$i.log $line" >>"$list" ;;
  esac
done <"$logs/all"

echo "memcheck: $(wc -l <"$list") programs under valgrind, $jobs at a time"
# Each line: log file, program, arguments (paths without blanks).
xargs -P "$jobs" -L 1 sh "$0" --one <"$list"
echo "memcheck: every program clean"
