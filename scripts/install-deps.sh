#!/bin/sh
# Installs, from the Debian archive, what building and testing the library
# needs: the compilers (GCC for the builds, clang for the fuzz targets with
# its sanitizer and libFuzzer runtimes), CMake, GoogleTest, the reference
# LAPACK and BLAS (test peers), valgrind and the binary tools, and what the
# host examples' tests need (Python's numpy, matplotlib and pytest, R).
# Packages that are already installed are left alone, and apt-get runs only
# when something is missing, so a prepared machine needs neither root nor the
# network.
# Then checks that clang can link a libFuzzer target.
set -eu

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

install_missing() {
  missing=""
  for pkg in "$@"; do
    installed "$pkg" || missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages:$missing (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing$missing"
  if [ -z "${TARN_APT_UPDATED:-}" ]; then
    apt-get update -qq
    TARN_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

install_missing cmake make gcc g++ binutils pkg-config googletest libgtest-dev \
  liblapack-dev libblas-dev valgrind libc6-dbg clang

# The host examples' and packages' tests (tests/hosts): numpy, matplotlib,
# pytest, scikit-learn, setuptools, pip and Dask's distributed scheduler for
# Debian's own interpreter /usr/bin/python3; R with its headers, testthat and
# mgcv (the packages' peer). Without root they are only named: the Python and
# R tests then report themselves skipped.
host_packages="python3 python3-numpy python3-matplotlib python3-pytest python3-sklearn \
  python3-setuptools python3-pip python3-distributed r-base-core r-base-dev r-cran-testthat \
  r-cran-mgcv"
if [ "$(id -u)" = 0 ]; then
  install_missing $host_packages
else
  missing_hosts=""
  for pkg in $host_packages; do
    installed "$pkg" || missing_hosts="$missing_hosts $pkg"
  done
  if [ -n "$missing_hosts" ]; then
    echo "install-deps: missing packages for the host tests:$missing_hosts (run as root to" \
         "install them; until then the Python and R tests are skipped)" >&2
  fi
fi

# The sanitizer and libFuzzer runtimes of the installed clang.
major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
install_missing "libclang-rt-$major-dev"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%s\n' '#include <stddef.h>' '#include <stdint.h>' \
  'int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) { (void)d; (void)n; return 0; }' \
  >"$tmp/probe.c"
if ! clang -fsanitize=fuzzer,address,undefined -o "$tmp/probe" "$tmp/probe.c" 2>"$tmp/err"; then
  echo "install-deps: clang cannot link a libFuzzer target:" >&2
  cat "$tmp/err" >&2
  exit 1
fi
