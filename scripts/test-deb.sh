#!/usr/bin/env bash
# Builds the Debian package, runs lintian on it, unpacks it into a temporary root and starts its
# editor there on the display: the window must appear and its plug-in scan must read the
# package's own PlugIns folder. Usage: scripts/test-deb.sh [BUILD_DIR] (under xvfb-run without a display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" lintian xdotool >&2
deb=$("$root/scripts/package-deb.sh" "$@")
echo "package: $deb"

# No lintian error; its warnings and notes are printed for the record.
lintian --no-tag-display-limit --fail-on error "$deb"

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
app="$work/root/usr/lib/quorvel"
for f in usr/bin/quorvel usr/bin/quorvel-plugin-check usr/lib/quorvel/quorvel-plugin-host usr/lib/quorvel/QuorvelWebView.so usr/share/applications/quorvel.desktop \
  usr/share/icons/hicolor/48x48/apps/quorvel.png usr/include/quorvel/plugins/QuorvelPlugIn.h \
  usr/lib/cmake/QuorvelPlugIn/QuorvelPlugInConfig.cmake; do
  [ -e "$work/root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done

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
# name: the editor started through /usr/bin/quorvel must find PlugIns beside its real executable.
mark="$work/scanned"
cat > "$work/Mark.c" <<C
#include <stdio.h>
#include <string.h>
#include "plugins/QuorvelPlugIn.h"
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  FILE* file = fopen("$mark", "w");
  if (file != NULL) fclose(file);
  strcpy(Name, "Mark");
}
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) { strcpy(Description, "Mark"); }
QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW w, const char* s, char* f, char* b, char* a,
                                                       char* h) {
  (void)w; (void)s; (void)f; (void)b; (void)a; (void)h;
  return QUORVEL_FALSE;
}
C
cc -shared -fPIC -fvisibility=hidden -I"$work/root/usr/include/quorvel" -o "$app/PlugIns/Mark.so" "$work/Mark.c"

"$work/root/usr/bin/quorvel" &
pid=$!
win=""
for _ in $(seq 1 150); do
  win=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvel$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the packaged editor ended at start"; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "the packaged editor showed no window"; exit 1; }
for _ in $(seq 1 100); do [ -e "$mark" ] && break; sleep 0.1; done
[ -e "$mark" ] || { echo "the packaged editor did not scan $app/PlugIns"; exit 1; }
echo "packaged editor started from $work/root/usr/bin/quorvel and scanned its PlugIns folder"
