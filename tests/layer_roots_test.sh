#!/bin/sh
# Each layer is compiled with an include root that holds only the folders it may use, so an
# include that goes up does not compile: in core a header of core is found and one of app is
# not, and no layer but app finds app's headers.
set -eu
cxx=$1
layers=$2
platform=$3

compile() {
  printf '#include "%s"\n' "$2" |
    "$cxx" -std=c++20 -fsyntax-only -I"$layers/$1" -I"$platform" -x c++ - 2>&1
}

compile core core/task.h >/dev/null || { echo "core/task.h does not compile in core"; exit 1; }
for root in "$layers"/*; do
  layer=$(basename "$root")
  [ "$layer" = app ] && continue
  if out=$(compile "$layer" app/app.h); then
    echo "app/app.h compiles in $layer"; exit 1
  fi
  echo "$out" | grep -q 'app/app.h: No such file' || { echo "$out"; exit 1; }
done
compile app app/app.h >/dev/null || { echo "app/app.h does not compile in app"; exit 1; }
