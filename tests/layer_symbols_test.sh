#!/bin/sh
# No library of the program takes a symbol from a layer it may not use: a function declared in
# a lower layer's header but defined higher up would link only when the higher layer's object
# happens to be pulled in first. Each line of the list names a library and then the libraries it
# is linked against; what the library leaves undefined must not be defined by any other.
set -eu
nm=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every symbol of every library: "library U symbol" or "library D symbol".
for lib in $(cut -d' ' -f1 "$list"); do
  "$nm" -g "$lib" | awk -v lib="$(basename "$lib")" '
    NF == 2 && $1 == "U" { print lib, "U", $2 }
    NF == 3 { print lib, "D", $3 }'
done >"$work/symbols"

awk '
  function base(path,   n, part) { n = split(path, part, "/"); return part[n] }
  FNR == NR {
    lib = base($1)
    for (i = 1; i <= NF; ++i) linked[lib] = linked[lib] " " base($i) " "
    next
  }
  $2 == "D" { owners[$3] = owners[$3] " " $1; next }
  { wanted[$1 " " $3] = 1 }
  END {
    for (key in wanted) {
      split(key, k, " ")
      n = split(owners[k[2]], owner, " ")
      ok = (n == 0)
      for (i = 1; i <= n; ++i) if (index(linked[k[1]], " " owner[i] " ")) ok = 1
      if (!ok) { print k[1] " takes " k[2] " from" owners[k[2]] ", a layer it may not use"; bad = 1 }
    }
    exit bad
  }' "$list" "$work/symbols"
