#!/usr/bin/env bash
# What a plug-in author does with an installed Quorvel: installs the build's author package into a
# temporary prefix, builds the template project out of tree against it, and checks the library
# with quorvel-plugin-check. Usage: scripts/check-author-package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component author >/dev/null
cp -r "$work/prefix/share/quorvel/template" "$work/MyPlugIn"
cmake -S "$work/MyPlugIn" -B "$work/MyPlugIn/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/MyPlugIn/build" >/dev/null
library="$work/MyPlugIn/build/MyPlugIn.so"
[ -f "$library" ] || { echo "the template did not build $library (no \"lib\" prefix, the platform's suffix)"; exit 1; }
exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "GetPlugInDescription GetPlugInHTML GetPlugInName " ] ||
  { echo "the template exports more or less than the three names: $exports"; exit 1; }
"$build/bin/quorvel-plugin-check" "$library"
echo "template project built against the installed package and checked"

# The same template for 32-bit Windows: stdcall functions exported by their plain names. A cross
# toolchain looks for packages only in its own root, so the package folder is named directly.
"$root/scripts/deps.sh" g++-mingw-w64-i686 binutils-mingw-w64 >/dev/null
cmake -S "$work/MyPlugIn" -B "$work/MyPlugIn/build-i686" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-i686.cmake" \
  -DQuorvelPlugIn_DIR="$work/prefix/lib/cmake/QuorvelPlugIn" >/dev/null
cmake --build "$work/MyPlugIn/build-i686" >/dev/null
dll="$work/MyPlugIn/build-i686/MyPlugIn.dll"
. "$root/scripts/windows/pe.sh"
exports=$(pe_exports "$dll")
stdcall=$(pe_stdcall_names "$dll")
[ "$exports" = "$pe_contract_exports" ] ||
  { echo "the 32-bit template exports [$exports], not the three plain names"; exit 1; }
[ "$stdcall" = "$pe_contract_stdcall" ] ||
  { echo "the 32-bit template's functions are [$stdcall], not stdcall"; exit 1; }
echo "32-bit Windows template: stdcall functions exported as $exports"
