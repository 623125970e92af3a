#!/usr/bin/env bash
# Builds the Debian package, runs lintian on it (no warning), checks its desktop entry, AppStream
# metadata, licence and plug-in guide, unpacks it into a temporary root and starts its editor there
# on the display: the window must appear, open a page named on its command line, and its plug-in
# scan must read the package's own PlugIns folder. Usage: scripts/test-deb.sh [BUILD_DIR] (under xvfb-run without a display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" lintian xdotool desktop-file-utils appstream >&2
deb=$("$root/scripts/package-deb.sh" "$@")
echo "package: $deb"

# No lintian error or warning; its notes are printed for the record.
lintian --no-tag-display-limit --fail-on error,warning "$deb"

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
app="$work/root/usr/lib/quorvel"
for f in usr/bin/quorvel usr/bin/quorvel-plugin-check usr/lib/quorvel/quorvel-plugin-host usr/lib/quorvel/QuorvelWebView.so usr/share/applications/quorvel.desktop \
  usr/share/icons/hicolor/48x48/apps/quorvel.png usr/include/quorvel/plugins/QuorvelPlugIn.h \
  usr/lib/cmake/QuorvelPlugIn/QuorvelPlugInConfig.cmake usr/share/metainfo/org.example.quorvel.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/quorvel.svg; do
  [ -e "$work/root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done
for size in 16 32 48 64 128 256; do
  icon=$work/root/usr/share/icons/hicolor/${size}x$size/apps/quorvel.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size" ] ||
    { echo "the package lacks a ${size}x$size icon at /${icon#"$work/root/"}"; exit 1; }
done

# The desktop entry takes files and names the page types a file manager offers it for; the
# AppStream metadata that software centres read is valid and names the entry and a screenshot.
entry=$work/root/usr/share/applications/quorvel.desktop
desktop-file-validate "$entry"
grep -qx 'Exec=quorvel %F' "$entry" || { echo "the desktop entry takes no files"; exit 1; }
grep -qx 'MimeType=text/html;application/xhtml+xml;' "$entry" || { echo "the desktop entry names no page types"; exit 1; }
metainfo=$work/root/usr/share/metainfo/org.example.quorvel.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q '<launchable type="desktop-id">quorvel.desktop</launchable>' "$metainfo" &&
  grep -q '<screenshot type="default">' "$metainfo" || { echo "the metadata names no desktop entry or screenshot"; exit 1; }

# Every relative link of the installed plug-in guide reaches an installed file or folder.
guide=$work/root/usr/share/quorvel/template/GUIDE.md
links=$(grep -o '\]([^)]*)' "$guide" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' | grep -v '^#' || true)
[ -n "$links" ] || { echo "no relative link found in the installed guide"; exit 1; }
for link in $links; do
  [ -e "$(dirname "$guide")/${link%%#*}" ] || { echo "the installed guide links to $link, which is not installed"; exit 1; }
done

# The package's copyright file is machine-readable and gives the editor's licence: the MIT licence
# (Expat), word for word the text of LICENSE in the source.
copyright="$work/root/usr/share/doc/quorvel/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  { echo "the copyright file is not in the machine-readable format"; exit 1; }
awk '/^Files: \*$/ { f = 1 } f && /^License:/ { print $2; exit }' "$copyright" | grep -qx Expat ||
  { echo "the copyright file does not give Expat (MIT) as the licence of Files: *"; exit 1; }
diff <(sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE") \
  <(awk '/^License: Expat$/ { f = 1; next } f && /^[^ ]/ { exit } f' "$copyright" | sed -e 's/^ //' -e 's/^\.$//') ||
  { echo "the copyright file's licence text differs from LICENSE"; exit 1; }

# Every program the build made beside the editor is in the package.
build=$(dirname "$deb")
for program in quorvel-plugin-host; do
  if [ -x "$build/bin/$program" ] && [ ! -x "$app/$program" ]; then
    echo "the package lacks /usr/lib/quorvel/$program"
    exit 1
  fi
done

# The packaged samples keep the contract, checked by the packaged checker through its link.
"$work/root/usr/bin/quorvel-plugin-check" "$app"/PlugIns/*.so

# A plug-in built against the packaged header that leaves a mark when the editor's scan asks its
# name and another when it is chosen from the menu: the editor started through /usr/bin/quorvel
# must find PlugIns beside its real executable, list the plug-in under "插件" and run it through the
# packaged host program. Its file name sorts first, so it is the menu's first item.
mark="$work/scanned"
chosen="$work/chosen"
cat > "$work/Mark.c" <<C
#include <stdio.h>
#include <string.h>
#include "plugins/QuorvelPlugIn.h"
static void Touch(const char* path) {
  FILE* file = fopen(path, "w");
  if (file != NULL) fclose(file);
}
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  Touch("$mark");
  strcpy(Name, "Mark");
}
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) { strcpy(Description, "Mark"); }
QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW w, const char* s, char* f, char* b, char* a,
                                                       char* h) {
  (void)w; (void)s; (void)f; (void)b; (void)a; (void)h;
  Touch("$chosen");
  return QUORVEL_FALSE;
}
C
cc -shared -fPIC -fvisibility=hidden -I"$work/root/usr/include/quorvel" -o "$app/PlugIns/0Mark.so" "$work/Mark.c"

# Started from a terminal in a folder with a Chinese name and a blank, with the page's name relative.
site="$work/网站 文件"
mkdir -p "$site"
page='<html><head><meta charset="utf-8"><title>首页</title></head><body>欢迎</body></html>'
printf '%s\n' "$page" > "$site/首页.htm"
(cd "$site" && exec "$work/root/usr/bin/quorvel" 首页.htm) &
pid=$!
win=""
for _ in $(seq 1 150); do
  win=$(xdotool search --onlyvisible --pid "$pid" --name 'Quorvel$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the packaged editor ended at start"; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "the packaged editor showed no window"; exit 1; }
for _ in $(seq 1 100); do [ -e "$mark" ] && break; sleep 0.1; done
[ -e "$mark" ] || { echo "the packaged editor did not scan $app/PlugIns"; exit 1; }
echo "packaged editor started from $work/root/usr/bin/quorvel and scanned its PlugIns folder"

# Chosen from the menu by keyboard, as a user without a mouse would: F10 opens "文件(&F)", two steps
# right reach "插件", Down selects its first item and Return chooses it.
# A key that overtakes the menu's opening on a busy machine lands in the text instead, so a try
# that runs nothing is closed with Escape and made again.
for attempt in 1 2 3; do
  timeout 10 xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --window "$win" F10
  for key in Right Right Down Return; do sleep "0.$((2 * attempt))"; xdotool key "$key"; done
  for _ in $(seq 1 50); do [ -e "$chosen" ] && break; sleep 0.1; done
  [ -e "$chosen" ] && break
  xdotool key Escape Escape Escape
done
[ -e "$chosen" ] || { echo "choosing the first item of 插件 did not run the packaged plug-in"; exit 1; }
echo "its 插件 menu listed the plug-in and choosing it ran it through the packaged host program"

# The page named on the command line is the open document: a key typed into it and 文件 > 保存
# (F10, three steps down) write it back to that file without asking for a name. (The editor
# writes Windows line breaks.)
saved() { tr -d '\r' < "$site/首页.htm"; }
written() { [ "$(saved)" != "$page" ] && saved | grep -qx "Q\+$page"; }
for attempt in 1 2 3; do
  timeout 10 xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --window "$win" Escape
  xdotool type --window "$win" Q
  xdotool key --window "$win" F10
  for key in Down Down Down Return; do sleep "0.$((2 * attempt))"; xdotool key "$key"; done
  for _ in $(seq 1 50); do written && break; sleep 0.1; done
  written && break
  xdotool key Escape Escape Escape
done
written || { echo "文件 > 保存 did not write the page named on the command line: $(saved)"; exit 1; }
echo "the packaged editor opened 网站 文件/首页.htm named on its command line and saved it there"
