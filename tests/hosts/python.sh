#!/bin/sh
# Runs the tests of the Python module (examples/python/tarn.py and its
# plotting script) with pytest under Debian's interpreter, against the given
# library. Exits 77 (skipped) when the interpreter, numpy, matplotlib or
# pytest is missing, and names the Debian packages to install.
# usage: python.sh path/to/libtarn.so source-root
set -eu
lib=$1
root=$2
py=/usr/bin/python3
if [ ! -x "$py" ]; then
  echo "hosts.python: skipped: $py is missing (Debian package python3)"
  exit 77
fi
missing=""
for mod in numpy matplotlib pytest; do
  "$py" -c "import $mod" 2>/dev/null || missing="$missing python3-$mod"
done
if [ -n "$missing" ]; then
  echo "hosts.python: skipped: missing Debian packages:$missing"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
TARN_LIBRARY=$lib PYTHONDONTWRITEBYTECODE=1 MPLBACKEND=Agg MPLCONFIGDIR=$tmp/mpl \
  "$py" -m pytest -q -p no:cacheprovider "$root/tests/hosts/test_python.py"
