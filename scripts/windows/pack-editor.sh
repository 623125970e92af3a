#!/usr/bin/env bash
# Gathers what a user of the Windows editor gets, from an editor build, into a zip (a name ending
# in .zip) or a folder: the program, its two plug-in hosts and its PlugIns folder, for plug-in
# authors the checker and PlugInKit (the contract header, the CMake package and the template
# project; give the folder to CMake as CMAKE_PREFIX_PATH), and the licences: the editor's own
# (LICENSE.txt, with Windows line ends) and those of what the programs link statically (licences/).
# build-editor.sh packs its Release build this way; the installer test packs the test build, with
# --strip-debug dropping the debug information from the copies (the programs themselves stay).
# Usage: scripts/windows/pack-editor.sh [--strip-debug] <editor build> <the other bitness's plug-in host> <zip or folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
strip=0
[ "${1:-}" = --strip-debug ] && { strip=1; shift; }
build=$(realpath "${1:?Usage: $0 [--strip-debug] <editor build> <other host> <zip or folder>}")
other_host=$(realpath "${2:?the plug-in host of the other bitness is missing}")
out=$(realpath -m "${3:?the zip or folder to write is missing}")

case $(LC_ALL=C x86_64-w64-mingw32-objdump -f "$build/bin/Quorvel.exe" | awk '/file format/ { print $NF }') in
  pei-x86-64) arch=x86_64 ;;
  pei-i386) arch=i686 ;;
  *) echo "$build/bin/Quorvel.exe is no Windows program" >&2; exit 1 ;;
esac

if [[ $out == *.zip ]]; then
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
else
  [ ! -e "$out" ] || { echo "$out is there already: name a new folder" >&2; exit 2; }
  stage=$out
  mkdir -p "$stage"
fi
cp "$build/bin/Quorvel.exe" "$build/bin/quorvel-plugin-host-$arch.exe" "$build/bin/quorvel-plugin-check.exe" \
  "$other_host" "$stage/"
cp -r "$build/bin/PlugIns" "$stage/PlugIns"
cmake --install "$build" --prefix "$stage/PlugInKit" --component author >/dev/null
sed 's/\r*$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
cp -r "$root/packaging/licences" "$stage/licences"

if [ "$strip" = 1 ]; then
  find "$stage" -iname '*.exe' -o -iname '*.dll' | while IFS= read -r program; do
    case $(LC_ALL=C x86_64-w64-mingw32-objdump -f "$program" | awk '/file format/ { print $NF }') in
      pei-x86-64) x86_64-w64-mingw32-strip --strip-debug "$program" ;;
      *) i686-w64-mingw32-strip --strip-debug "$program" ;;
    esac
  done
fi

if [[ $out == *.zip ]]; then
  rm -f "$out"
  (cd "$stage" && cmake -E tar cf "$out" --format=zip Quorvel.exe quorvel-plugin-host-x86_64.exe \
    quorvel-plugin-host-i686.exe PlugIns quorvel-plugin-check.exe PlugInKit LICENSE.txt licences)
fi
echo "$out"
