#!/bin/sh
# Installs the Debian packages Quillon needs, when any is missing, and says which:
#   sh scripts/deps.sh        what building and running the program needs (make run)
#   sh scripts/deps.sh test   that, and the tools of the tests, benchmarks and fuzz targets
set -eu

run_packages="build-essential cmake ninja-build pkg-config libpng-dev libchafa-dev libncurses-dev libglib2.0-dev \
zlib1g-dev fonts-dejavu-core libsimdjson-dev libical-dev libcurl4-openssl-dev libexpat1-dev"
test_packages="libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux \
xfonts-terminus clang libclang-rt-14-dev python3-icalendar taskwarrior poppler-utils hyperfine \
man-db groff-base time radicale python3-caldav apache2-utils"

case "${1:-run}" in
  run) packages="$run_packages"; purpose="building and running Quillon" ;;
  test) packages="$run_packages $test_packages"; purpose="building and testing Quillon" ;;
  *) echo "usage: sh scripts/deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing for $purpose:$missing" >&2
echo "(this can take a few minutes; apt-get's own messages follow)" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
else
  echo "Quillon needs these packages; install them as root:" >&2
  echo "  apt-get install$missing" >&2
  exit 1
fi
