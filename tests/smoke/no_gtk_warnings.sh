#!/usr/bin/env bash
# Starts the real editor as a user has it, on a display of its own with a window manager (the
# first show differs without one), enters the preview tab and comes back, ends it with
# File > Exit, and fails on any warning or critical line of the toolkit (GTK, GDK, GLib, Pango)
# on its stderr. Also checks that the browser engine is loaded only when the preview is entered.
set -euo pipefail
exe=$1
. "$(dirname "$0")/editor.sh"
work=$(mktemp -d)
log=$work/stderr
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work" "$smoke_state"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb gave no display"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

"$exe" 2>"$log" &
pid=$!
pids+=($pid)

engine_loaded() { grep -q -E 'libwebkit2gtk|libjavascriptcoregtk' "/proc/$pid/maps"; }

wait_for editor_window || { echo "no window titled Quorvel appeared"; cat "$log"; exit 1; }
if engine_loaded; then echo "the browser engine is loaded before the preview is entered"; exit 1; fi
focus_window "$win"
xdotool key --clearmodifiers ctrl+Next   # the next tab: the preview
wait_for engine_loaded || { echo "entering the preview did not load the browser engine"; cat "$log"; exit 1; }
xdotool key --clearmodifiers ctrl+Prior  # back to the source
choose_file_exit
wait "$pid" || { echo "editor ended with an error"; cat "$log"; exit 1; }
# The preview's copy of the page goes with the editor.
preview="${TMPDIR:-/tmp}/tmp$pid.htm"
[ ! -e "$preview" ] || { echo "the editor left its preview file $preview"; exit 1; }

if grep -E '(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO|Pango|GdkPixbuf)-(WARNING|CRITICAL)' "$log"; then
  echo "the toolkit warned (above); the whole stderr:"
  cat "$log"
  exit 1
fi
echo "no toolkit warnings; the browser engine came with the preview"
