# shellcheck shell=bash
# Sourced by the scripts that drive Windows programs' real windows under Wine on a virtual display
# (test-editor.sh, test-installer.sh): keys and clicks go in with xdotool, text through
# quorvel_type_text.exe ($typer), since xdotool loses characters outside the X key map.
# A script sources it, then calls start_driving.

# The scripts' common start. $1 is the test build, $2 the screenshot folder, $3 the name of the
# work folder made empty under the build. Sets build, shots, work, the Wine programs and prefix
# (wine-env.sh: the caller's WINEPREFIX, else the build's wineprefix; its Wine programs are ended
# when the script exits), the probe and the typer, and the failure count that fail adds to.
# shellcheck disable=SC2034  # the variables are the calling script's
start_driving() {
  build=$(realpath "$1")
  shots=$(realpath -m "$2")
  work=$build/$3
  # shellcheck source=scripts/windows/wine-env.sh
  . "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" "${WINEPREFIX:-$build/wineprefix}"
  probe=$build/tests/bin/quorvel_window_text.exe
  typer=$build/tests/bin/quorvel_type_text.exe
  rm -rf "$work"
  mkdir -p "$work" "$shots"
  failed=0
}
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }

# The Windows name of a Unix path (drive Z: is the Unix root).
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# Bytes of UTF-8 text in the document code page.
gb() { printf '%s' "$1" | iconv -f UTF-8 -t GB18030; }

# Waits for a visible window whose title matches the pattern ($1), for up to $2 seconds (30 by
# default); prints its id.
wait_window() {
  local id
  for _ in $(seq 1 $((${2:-30} * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window titled '$1' appeared" >&2
  return 1
}
# Gives the window $1 the keyboard (there is no window manager to do it); $2 says what for.
# xdotool's wait for the focus has no limit of its own, so it gets one. A window that has gone
# fails the step, named; one that is there but did not report the focus in time gets the keys.
focus() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null && return 0
  xdotool getwindowname "$1" >/dev/null 2>&1 && return 0
  fail "window $1 is gone: it cannot take $2"
  return 1
}
# Sends keys to the window.
keys() { focus "$1" "the keys ${*:2}"; sleep 0.3; xdotool key --delay 120 "${@:2}"; }
# Types text through a Windows program of ours: xdotool loses characters outside the X key map.
type_in() { focus "$1" "the text $2"; sleep 0.3; timeout 60 "$wine" "$typer" "$2"; }
shot() {
  # shellcheck disable=SC2034  # all set by the eval
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# The visible windows' ids, one a line.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
# Waits for a visible window that is not among the ids in $1; prints its id.
wait_new_window() {
  local id
  for _ in $(seq 1 150); do
    id=$(comm -13 <(echo "$1") <(visible_windows) | tail -n 1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no new window appeared" >&2
  return 1
}
