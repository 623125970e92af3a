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

# The zip holds what a user unpacks: the program and its PlugIns folder, and for plug-in authors the
# checker and PlugInKit (the contract header, the CMake package and the template project; give the
# folder to CMake as CMAKE_PREFIX_PATH).
rm -rf "$build/bin/PlugInKit"
cmake --install "$build" --prefix "$build/bin/PlugInKit" --component author >/dev/null
zip=$build/Quorvel-windows-$arch.zip
rm -f "$zip"
(cd "$build/bin" && cmake -E tar cf "$zip" --format=zip Quorvel.exe PlugIns quorvel-plugin-check.exe PlugInKit)
echo "Windows editor: $zip"

if [ "$arch" = i686 ]; then
  "$root/scripts/windows/check-editor-i686.sh" "$zip"
  exit 0
fi

# ---- A run under Wine on a virtual display ------------------------------------------------
# The plug-ins write GB2312 text: the Chinese ANSI code page (936) comes from a zh_CN locale.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
"$wine" wineboot -i >/dev/null 2>&1

# Wine ships no CJK font: put WenQuanYi Micro Hei into the prefix and let it stand in for the
# fonts of menus and dialogs.
fonts=$WINEPREFIX/drive_c/windows/Fonts
ln -sf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/wqy-microhei.ttc"
reg=$build/cjk-fonts.reg
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for face in "MS Shell Dlg" "MS Shell Dlg 2" Tahoma "Segoe UI" SimSun "Microsoft YaHei" "MS Sans Serif"; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
  done
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
"$wineserver" -w

xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/windows/screenshot-editor.sh" \
  "$wine" "$build/bin/Quorvel.exe" "$shot"
"$wineserver" -k || true
echo "Screenshot of the Windows editor under Wine: $shot"
