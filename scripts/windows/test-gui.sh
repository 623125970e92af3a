#!/usr/bin/env bash
# The Windows GUI part of the test run: the GUI tests and the editor for 64-bit Windows, from the
# build the core stage made (build-tests.sh: static wxWidgets from ~/.cache/quorvel/wx-mingw,
# built first when the cache is missing), run under wine64 with the Chinese ANSI code page (936) on
# virtual displays: the GUI test suite in shares, the editor end to end through its real window
# (test-editor.sh), and the 64-bit installer made from that build (test-installer.sh).
# The four run at once, each in a Wine prefix and on a display of its own: they spend their time
# waiting for windows and timers, not on the processor, and nothing of one reaches another's.
# Screenshots of the end-to-end run go to <build>/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BUILD_ROOT:-$root/build}/windows-x86_64
shares=3

# The part's own prefix ($1) and temporary folder ($2: the part's name). The folder has a Chinese
# name and a space, as under a Chinese user name: every path the tests and the editor pass through
# holds characters outside ASCII.
enter_prefix() {
  # shellcheck source=scripts/windows/wine-env.sh
  . "$root/scripts/windows/wine-env.sh" "$1"
  temp="$build/gui-temp-$2/临时 文件"
  rm -rf "$build/gui-temp-$2"
  mkdir -p "$temp"
  wine_temp "$temp"
}

case ${1:-} in
  --gui-share)
    # One share of the GUI tests ($2 of $3), in the prefix $4.
    echo "Windows GUI tests under Wine, ANSI code page 936, share $(($2 + 1)) of $3:"
    enter_prefix "$4" "share$2"
    GTEST_SHARD_INDEX=$2 GTEST_TOTAL_SHARDS=$3 QUORVEL_EXPECT_ACP=936 \
      ctest --test-dir "$build" -R '^gui_tests$' --no-tests=error --timeout 1200 --output-on-failure
    timeout 120 "$wineserver" -w
    echo "(share $(($2 + 1)) of $3: $SECONDS s)"
    exit
    ;;
  --editor)
    echo "The Windows editor end to end under Wine, ANSI code page 936:"
    enter_prefix "$2" editor
    "$root/scripts/windows/test-editor.sh" "$build" "$build/screenshots"
    echo "(the editor end to end: $SECONDS s)"
    exit
    ;;
  --installer)
    echo "The 64-bit Windows installer under Wine, ANSI code page 936:"
    enter_prefix "$2" installer
    "$root/scripts/windows/test-installer.sh" "$build" "$build/screenshots"
    echo "(the installer: $SECONDS s)"
    exit
    ;;
esac

"$root/scripts/deps.sh" wine64 locales fonts-wqy-microhei xvfb xauth xdotool imagemagick nsis p7zip-full \
  g++-mingw-w64-i686
started=$(date +%s)
"$root/scripts/windows/build-tests.sh"

# The build's prefix is made once (wine-env.sh makes it when missing), then copied for each part.
(. "$root/scripts/windows/wine-env.sh" "$build/wineprefix" && timeout 120 "$wineserver" -w)
logs=$build/gui-logs
rm -rf "$logs"
mkdir -p "$logs"
parts=()
for ((i = 0; i < shares; i++)); do parts+=("--gui-share $i $shares"); done
parts+=(--editor --installer)
# Each part runs under timeout, which leads a process group of its own: however this script ends
# (a signal, Ctrl+C, which reaches no other group), the parts still running end with it, TERM
# first, then KILL after 10 s.
pids=()
# shellcheck source=scripts/process-group.sh
. "$root/scripts/process-group.sh"
# shellcheck disable=SC2317  # called by the EXIT trap
end_parts() {
  local pid
  for pid in "${pids[@]}"; do [ -z "$pid" ] || end_group "$pid"; done
}
trap end_parts EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
for i in "${!parts[@]}"; do
  prefix=$build/wineprefix-part$i
  rm -rf "$prefix"
  cp -a "$build/wineprefix" "$prefix"
  # Each on a display of its own: xvfb-run looks for a free one from its own number up, so parts
  # started together never take the same.
  # shellcheck disable=SC2086  # the part's words
  timeout 1800 xvfb-run -a -n $((100 + 10 * i)) -s "-screen 0 1024x768x24" "$0" ${parts[$i]} "$prefix" \
    >"$logs/part$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!parts[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  # What the part left behind in its group ends now: once the group is empty its number may go
  # to another process, whose group the exit must not signal.
  end_group "${pids[$i]}"
  pids[i]=""
  cat "$logs/part$i.log"
  if [ "$status" -ne 0 ]; then
    echo "FAILED: the Windows GUI stage's part '${parts[$i]}' ended with status $status" >&2
    failed=1
  fi
done
rm -rf "$build"/wineprefix-part* "$build"/gui-temp-*
echo "Windows GUI stage: $(($(date +%s) - started)) s"
exit "$failed"
