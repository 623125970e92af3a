#!/usr/bin/env bash
# Starts the real editor on the display, waits for its window, chooses File > Exit from the
# keyboard as a user would, and checks that the editor ends cleanly.
set -euo pipefail
exe=$1
"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvel$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window titled Quorvel appeared"; exit 1; }
xdotool windowfocus --sync "$win"
# The File menu is open once the program shows one window more than its main window.
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(visible)
menu=""
for _ in $(seq 1 100); do
  xdotool key --clearmodifiers alt+f
  for _ in $(seq 1 10); do
    [ "$(visible)" -gt "$before" ] && { menu=yes; break 2; }
    sleep 0.05
  done
done
[ -n "$menu" ] || { echo "the File menu did not open"; exit 1; }
xdotool key x
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "editor started and ended"
    exit 0
  fi
  sleep 0.1
done
echo "editor did not end after File > Exit"
exit 1
