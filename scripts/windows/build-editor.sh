#!/usr/bin/env bash
# Builds the Windows editor with its sample plug-ins into a zip, for 64-bit (x86_64, the default) or
# 32-bit (i686) Windows. The 64-bit editor is then started under Wine on a virtual display, applies
# two sample plug-ins, opens the "插件" menu and takes a screenshot. The 32-bit one cannot run here
# (this kernel runs no 32-bit code): check-editor-i686.sh inspects its zip instead.
# The first run for an architecture builds wxWidgets for MinGW from Debian's sources into
# ~/.cache/quorvel/wx-mingw (wx-mingw-i686 for 32-bit; about 20 minutes on two cores); later runs
# reuse it. Not part of the test run.
# Usage: scripts/windows/build-editor.sh [--arch x86_64|i686] [screenshot.png]
# The architecture may also come from $QUORVEL_WINDOWS_ARCH.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=${QUORVEL_WINDOWS_ARCH:-x86_64}
shot=""
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=${2:?"--arch needs x86_64 or i686"}; shift 2 ;;
    --arch=*) arch=${1#--arch=}; shift ;;
    -*) echo "Unknown option '$1'. Usage: $0 [--arch x86_64|i686] [screenshot.png]" >&2; exit 2 ;;
    *) shot=$1; shift ;;
  esac
done

case $arch in
  x86_64)
    build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-editor
    "$root/scripts/deps.sh" g++-mingw-w64-x86-64 binutils-mingw-w64 libz-mingw-w64-dev wine64 locales \
      fonts-wqy-microhei xvfb xauth xdotool imagemagick
    ;;
  i686)
    build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-editor-i686
    [ -z "$shot" ] || { echo "The 32-bit editor cannot run here, so it takes no screenshot." >&2; exit 2; }
    "$root/scripts/deps.sh" g++-mingw-w64-i686 binutils-mingw-w64 libz-mingw-w64-dev
    ;;
  *) echo "Unknown architecture '$arch': use x86_64 or i686." >&2; exit 2 ;;
esac
shot=$(realpath -m "${shot:-$build/windows-screenshot.png}")
wxconfig=$("$root/scripts/windows/build-wx.sh" "$arch")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
  -DQUORVEL_WINDOWS_PREFIX="$(dirname "$(dirname "$wxconfig")")" -DwxWidgets_CONFIG_EXECUTABLE="$wxconfig" >/dev/null
cmake --build "$build" --target Quorvel quorvel_sample_plugins quorvel-plugin-check

# Both plug-in hosts go beside the editor: it starts the one whose machine type matches a
# plug-in library's, so either editor runs 32-bit and 64-bit plug-ins. The other bitness's host
# needs no wxWidgets: a core-only build of it is enough.
case $arch in
  x86_64) other=i686; other_compiler=g++-mingw-w64-i686 ;;
  *) other=x86_64; other_compiler=g++-mingw-w64-x86-64 ;;
esac
"$root/scripts/deps.sh" "$other_compiler"
host_build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-host-$other
cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$other.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVEL_GUI=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build "$host_build" --target quorvel-plugin-host

zip=$("$root/scripts/windows/pack-editor.sh" "$build" "$host_build/bin/quorvel-plugin-host-$other.exe" \
  "$build/Quorvel-windows-$arch.zip")
echo "Windows editor: $zip"

if [ "$arch" = i686 ]; then
  "$root/scripts/windows/check-editor-i686.sh" "$zip"
  exit 0
fi

# ---- A run under Wine on a virtual display ------------------------------------------------
# The plug-ins write GB2312 text: the Chinese ANSI code page (936) comes from a zh_CN locale.
. "$root/scripts/windows/wine-env.sh" "$build/wineprefix"

xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/windows/screenshot-editor.sh" \
  "$wine" "$build/bin/Quorvel.exe" "$shot"
timeout 60 "$wineserver" -k || true
echo "Screenshot of the Windows editor under Wine: $shot"
