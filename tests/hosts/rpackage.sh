#!/bin/sh
# Builds and checks the R package (R-package/) against the library of this
# build, as a user installs it: the library installed into a temporary
# prefix and found by pkg-config, then R CMD build and R CMD check
# --no-manual, which installs the package and runs its examples and its
# testthat tests. Any ERROR or WARNING of the check fails; its NOTEs are
# shown. Then the R examples of docs/guide.md and examples/r run against the
# installed package. Exits 77 (skipped) naming the Debian packages when R,
# its headers, testthat, mgcv or pkg-config are missing.
# usage: rpackage.sh build-dir source-root
set -eu
build=$(cd "$1" && pwd)
root=$(cd "$2" && pwd)
missing=""
if command -v R >/dev/null 2>&1; then
  [ -f "$(R RHOME)/include/R.h" ] || [ -f /usr/share/R/include/R.h ] || missing="$missing r-base-dev"
  for pkg in testthat:r-cran-testthat mgcv:r-cran-mgcv; do
    Rscript -e "library(${pkg%%:*})" >/dev/null 2>&1 || missing="$missing ${pkg#*:}"
  done
else
  missing="$missing r-base-core r-base-dev r-cran-testthat r-cran-mgcv"
fi
command -v pkg-config >/dev/null 2>&1 || missing="$missing pkg-config"
if [ -n "$missing" ]; then
  echo "hosts.rpackage: skipped: missing Debian packages:$missing"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cp -R "$root/R-package" "$tmp/tarn"
cd "$tmp"
# Without the library the installation stops and says what is missing.
mkdir empty lib
if PKG_CONFIG_LIBDIR=$tmp/empty PKG_CONFIG_PATH= R CMD INSTALL --library=lib tarn >nolib.log 2>&1 ||
   ! grep -q "pkg-config does not know the tarn library" nolib.log; then
  cat nolib.log
  echo "hosts.rpackage: the package installed without the library, or did not say why not" >&2
  exit 1
fi

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$tmp/prefix" -name tarn.pc | head -n 1)")
export PKG_CONFIG_PATH
R CMD build --no-manual tarn >build.log 2>&1 || { cat build.log; exit 1; }
# The check needs neither the network nor a manual.
_R_CHECK_CRAN_INCOMING_=false _R_CHECK_FORCE_SUGGESTS_=false \
  R CMD check --no-manual tarn_*.tar.gz >check.log 2>&1 || { cat check.log; exit 1; }
status=$(grep '^Status:' tarn.Rcheck/00check.log || true)
case "$status" in
  *ERROR* | *WARNING* | "") cat tarn.Rcheck/00check.log; exit 1 ;;
esac
grep -B1 -A6 'NOTE$' tarn.Rcheck/00check.log || true
echo "hosts.rpackage: R CMD check: $status"

# The guide's R examples and examples/r against the installed package.
R_LIBS=$tmp/tarn.Rcheck
export R_LIBS
sh "$root/tests/hosts/guide.sh" "$(find "$tmp/prefix" -name libtarn.so | head -n 1)" "$root" r
mkdir run
(cd run && Rscript --vanilla "$root/examples/r/tps.R" >/dev/null)
echo "hosts.rpackage: examples/r/tps.R runs"
