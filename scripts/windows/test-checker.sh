#!/usr/bin/env bash
# quorvel-plugin-check.exe under Wine: the sample DLLs keep the contract, and faulty ones (a write
# past a buffer, a missing export, a crash, a hang, an exit) give their finding and exit status 1,
# each call in a process of its own. Usage: scripts/windows/test-checker.sh [x86_64 build dir]
# (the build scripts/windows/test-core.sh makes).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-${QUORVEL_BUILD_ROOT:-$root/build}/windows-x86_64}")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
winpath() { echo "Z:${1//\//\\}"; }
checker=$build/bin/quorvel-plugin-check.exe

failed=0
# check <expected status> <expected text, empty for none> <library> [options...]
check() {
  local status=$1 expected=$2 library=$3 output got
  shift 3
  set +e
  output=$(timeout 120 "$wine" "$checker" "$@" "$(winpath "$library")" 2>/dev/null | tr -d '\r')
  got=$?
  set -e
  if [ "$got" -ne "$status" ] || { [ -n "$expected" ] && [[ "$output" != *"$expected"* ]]; }; then
    echo "FAILED: $(basename "$library"): status $got (expected $status), output:" >&2
    echo "$output" >&2
    failed=$((failed + 1))
  fi
}

for dll in "$build"/bin/PlugIns/*.dll; do check 0 "keeps the plug-in contract" "$dll"; done
check 1 "with every selection: wrote past the end of BodyTail" "$build/tests/bin/PlugIns/OverrunHtml.dll"
check 1 "does not export GetPlugInHTML;" "$build/tests/bin/PlugIns/NoHtml.dll"
check 1 "with selection Chinese: crashed with exception 0xC0000005 (access violation)" \
  "$build/tests/checker/PlugIns/CrashOnChinese.dll"
check 1 "with selection none, blanks only: crashed with exception 0xC0000005 (access violation)" \
  "$build/tests/checker/PlugIns/CrashOnNoSelection.dll"
check 1 "with every selection: ended the process (exit status 3)" "$build/tests/checker/PlugIns/ExitInCall.dll"
check 1 "with every selection: did not return in time" "$build/tests/checker/PlugIns/Hang.dll" --timeout 0.5
timeout 120 "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w
[ "$failed" -eq 0 ] || exit 1
echo "Windows checker under Wine: samples and faulty plug-ins reported as expected"
