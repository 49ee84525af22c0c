#!/bin/sh
# Installs the Debian packages that building and testing Quillon need, when any is missing.
set -eu

packages="build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev \
libbenchmark-dev libpng-dev libvterm-dev libchafa-dev libglib2.0-dev tmux faketime \
xfonts-terminus clang libclang-rt-14-dev python3-icalendar taskwarrior poppler-utils hyperfine libcairo2-dev fonts-dejavu-core man-db groff-base time"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "Quillon needs these packages; install them as root:" >&2
  echo "  apt-get install$missing" >&2
  exit 1
fi
