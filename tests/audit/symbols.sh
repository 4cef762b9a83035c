#!/bin/sh
# Symbol audit: the dynamic symbols that libtarn.so defines are exactly the
# names of the export list, nothing more and nothing less.
# usage: symbols.sh path/to/libtarn.so path/to/tarn.map
set -eu
lib=$1
map=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# names listed between "global:" and "local:", comments removed
sed -e 's:/\*[^*]*\*/::g' "$map" | tr ' ;' '\n\n' |
  awk '/global:/{on=1; next} /local:/{on=0} on && NF {print $1}' | sort -u >"$tmp/want"
nm -D --defined-only "$lib" | awk 'NF == 3 {print $3}' | sed 's/@.*//' | sort -u >"$tmp/have"
if ! cmp -s "$tmp/want" "$tmp/have"; then
  echo "exported symbols differ from the export list (< listed only, > exported only):"
  diff "$tmp/want" "$tmp/have" | grep '^[<>]' || true
  exit 1
fi
echo "$(wc -l <"$tmp/want") symbols exported, exactly the export list"
