#!/usr/bin/env bash
# The Windows GUI part of the test run: the GUI tests and the editor for 64-bit Windows, from the
# build the core stage made (build-tests.sh: static wxWidgets from ~/.cache/quorvel/wx-mingw,
# built first when the cache is missing), run under wine64 with the Chinese ANSI code page (936) on a virtual
# display: the GUI test suite, then the editor end to end through its real window (test-editor.sh),
# then the 64-bit installer made from that build (test-installer.sh).
# Screenshots of the end-to-end run go to <build>/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-x86_64

if [ "${1:-}" = --on-display ]; then
  . "$root/scripts/windows/wine-env.sh" "$build/wineprefix"
  # The temporary folder, where the tests make their files, has a Chinese name and a space, as
  # under a Chinese user name: every path the tests pass through holds characters outside ASCII.
  temp="$build/gui-temp/临时 文件"
  rm -rf "$build/gui-temp"
  mkdir -p "$temp"
  for name in TEMP TMP; do
    timeout 120 "$wine" reg add 'HKCU\Environment' /v $name /t REG_SZ /d "Z:${temp//\//\\}" /f >/dev/null 2>&1
  done
  echo "Windows GUI tests under Wine, ANSI code page 936:"
  QUORVEL_EXPECT_ACP=936 ctest --test-dir "$build" -R '^gui_tests$' --no-tests=error --timeout 1200 --output-on-failure
  timeout 120 "$wineserver" -w
  echo "The Windows editor end to end under Wine, ANSI code page 936:"
  "$root/scripts/windows/test-editor.sh" "$build" "$build/screenshots"
  echo "The 64-bit Windows installer under Wine, ANSI code page 936:"
  "$root/scripts/windows/test-installer.sh" "$build" "$build/screenshots"
  exit
fi

"$root/scripts/deps.sh" wine64 locales fonts-wqy-microhei xvfb xauth xdotool imagemagick nsis p7zip-full \
  g++-mingw-w64-i686
started=$(date +%s)
"$root/scripts/windows/build-tests.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display
echo "Windows GUI stage: $(($(date +%s) - started)) s"
