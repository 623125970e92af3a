#!/usr/bin/env bash
# The one 64-bit Windows build the test stages share (Debug, with the static wxWidgets of
# build-wx.sh): the core tests, the plug-ins, both hosts' 64-bit side, the checker, the editor
# and its GUI tests, built once for test-core.sh, test-checker.sh and test-gui.sh.
# Usage: scripts/windows/build-tests.sh   (prints nothing; the build is build/windows-x86_64)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-x86_64

"$root/scripts/deps.sh" g++-mingw-w64-x86-64 binutils-mingw-w64 libz-mingw-w64-dev libgtest-dev
wxconfig=$("$root/scripts/windows/build-wx.sh" x86_64)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_BENCH=OFF -DQUORVEL_WERROR=ON \
  -DQUORVEL_WINDOWS_PREFIX="$(dirname "$(dirname "$wxconfig")")" -DwxWidgets_CONFIG_EXECUTABLE="$wxconfig" >/dev/null
cmake --build "$build"
