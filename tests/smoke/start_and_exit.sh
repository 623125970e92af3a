#!/usr/bin/env bash
# Starts the real editor on the display, waits for its window, chooses File > Exit from the
# keyboard as a user would, and checks that the editor ends cleanly.
set -euo pipefail
exe=$1
. "$(dirname "$0")/editor.sh"
"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$smoke_state"' EXIT
wait_for editor_window || { echo "no window titled Quorvel appeared"; exit 1; }
focus_window "$win"
choose_file_exit
wait "$pid"
echo "editor started and ended"
