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
