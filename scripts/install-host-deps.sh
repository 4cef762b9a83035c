#!/bin/sh
# Installs, from the Debian archive, what the host examples need: numpy,
# matplotlib and pytest for Debian's own interpreter (/usr/bin/python3), and
# R (r-base-core). Packages already installed are left alone; apt-get runs
# only when something is missing, once, without recommended packages.
# Without root nothing is installed: the missing packages are named, and the
# host tests that need them report themselves skipped. As root a failed
# installation fails (exit 1), so a run never passes by skipping them.
set -u

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=""
for pkg in python3 python3-numpy python3-matplotlib python3-pytest r-base-core; do
  installed "$pkg" || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-host-deps: missing Debian packages:$missing" >&2
  echo "install-host-deps: as root: apt-get install --no-install-recommends$missing;" \
       "until then the host tests that need them are skipped" >&2
  exit 0
fi

echo "install-host-deps: installing$missing"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing; } \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-host-deps: apt-get could not install$missing" >&2
  exit 1
fi
