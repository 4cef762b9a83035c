#!/bin/sh
# Runs the worked examples of docs/guide.md against the given library: each
# C block is compiled as the body of main (with tarn.h, math.h, stdio.h and
# stdlib.h included) and run, and a text block right after a C, Python or
# R block is the output it must print. The Python blocks run under Debian's
# interpreter with the package of python-package/src where that is installed
# (they are skipped, with a message, where not). The R blocks use the R
# package, which tests/hosts/rpackage.sh installs: it runs them with the
# languages argument "r".
# usage: guide.sh path/to/libtarn.so source-root [languages, default "c python"]
set -eu
libdir=$(cd "$(dirname "$1")" && pwd)
lib=$libdir/$(basename "$1")
root=$2
languages=" ${3:-c python} "
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "guide: $*" >&2
  exit 1
}

# Split the page into numbered blocks, block<NN>.<language>.
awk -v dir="$tmp" '
  /^```/ {
    if (inside) { inside = 0; close(file); next }
    n++; file = sprintf("%s/block%02d.%s", dir, n, substr($0, 4)); inside = 1
    printf "" > file; next
  }
  inside { print > file }
' "$root/docs/guide.md"

mkdir -p "$tmp/build/release"
ln -s "$lib" "$tmp/build/release/libtarn.so"
have_python=no
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import numpy, sklearn, matplotlib" 2>/dev/null
then
  have_python=yes
fi
ran=0
previous=""
for block in "$tmp"/block*; do
  name=$(basename "$block")
  case "$languages" in
    *" ${name##*.} "*) ;;
    *)
      case "$name" in *.c | *.python | *.r) previous=""; continue ;; esac
      ;;
  esac
  case "$name" in
    *.c)
      {
        printf '#include "tarn.h"\n#include <math.h>\n#include <stdio.h>\n#include <stdlib.h>\n\n'
        printf 'int main(void)\n{\n'
        sed 's/^\(.\)/    \1/' "$block"
        printf '    return 0;\n}\n'
      } >"$block.main.c"
      cc -std=c99 -Wall -Wextra -Werror -I"$root/include" -o "$block.run" "$block.main.c" \
         -L"$libdir" -ltarn -lm -Wl,-rpath,"$libdir" || fail "$name does not compile"
      "$block.run" >"$block.out" || fail "$name exits non-zero"
      previous=$block
      ran=$((ran + 1))
      ;;
    *.python)
      if [ "$have_python" = yes ]; then
        (cd "$tmp" && TARN_LIBRARY=$lib PYTHONPATH=$root/python-package/src MPLBACKEND=Agg \
           MPLCONFIGDIR=$tmp/mpl PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$block") \
          >"$block.out" ||
          fail "$name fails"
        previous=$block
        ran=$((ran + 1))
      else
        echo "guide: $name skipped: /usr/bin/python3 with numpy, scikit-learn and matplotlib" \
             "(python3-numpy, python3-sklearn, python3-matplotlib) is missing"
        previous=""
      fi
      ;;
    *.r)
      (cd "$tmp" && Rscript --vanilla "$block") >"$block.out" 2>&1 ||
        fail "$name fails: $(cat "$block.out")"
      previous=$block
      ran=$((ran + 1))
      ;;
    *.text)
      if [ -n "$previous" ]; then
        diff -u "$block" "$previous.out" || fail "$(basename "$previous") prints other output"
      fi
      previous=""
      ;;
    *) previous="" ;;
  esac
done
case "$languages" in *" c "*) need=7 ;; *) need=2 ;; esac
[ "$ran" -ge "$need" ] || fail "only $ran examples ran"
echo "guide: $ran examples ($(echo $languages)) ran and printed what the guide shows"
