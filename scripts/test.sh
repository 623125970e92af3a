#!/usr/bin/env bash
# Builds and runs every test: the core and GUI tests (the GUI ones on a virtual display), the
# plug-in tests again through the 32-bit host,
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
  check_jobs
  stage_times+=$(printf '%6d s  %s' "$(($(date +%s) - started))" "$name")$'\n'
  echo "== stage '$name': $(($(date +%s) - started)) s"
}

# Work that runs in the background beside the stages (below): each job is a bash script run at
# the lowest priority under a limit of 3600 s, in a process group of its own (timeout makes one),
# with its output in a log of the run. The script gets the checkout as $0, then the run's folder,
# the build root and the run's start; its lines "== ..." are repeated at the end of the run. A job
# that has failed fails the run at the end of the stage that is running. A run killed outright
# (SIGKILL, which no trap sees) cannot end its jobs: each job watches the run and ends its own
# group once the run has gone.
declare -A jobs=()
start_job() {
  local name=$1 script=$2
  nice -n 19 timeout 3600 bash -c "(while kill -0 $$ 2>/dev/null; do sleep 5; done; kill -KILL 0) &
    set -e; $script" "$root" "$run_dir" "$builds" "$run_started" >"$run_dir/$name.log" 2>&1 &
  jobs[$name]=$!
}
# A job's group can outlive its leader: end_group ends what is left of it.
# shellcheck source=scripts/process-group.sh
. "$root/scripts/process-group.sh"
wait_job() {
  local name=$1 status=0
  [ -n "${jobs[$name]:-}" ] || return 0
  wait "${jobs[$name]}" || status=$?
  # What the job started and left behind ends with it.
  end_group "${jobs[$name]}"
  unset "jobs[$name]"
  if [ "$status" -ne 0 ]; then
    cat "$run_dir/$name.log"
    echo "The background job '$name' failed (exit status $status; 124: it ran past its limit of 3600 s)." >&2
    return 1
  fi
}
check_jobs() {
  local name
  for name in "${!jobs[@]}"; do
    kill -0 "${jobs[$name]}" 2>/dev/null || wait_job "$name"
  done
}
# Waits until job $1 has made the file $2 (or fails when it ends without making it).
wait_for_mark() {
  until [ -e "$2" ]; do
    if [ -z "${jobs[$1]:-}" ] || ! kill -0 "${jobs[$1]}" 2>/dev/null; then
      wait_job "$1"
      [ -e "$2" ] || { echo "The background job '$1' ended without making $2." >&2; return 1; }
    fi
    sleep 2
  done
}

# The multilib compiler builds the 32-bit plug-in host and plug-ins, which the Linux tests run.
stage "packages" "$root/scripts/deps.sh" gcc-multilib g++-multilib
stage "32-bit programs" "$root/scripts/i386-binfmt.sh"

# The run has a temporary folder and a home of its own, removed at its end however it ends: what
# the tests make (pages, preview files, the browser engine's data) lands in neither /tmp nor the
# user's home. The toolkit cache for Windows stays where it is, shared between runs.
export QUORVEL_WX_CACHE=${QUORVEL_WX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/wx-mingw}
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-test.XXXXXX")
# The background jobs are ended with the run, however it ends (the keyboard's Ctrl+C does not
# reach their process groups). A job that had already failed is told of, though a stage failed
# first: its log goes with the run's folder.
end_run() {
  local name job
  for name in "${!jobs[@]}"; do
    job=${jobs[$name]}
    if kill -0 "$job" 2>/dev/null; then
      kill -- "-$job" 2>/dev/null || true
      wait "$job" || true
      end_group "$job"
    else
      wait_job "$name" || true
    fi
  done
  rm -rf "$run_dir"
}
trap end_run EXIT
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
# editor and its tests) is the run's longest piece of work. It runs in the background from here on:
# the Linux stages keep the processor first, and the build takes what their tests leave idle. The
# packages of the later stages (the fuzzers' clang) come with it; a stage that installs while it
# does waits for the package lock. First the part that needs no wxWidgets is built, which the
# Windows core stages test while wxWidgets is built; the rest of the build waits for them, since it
# goes to the same folder.
# shellcheck disable=SC2016  # expanded by the background shell
start_job windows-build '
  "$0/scripts/deps.sh" g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64 libz-mingw-w64-dev \
    wine64 nsis p7zip-full dpkg-dev clang
  "$0/scripts/deps.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  "$0/scripts/windows/build-tests.sh" --core
  echo "== core built at $(($(date +%s) - $3)) s of the run"
  touch "$1/windows-core-built"
  "$0/scripts/windows/build-wx.sh" x86_64 >/dev/null
  echo "== wxWidgets built at $(($(date +%s) - $3)) s of the run"
  while [ ! -e "$1/windows-core-tested" ]; do sleep 2; done
  "$0/scripts/windows/build-tests.sh"
  echo "== all built at $(($(date +%s) - $3)) s of the run"'
cmake -S "$root" -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON -DQUORVEL_BENCH=OFF \
  -DQUORVEL_TESTS=ON -DQUORVEL_GUI=ON -DQUORVEL_HOST_I686=ON >/dev/null
stage "Linux build" cmake --build "$builds/test"
stage "Linux tests" xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$builds/test" --timeout 300 --no-tests=error --output-on-failure

# For plug-in authors: the installed package builds the template out of tree, the checker passes it.
stage "author package" "$root/scripts/check-author-package.sh" "$builds/test"
# The Debian package as it is released, from a Release build of what it holds: lintian, then its
# editor started from an unpacked copy. scripts/start.sh then starts the same build's editor as a
# user without a display does: on a virtual display, with a screenshot.
stage "Debian package" xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/test-deb.sh" "$builds/release"
stage "start script" "$root/scripts/test-start.sh" "$builds/release"

# The Windows core tests under Wine and the 32-bit plug-ins' exports, on the part of the Windows
# build that needs no wxWidgets, while the background builds the rest.
windows_core() {
  wait_for_mark windows-build "$run_dir/windows-core-built"
  "$root/scripts/windows/test-core.sh"
}
stage "Windows core" windows_core
stage "Windows checker" "$root/scripts/windows/test-checker.sh"
touch "$run_dir/windows-core-tested"

# The core tests under ASan and UBSan, then the fuzz targets (a bounded time each), while the
# background builds the rest of the Windows build.
cmake -S "$root" -B "$builds/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=ON >/dev/null
stage "ASan build" cmake --build "$builds/asan"
stage "ASan tests" ctest --test-dir "$builds/asan" --timeout 300 --no-tests=error --output-on-failure
stage "fuzzing" "$root/fuzz/run.sh"

# The GUI tests and the editor through its real window under Wine (code page 936), alone on the
# processor: their timing is theirs.
stage "Windows build, the rest" wait_job windows-build
stage "Windows GUI" "$root/scripts/windows/test-gui.sh"

grep -h '^== ' "$run_dir/windows-build.log" | sed 's/^== /  background: /' || true
echo "Stage times:"
printf '%s' "$stage_times"
echo "All tests passed in $(($(date +%s) - run_started)) s."
