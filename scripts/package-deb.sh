#!/usr/bin/env bash
# Builds the Debian package of the editor: scripts/package-deb.sh [BUILD_DIR]
# Without a folder it makes a release build in build/deb. Prints the path of the .deb it made;
# install it with: sudo apt install ./build/deb/quorvel_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVEL_BUILD_ROOT:-$root/build}/deb}

"$root/scripts/deps.sh" dpkg-dev file >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >&2
fi
cmake --build "$build" >&2
rm -f "$build"/quorvel_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/quorvel_*.deb
