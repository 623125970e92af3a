# Shared steps of the smoke scripts (sourced): waiting with a limit, the editor's window, and
# File > Exit from the keyboard. Expects $pid, the editor's process.

# A state folder of the script's own: no recovery copy the user's editors left is offered at start.
# The script's exit trap removes it.
smoke_state=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-smoke-state.XXXXXX")
export XDG_STATE_HOME=$smoke_state

# Runs a condition until it holds, polling for at most 20 s.
wait_for() {
  for _ in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Sets $win to the editor's visible main window.
editor_window() { win=$(xdotool search --onlyvisible --pid "$pid" --name 'Quorvel$' 2>/dev/null | head -n1) && [ -n "$win" ]; }

# Gives the window the keyboard; xdotool's own wait has no limit, so it gets one.
focus_window() { timeout 10 xdotool windowfocus --sync "$1"; }

# Chooses File > Exit with the keyboard and waits for the editor to end; fails after 20 s.
choose_file_exit() {
  # The File menu is open once the program shows one window more than its main window.
  visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
  local before menu=""
  before=$(visible)
  for _ in $(seq 1 100); do
    xdotool key --clearmodifiers alt+f
    for _ in $(seq 1 10); do
      [ "$(visible)" -gt "$before" ] && { menu=yes; break 2; }
      sleep 0.05
    done
  done
  [ -n "$menu" ] || { echo "the File menu did not open"; return 1; }
  xdotool key x
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for ended || { echo "editor did not end after File > Exit"; return 1; }
}
