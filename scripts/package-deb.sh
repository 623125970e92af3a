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
deb=$(ls "$build"/quorvel_*.deb)

# CPack writes a postinst and a postrm that run ldconfig whenever a shared object lies in a folder
# under /usr/lib, here the web view module in the editor's own folder, which ldconfig never reads.
# The package needs no maintainer script: it is packed again without them.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -R "$deb" "$unpacked/root"
for script in postinst postrm; do
  f="$unpacked/root/DEBIAN/$script"
  if [ -f "$f" ]; then
    grep -v -e '^#!' -e '^set -e$' -e '^if \[ "$1" = "\(configure\|remove\)" \]; then$' -e '^\s*ldconfig$' -e '^fi$' -e '^$' "$f" >&2 &&
      { echo "$script does more than run ldconfig: kept" >&2; continue; }
    rm "$f"
  fi
done
dpkg-deb --root-owner-group -Zxz -b "$unpacked/root" "$deb" >/dev/null
echo "$deb"
