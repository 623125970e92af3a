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
  stage_times+=$(printf '%6d s  %s' "$(($(date +%s) - started))" "$name")$'\n'
  echo "== stage '$name': $(($(date +%s) - started)) s"
}

stage "packages" "$root/scripts/deps.sh"

# The run has a temporary folder and a home of its own, removed at its end however it ends: what
# the tests make (pages, preview files, the browser engine's data) lands in neither /tmp nor the
# user's home. The toolkit cache for Windows stays where it is, shared between runs.
export QUORVEL_WX_CACHE=${QUORVEL_WX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/wx-mingw}
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-test.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
mkdir -p "$run_dir/tmp" "$run_dir/home"
# Like /tmp: tests that give up root to see permissions as an ordinary user work in it too.
chmod 755 "$run_dir"
chmod 1777 "$run_dir/tmp"
export TMPDIR=$run_dir/tmp HOME=$run_dir/home
unset XDG_CACHE_HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME

cmake -S "$root" -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON -DQUORVEL_BENCH=OFF >/dev/null
stage "Linux build" cmake --build "$builds/test"
stage "Linux tests" xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$builds/test" --timeout 300 --output-on-failure

# For plug-in authors: the installed package builds the template out of tree, the checker passes it.
stage "author package" "$root/scripts/check-author-package.sh" "$builds/test"
# The Debian package as it is released, from a Release build of what it holds: lintian, then its
# editor started from an unpacked copy. scripts/start.sh then starts the same build's editor as a
# user without a display does: on a virtual display, with a screenshot.
stage "Debian package" xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/test-deb.sh" "$builds/release"
stage "start script" "$root/scripts/test-start.sh" "$builds/release"

cmake -S "$root" -B "$builds/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF >/dev/null
stage "ASan build" cmake --build "$builds/asan"
stage "ASan tests" ctest --test-dir "$builds/asan" --timeout 300 --output-on-failure

# The fuzz targets, a bounded time each.
stage "fuzzing" "$root/fuzz/run.sh"

# The Windows builds: the core tests under Wine, the 32-bit plug-ins' exports, then the GUI
# tests and the editor through its real window under Wine (code page 936).
stage "Windows core" "$root/scripts/windows/test-core.sh"
stage "Windows checker" "$root/scripts/windows/test-checker.sh"
stage "Windows GUI" "$root/scripts/windows/test-gui.sh"

echo "Stage times:"
printf '%s' "$stage_times"
echo "All tests passed in $(($(date +%s) - run_started)) s."
