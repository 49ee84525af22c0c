#!/bin/sh
# Warnings stop only the builds that ask for it: a plain configure (a user's or a packager's
# build) does not treat them as errors, QUILLON_WERROR does, and the Makefile asks for it in the
# test and sanitizer builds only. A Release build with warnings as errors compiles a file in
# which GCC 12's optimiser sees overlapping string copies that cannot happen.
set -eu
source=$1
cc=$2
cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configure() {
  dir=$1
  shift
  cmake -S "$source" -B "$work/$dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF "$@" >"$work/$dir.log" 2>&1 ||
    { cat "$work/$dir.log"; exit 1; }
}

# The compile command of the program's first module source.
command_of() {
  grep '"command"' "$work/$1/compile_commands.json" | grep 'quillon_files' | head -n 1
}

configure plain -DCMAKE_BUILD_TYPE=Release
if command_of plain | grep -q -- '-Werror'; then
  echo "a plain configure treats warnings as errors:"; command_of plain; exit 1
fi
command_of plain | grep -q -- '-Wall' || { echo "a plain configure shows no warnings"; exit 1; }

configure strict -DCMAKE_BUILD_TYPE=Release -DQUILLON_WERROR=ON
command_of strict | grep -q -- '-Werror' || { echo "QUILLON_WERROR=ON does not stop on warnings"; exit 1; }
cmake --build "$work/strict" --target CMakeFiles/quillon_files.dir/src/files/filename.cpp.o \
  >"$work/strict-build.log" 2>&1 ||
  { cat "$work/strict-build.log"; exit 1; }

# What make runs, not run: the cmake lines of each target.
cmake_lines() {
  make -n -C "$source" BUILD="$work/m" ASAN_BUILD="$work/m-asan" "$1" 2>/dev/null | grep '^cmake -S'
}
for target in build test-asan; do
  cmake_lines $target | grep -q -- '-DQUILLON_WERROR=ON' ||
    { echo "make $target does not ask for warnings as errors"; exit 1; }
done
for target in program run install; do
  if cmake_lines $target | grep -q -- '-DQUILLON_WERROR=ON'; then
    echo "make $target stops on warnings"; exit 1
  fi
  cmake_lines $target | grep -q . || { echo "make $target configures nothing"; exit 1; }
done
