#!/usr/bin/env bash
# The one 64-bit Windows build the test stages share (Debug, with the static wxWidgets of
# build-wx.sh): the core tests, the plug-ins, both hosts' 64-bit side, the checker, the editor
# and its GUI tests, built once for test-core.sh, test-checker.sh and test-gui.sh.
# Usage: scripts/windows/build-tests.sh [--core]   (prints nothing; the build is build/windows-x86_64)
# With --core only what needs no wxWidgets is built (all that test-core.sh and test-checker.sh
# run), so those stages can run while wxWidgets is still being built; the full build that follows
# in the same folder adds the rest and rebuilds none of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-x86_64

"$root/scripts/deps.sh" g++-mingw-w64-x86-64 binutils-mingw-w64 libz-mingw-w64-dev libgtest-dev
if [ "${1:-}" = --core ]; then
  prefix=$("$root/scripts/windows/build-wx.sh" x86_64 --libraries)
  gui=(-DQUORVEL_GUI=OFF)
else
  wxconfig=$("$root/scripts/windows/build-wx.sh" x86_64)
  prefix=$(dirname "$(dirname "$wxconfig")")
  gui=(-DQUORVEL_GUI=ON -DwxWidgets_CONFIG_EXECUTABLE="$wxconfig")
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_BENCH=OFF -DQUORVEL_WERROR=ON -DQUORVEL_WINDOWS_PREFIX="$prefix" "${gui[@]}" >/dev/null
cmake --build "$build"
