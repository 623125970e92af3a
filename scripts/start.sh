#!/usr/bin/env bash
# Builds the editor with its sample plug-ins and starts it. Without a display it runs on a
# virtual one, takes a screenshot and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build/release}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target Quorvel quorvel_sample_plugins
exe="$build/bin/Quorvel"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$exe"
fi

shot="$(dirname "$build")/screenshot.png"
echo "No display: starting the editor on a virtual display."
rm -f "$shot"
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  shown=""
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --pid $pid --name "Quorvel$" >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
  done
  [ -n "$shown" ] || { kill $pid 2>/dev/null; echo "The editor showed no window." >&2; exit 1; }
  sleep 1
  import -window root "$2"
  kill $pid' _ "$exe" "$shot"
echo "The editor ran on a virtual display. Screenshot: $shot"
