#!/usr/bin/env bash
# Runs on a virtual display (see build-editor.sh): starts the Windows editor under Wine, applies
# two sample plug-ins through the "插件" menu (页面背景 and 页脚), opens the menu again with
# 加粗 highlighted, so its hint shows in the status bar, and takes a screenshot of the window.
# Usage: screenshot-editor.sh <wine loader> <Quorvel.exe> <screenshot.png>
# The Wine prefix is the caller's WINEPREFIX (Wine's default one when it names none).
set -euo pipefail
# shellcheck source=scripts/windows/wine-env.sh
. "$(dirname "$0")/wine-env.sh" "${WINEPREFIX:-$HOME/.wine}"
wine=$1 exe=$2 shot=$3

"$wine" "$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true; end_wine' EXIT

window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name 'Quorvel' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "The editor's window did not appear." >&2; exit 1; }
sleep 2

# Without a window manager Wine's window takes no keyboard focus, so the mouse drives the menu.
# Positions are relative to the window, for the menu font set up by build-editor.sh: the menu bar
# is one line, 插件 is its third menu, and each item is 18 pixels high.
plugin_menu() { xdotool mousemove --window "$window" 122 9 click 1; sleep 1; }
plugin_item() { xdotool mousemove --window "$window" 147 $((30 + 18 * $1)); }

plugin_menu
plugin_item 0 && xdotool click 1 # 页面背景
sleep 1.5
plugin_menu
plugin_item 2 && xdotool click 1 # 页脚
sleep 1.5
plugin_menu
plugin_item 1 # 加粗
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
