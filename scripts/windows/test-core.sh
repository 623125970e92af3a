#!/usr/bin/env bash
# The Windows part of the test run. The x86_64 build's core tests run under Wine's 64-bit loader,
# once with a Western ANSI code page (1252) and once with the Chinese one (936). The i686 build
# (which cannot run here: this kernel runs no 32-bit code) is compiled and linked, and each of its
# plug-ins must export exactly the three contract names, undecorated, from stdcall functions.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
builds=${QUORVEL_BUILD_ROOT:-$root/build}

"$root/scripts/deps.sh" g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64 wine64 locales

. "$root/scripts/windows/pe.sh"

# ---- x86_64: the core tests under Wine ----------------------------------------------------
# The build the Windows GUI stage completes (scripts/windows/build-tests.sh); these tests need
# no wxWidgets.
build64=$builds/windows-x86_64
"$root/scripts/windows/build-tests.sh" --core
# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh" "$build64/wineprefix"
# The tests make their files in the temporary folder, which a GUI run before this one may have
# moved into a folder of its own (since removed): this run names a fresh one.
temp=$build64/core-temp
rm -rf "$temp"
mkdir -p "$temp"
wine_temp "$temp"
for run in "C.UTF-8 1252" "zh_CN.UTF-8 936"; do
  set -- $run
  echo "Windows core tests under Wine, locale $1, ANSI code page $2:"
  LC_ALL=$1 LANG=$1 QUORVEL_EXPECT_ACP=$2 ctest --test-dir "$build64" -E '^gui_' --timeout 900 --no-tests=error --output-on-failure
done
timeout 120 "$wineserver" -w

# ---- i686: build, then the exports of every plug-in ----------------------------------------
build32=$builds/windows-i686
# Only what is checked here: the plug-ins (the core tests cannot run).
"$root/scripts/windows/build-core.sh" i686 "$build32" quorvel_sample_plugins quorvel_test_plugins


failed=0
checked=0
for dll in "$build32"/bin/PlugIns/*.dll "$build32"/tests/bin/PlugIns/{Pieces,Echo,Counter,Result256}.dll; do
  got=$(pe_exports "$dll")
  stdcall=$(pe_stdcall_names "$dll")
  if [ "$got" != "$pe_contract_exports" ] || [ "$stdcall" != "$pe_contract_stdcall" ]; then
    echo "FAILED: $(basename "$dll") exports [$got] from [$stdcall]" >&2
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
done
echo "i686 plug-in exports: $((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
