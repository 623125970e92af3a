#!/usr/bin/env bash
# Cross-builds the core library, the core tests and the test and sample plug-ins for Windows with
# MinGW-w64 (no wxWidgets needed). Usage: scripts/windows/build-core.sh [x86_64|i686] [build dir]
# [targets...] The build goes to build/windows-<arch> unless a folder is given; without targets
# everything is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-x86_64}
build=${2:-${QUORVEL_BUILD_ROOT:-$root/build}/windows-$arch}
shift $(($# < 2 ? $# : 2))

case $arch in
  x86_64) compiler=g++-mingw-w64-x86-64 ;;
  i686) compiler=g++-mingw-w64-i686 ;;
  *) echo "Unknown architecture '$arch': use x86_64 or i686." >&2; exit 2 ;;
esac
"$root/scripts/deps.sh" "$compiler" binutils-mingw-w64 libgtest-dev

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_WERROR=ON >/dev/null
cmake --build "$build" ${1:+--target "$@"}
echo "Windows $arch build: $build (tests in $build/tests/bin, sample plug-ins in $build/bin/PlugIns)"
