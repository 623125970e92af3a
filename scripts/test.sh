#!/usr/bin/env bash
# Builds and runs every test: the core and GUI tests (the GUI ones on a virtual display),
# the smoke test of the real executable, the plug-in checker, the author package and the Debian
# package, the core tests under ASan and UBSan, the fuzz targets,
# and the Windows builds (core tests under Wine, 32-bit plug-in exports, the GUI tests and the
# editor end to end under Wine with the Chinese code page).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${QUORVEL_BUILD_ROOT:-$root/build}

# Each stage's time, printed as it ends and again as a table at the end of the run.
run_started=$(date +%s)
stage_times=""
stage() {
  local name=$1 started
  shift
  started=$(date +%s)
  "$@"
  check_windows_build
  stage_times+=$(printf '%6d s  %s' "$(($(date +%s) - started))" "$name")$'\n'
  echo "== stage '$name': $(($(date +%s) - started)) s"
}

# The Windows build that runs in the background (below), and how the stages wait for it.
windows_build=""
# A background build that has already failed fails the run at the end of the stage that is
# running, not after the last Linux stage.
check_windows_build() {
  [ -z "${windows_build:-}" ] || kill -0 "$windows_build" 2>/dev/null || wait_for_windows_build
}
wait_for_windows_build() {
  [ -n "$windows_build" ] || return 0
  local status=0
  wait "$windows_build" || status=$?
  windows_build=""
  if [ "$status" -ne 0 ]; then
    cat "$windows_log"
    echo "The Windows build failed (exit status $status; 124: it ran past its limit of 3600 s)." >&2
    return 1
  fi
}

stage "packages" "$root/scripts/deps.sh"

# The run has a temporary folder and a home of its own, removed at its end however it ends: what
# the tests make (pages, preview files, the browser engine's data) lands in neither /tmp nor the
# user's home. The toolkit cache for Windows stays where it is, shared between runs.
export QUORVEL_WX_CACHE=${QUORVEL_WX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/wx-mingw}
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-test.XXXXXX")
# The background Windows build below leads a process group of its own (timeout makes one), which
# the keyboard's Ctrl+C does not reach: an interrupted run ends it here.
trap '[ -z "$windows_build" ] || { kill -- "-$windows_build" 2>/dev/null; wait "$windows_build" || true; }; rm -rf "$run_dir"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir -p "$run_dir/tmp" "$run_dir/home"
# Like /tmp: tests that give up root to see permissions as an ordinary user work in it too.
chmod 755 "$run_dir"
chmod 1777 "$run_dir/tmp"
export TMPDIR=$run_dir/tmp HOME=$run_dir/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME
# Mesa's shader cache (the browser engine draws with it on the virtual display) finds the home
# through the password database, not $HOME: it is named the run's cache folder.
export XDG_CACHE_HOME=$HOME/.cache

# The Windows build (its packages, wxWidgets for MinGW from source on a fresh machine, then the
# editor and its tests) is the run's longest piece of work. It runs in the background at the
# lowest priority from here on: the Linux stages keep the processor first, and the build takes
# what their tests leave idle. The packages of the later stages (the fuzzers' clang) come with it;
# a stage that installs while it does waits for the package lock. The Windows stages wait for it.
# timeout gives it a limit and, on an early exit, ends the whole build with it.
windows_log=$run_dir/windows-build.log
# shellcheck disable=SC2016  # expanded by the background shell
nice -n 19 timeout 3600 bash -c 'set -e
  "$0/scripts/deps.sh" g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64 libz-mingw-w64-dev \
    wine64 nsis p7zip-full dpkg-dev clang
  "$0/scripts/deps.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  "$0/scripts/windows/build-tests.sh"' "$root" >"$windows_log" 2>&1 &
windows_build=$!
cmake -S "$root" -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON -DQUORVEL_BENCH=OFF \
  -DQUORVEL_TESTS=ON -DQUORVEL_GUI=ON >/dev/null
stage "Linux build" cmake --build "$builds/test"
stage "Linux tests" xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$builds/test" --timeout 300 --no-tests=error --output-on-failure

# For plug-in authors: the installed package builds the template out of tree, the checker passes it.
stage "author package" "$root/scripts/check-author-package.sh" "$builds/test"
# The Debian package as it is released, from a Release build of what it holds: lintian, then its
# editor started from an unpacked copy. scripts/start.sh then starts the same build's editor as a
# user without a display does: on a virtual display, with a screenshot.
stage "Debian package" xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/test-deb.sh" "$builds/release"
stage "start script" "$root/scripts/test-start.sh" "$builds/release"

cmake -S "$root" -B "$builds/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=ON >/dev/null
stage "ASan build" cmake --build "$builds/asan"
stage "ASan tests" ctest --test-dir "$builds/asan" --timeout 300 --no-tests=error --output-on-failure

# The fuzz targets, a bounded time each.
stage "fuzzing" "$root/fuzz/run.sh"

# The Windows builds: the core tests under Wine, the 32-bit plug-ins' exports, then the GUI
# tests and the editor through its real window under Wine (code page 936).
stage "Windows build, the rest" wait_for_windows_build
stage "Windows core" "$root/scripts/windows/test-core.sh"
stage "Windows checker" "$root/scripts/windows/test-checker.sh"
stage "Windows GUI" "$root/scripts/windows/test-gui.sh"

echo "Stage times:"
printf '%s' "$stage_times"
echo "All tests passed in $(($(date +%s) - run_started)) s."
