#!/usr/bin/env bash
# The Windows screenshots of docs/, taken under Wine with the Chinese code page (936) inside a Wine
# virtual desktop, where Wine draws the windows' title bars itself (with no window manager on the
# virtual display there would be none): the editor after reopening 首页.htm from the folder
# "网站 文件", and the error box of a save into that folder after it has gone. Not part of the test
# run; the end-to-end test (test-editor.sh) checks the same steps.
# Usage: docs-screenshots.sh [<build folder> [<output folder>]]   (default: build/windows-x86_64, docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/windows-x86_64}")
out=$(realpath -m "${2:-$root/docs}")
mkdir -p "$out"

if [ "${QUORVEL_ON_DISPLAY:-}" != 1 ]; then
  QUORVEL_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi
"$root/scripts/deps.sh" wine64 locales fonts-wqy-microhei
# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh" "$build/wineprefix"

# On drive C: of the prefix: a short path to type, which the file dialog's completion of names in
# long paths cannot get in the way of.
site="$WINEPREFIX/drive_c/网站 文件"
rm -rf "$site"
mkdir -p "$site"
# The page as the editor saved it in the end-to-end run: the template and a typed line, in GB18030.
printf '<html>\r\n<head>\r\n<title>Untitled</title>\r\n<meta http-equiv="Content-Type" content="text/html; charset=gb2312">\r\n</head>\r\n<body> \r\n</body>\r\n</html>\r\n<p>你好，网站</p>' |
  iconv -f UTF-8 -t GB18030 >"$site/首页.htm"
page='C:\网站 文件\首页.htm'

desktop=Quorvel,800x600
in_desktop() { "$wine" explorer /desktop=$desktop "$@"; }
in_desktop "$build/bin/Quorvel.exe" >/dev/null 2>&1 &
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name 'Wine desktop' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "The Wine desktop did not appear." >&2; exit 1; }
sleep 3
# Keys go to the desktop's X window, and Wine passes them on to its active window. xdotool's wait
# for the focus has no limit of its own, so it gets one; the desktop gone, the keys fail, named.
keys() {
  if ! timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null && ! xdotool getwindowname "$window" >/dev/null 2>&1; then
    echo "The Wine desktop (window $window) is gone: it cannot take the keys $*." >&2
    return 1
  fi
  sleep 0.3
  xdotool key --delay 120 "$@"
}
# The editor or box, cut out of the desktop's even background.
shot() { import -window "$window" "$1.full.png" && convert "$1.full.png" -trim +repage "$1" && rm "$1.full.png"; }

keys alt+f o
sleep 2
timeout 60 "$wine" explorer /desktop=$desktop "$build/tests/bin/quorvel_type_text.exe" "$page"
keys Return
sleep 2
shot "$out/windows-reopened.png"

mv "$site" "$site.moved"
keys alt+f s
sleep 2
shot "$out/windows-error.png"
keys Return
mv "$site.moved" "$site"
timeout 60 "$wineserver" -k
echo "Screenshots: $out/windows-reopened.png $out/windows-error.png"
