#!/bin/sh
# make install's layout: the program with quillon-calendar beside it, both help files and the
# manual page land under the prefix below DESTDIR, and the manual page renders without a warning.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
for f in bin/quillon bin/quillon-calendar share/quillon/qln.hlp share/quillon/qlnindx.hlp share/man/man1/quillon.1; do
  [ -s "$stage/usr/local/$f" ] || { echo "missing after install: $f"; exit 1; }
done
for f in quillon quillon-calendar; do
  [ -x "$stage/usr/local/bin/$f" ] || { echo "bin/$f is not executable"; exit 1; }
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/local/share/man/man1/quillon.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings:"; echo "$warnings"; exit 1; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$stage/usr/local/share/man/man1/quillon.1" 2>/dev/null | grep -q 'KEY SCRIPTS'
