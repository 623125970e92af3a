#!/usr/bin/env bash
# Starts the real editor on the display, waits for its window, closes it like a user, and
# checks that it ends cleanly.
set -euo pipefail
exe=$1
"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --pid "$pid" --name '^Quorvel$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window titled Quorvel appeared"; exit 1; }
xdotool windowclose "$win" 2>/dev/null || xdotool key --window "$win" alt+F4
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "editor started and ended"; exit 0; fi
  sleep 0.1
done
echo "editor did not end after its window was closed"
exit 1
