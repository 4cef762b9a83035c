#!/bin/sh
# Tests the Python package as a user gets it: installs the just-built library
# into a temporary prefix (cmake --install of the build tree), pip-installs
# python-package/ offline into a temporary folder (from a copy, so the source
# tree stays clean), and runs the package's tests with pytest under Debian's
# interpreter, the library found by pkg-config of that prefix; then the
# library-finding tests once more through TARN_LIBRARY. Exits 77 (skipped)
# when the interpreter or a module the tests need is missing, and names the
# Debian packages to install.
# usage: pypackage.sh build-dir source-root
set -eu
build=$1
root=$2
py=/usr/bin/python3
if [ ! -x "$py" ]; then
  echo "hosts.pypackage: skipped: $py is missing (Debian package python3)"
  exit 77
fi
missing=""
for pair in numpy:python3-numpy matplotlib:python3-matplotlib pytest:python3-pytest \
            sklearn:python3-sklearn setuptools:python3-setuptools pip:python3-pip \
            distributed:python3-distributed; do
  "$py" -c "import ${pair%%:*}" 2>/dev/null || missing="$missing ${pair#*:}"
done
command -v pkg-config >/dev/null 2>&1 || missing="$missing pkg-config"
if [ -n "$missing" ]; then
  echo "hosts.pypackage: skipped: missing Debian packages:$missing"
  exit 77
fi
start=$(date +%s)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
libdir=$(dirname "$(find "$tmp/prefix" -name libtarn.so | head -n 1)")
cp -R "$root/python-package" "$tmp/src"
rm -rf "$tmp/src/build" "$tmp/src"/src/*.egg-info
"$py" -m pip install --quiet --disable-pip-version-check --root-user-action=ignore \
  --no-build-isolation --no-deps --no-index --target "$tmp/site" "$tmp/src"

cd "$tmp"
export PYTHONPATH="$tmp/site" PYTHONDONTWRITEBYTECODE=1 MPLBACKEND=Agg MPLCONFIGDIR="$tmp/mpl"
export TARN_EXAMPLES="$root/examples/python"
env -u TARN_LIBRARY PKG_CONFIG_PATH="$libdir/pkgconfig" TARN_EXPECT_LIBRARY="$libdir/libtarn.so" \
  "$py" -m pytest -q -p no:cacheprovider "$tmp/src/tests"
TARN_LIBRARY="$libdir/libtarn.so" "$py" -m pytest -q -p no:cacheprovider "$tmp/src/tests/test_lib.py"
echo "hosts.pypackage: installed and tested in $(( $(date +%s) - start )) s"
