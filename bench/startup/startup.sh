#!/usr/bin/env bash
# Start-up, memory and responsiveness of the Release editor beside SciTE, on one virtual display
# with a window manager (Xvfb + openbox). Not part of the test run.
#
#   bench/startup/startup.sh [RUNS] [MEGABYTES] [OPENS]
#
# - start-up: both programs started RUNS times (7), interleaved; the time from exec until the
#   first window of the process is mapped and viewable, polled every 2 ms (xwait.c);
# - the same for the editor with three plug-in libraries that hang at load, beside an empty
#   plug-in folder, RUNS times interleaved;
# - resident memory of both, idle after start-up and after opening a MEGABYTES (20) GB18030 page
#   through each program's own Open dialog, OPENS (3) times each, interleaved;
# - after the Open: the longest stretch during which the window answered no event (pings
#   _NET_WM_PING back to back), and the wall and CPU time until the program is idle again.
# SciTE runs with word wrap on, the Chinese code page and colouring kept on past its default
# limit of 10 MB, so both do the same work: decode, wrap and colour the page.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
megabytes=${2:-20}
opens=${3:-3}
build=${QUORVEL_BUILD_ROOT:-$root/build}/bench-release

"$root/scripts/deps.sh" openbox scite libx11-dev libxtst-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target Quorvel quorvel_sample_plugins quorvel-plugin-host >/dev/null
cc -O2 -std=c99 -o "$build/xwait" "$root/bench/startup/xwait.c" -lX11 -lXtst
xwait=$build/xwait
quorvel=$build/bin/Quorvel

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own with openbox managing it; both programs see the same fresh home.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/display")
export HOME=$work/home
mkdir -p "$HOME"
openbox >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done

scite=(scite -wrap=1 -code.page=936 -character.set=134 -file.size.no.styles=1000000000)

# Starts a program; sets started_pid, started_ms, started_window and started_cpu (its CPU time
# until the window was mapped, in ms, to the kernel's 10 ms tick).
start() {
  local line
  line=$("$xwait" launch "$@" 2>/dev/null)
  read -r started_pid started_ms started_window started_cpu <<<"$line"
  pids+=("$started_pid")
}
stop() {
  kill "$1" 2>/dev/null || true
  while kill -0 "$1" 2>/dev/null; do sleep 0.01; done
}
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
stats() { sort -n | awk '{v[NR] = $1} END {printf "min %4.0f  median %4.0f  max %4.0f", v[1], v[int((NR + 1) / 2)], v[NR]}'; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# One run of each first, not counted: the file caches warm up alike.
start "$quorvel"; stop "$started_pid"
start "${scite[@]}"; stop "$started_pid"
for _ in $(seq 1 "$runs"); do
  start "$quorvel"; echo "$started_ms" >>"$work/quorvel.ms"; echo "$started_cpu" >>"$work/quorvel.cpu"
  stop "$started_pid"
  start "${scite[@]}"; echo "$started_ms" >>"$work/scite.ms"; echo "$started_cpu" >>"$work/scite.cpu"
  stop "$started_pid"
done
q=$(median <"$work/quorvel.ms")
s=$(median <"$work/scite.ms")
echo "start-up to a mapped window, $runs interleaved runs (ms):"
echo "  Quorvel  $(stats <"$work/quorvel.ms")"
echo "  SciTE    $(stats <"$work/scite.ms")"
awk -v q="$q" -v s="$s" 'BEGIN {printf "  ratio of the medians %.2f\n", q / s}'
echo "CPU time until the window was mapped (ms):"
echo "  Quorvel  $(stats <"$work/quorvel.cpu")"
echo "  SciTE    $(stats <"$work/scite.cpu")"

# The editor's start-up with a plug-in folder that holds three libraries which hang at load, beside
# its start-up with an empty one: the window must not wait for the scan. Each editor is a copy with
# its host and its own PlugIns folder beside it, as an installed one has them.
cc -O2 -shared -fPIC -fvisibility=hidden -DHANG_AT_LOAD -DPLUGIN_NAME='"Hang"' -I"$root" \
  -o "$work/hang.so" "$root/tests/plugins/Hostile.c"
for kind in empty hanging; do
  mkdir -p "$work/$kind/PlugIns"
  cp "$quorvel" "$build/bin/quorvel-plugin-host" "$work/$kind/"
done
for i in 1 2 3; do cp "$work/hang.so" "$work/hanging/PlugIns/Hang$i.so"; done
export QUORVEL_TEST_HANG_AT_LOAD=1
start "$work/empty/Quorvel"; stop "$started_pid"
start "$work/hanging/Quorvel"; stop "$started_pid"
for _ in $(seq 1 "$runs"); do
  for kind in empty hanging; do
    start "$work/$kind/Quorvel"; echo "$started_ms" >>"$work/$kind.ms"
    stop "$started_pid"
  done
done
unset QUORVEL_TEST_HANG_AT_LOAD
echo "start-up to a mapped window with three libraries that hang at load, $runs interleaved runs (ms):"
echo "  no plug-ins         $(stats <"$work/empty.ms")"
echo "  three hanging ones  $(stats <"$work/hanging.ms")"
awk -v h="$(median <"$work/hanging.ms")" -v e="$(median <"$work/empty.ms")" \
  'BEGIN {printf "  ratio of the medians %.2f\n", h / e}'

# The large page: ASCII markup and GB18030 Chinese text, CR LF line ends.
page=$work/page.htm
line=$'<p class="x">\xD6\xD0\xCE\xC4\xCD\xF8\xD2\xB3 Quorvel page text 0123456789</p>\r'
{
  printf '<html>\r\n<head>\r\n</head>\r\n<body>\r\n'
  { yes "$line" || true; } | head -c $((megabytes << 20))  # yes ends on the closed pipe
  printf '</body>\r\n</html>\r\n'
} >"$page"

# Starts a program, opens the page through its Open dialog (keys: the rest of the arguments)
# and prints: idle RSS, RSS after the open, and the watcher's line.
open_page() {
  local name=$1
  shift
  local keys=()
  while [ "$1" != "--" ]; do keys+=("$1"); shift; done
  shift
  start "$@"
  local pid=$started_pid window=$started_window
  "$xwait" idle "$pid"
  local idle
  idle=$(rss_mb "$pid")
  xdotool windowfocus "$window" key --clearmodifiers "${keys[@]}"
  local dialog
  dialog=$("$xwait" window "$pid" "" 10 "$window")
  xdotool windowfocus "$dialog" type --delay 2 "$page"
  local watched
  watched=$("$xwait" watch "$pid" "$window" "$dialog")
  printf '  %-8s %6s MB idle, %6s MB with the page; %s\n' "$name" "$idle" "$(rss_mb "$pid")" "$watched"
  stop "$pid"
}

echo "resident memory and the $megabytes MB page opened through the Open dialog, $opens times each:"
for _ in $(seq 1 "$opens"); do
  open_page Quorvel alt+f o -- "$quorvel" | tee -a "$work/opens"
  open_page SciTE ctrl+o -- "${scite[@]}" | tee -a "$work/opens"
done
for name in Quorvel SciTE; do
  printf '  %-8s median CPU until idle %s ms, median longest stall %s ms\n' "$name" \
    "$(grep "^  $name " "$work/opens" | sed 's/.*CPU \([0-9]*\) ms$/\1/' | median)" \
    "$(grep "^  $name " "$work/opens" | sed 's/.*longest stall \([0-9.]*\) ms.*/\1/' | median)"
done
