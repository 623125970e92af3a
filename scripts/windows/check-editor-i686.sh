#!/usr/bin/env bash
# Checks the 32-bit Windows editor's zip, which cannot run here (this kernel runs no 32-bit code):
# Quorvel.exe is a 32-bit GUI program, it and every plug-in import only Windows' own DLLs (the MinGW
# runtime is linked in), and every plug-in is a 32-bit DLL exporting exactly the three contract
# names, undecorated, from stdcall functions.
# Usage: scripts/windows/check-editor-i686.sh <Quorvel-windows-i686.zip>
set -euo pipefail
zip=$(realpath "${1:?Usage: $0 <Quorvel-windows-i686.zip>}")
objdump=i686-w64-mingw32-objdump

# DLLs that come with every Windows the editor targets (names as the linker writes them).
system_dlls=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
  ole32.dll oleacc.dll oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll
  version.dll winhttp.dll winmm.dll winspool.drv ws2_32.dll)

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")

failed=0
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }

# The file's format and architecture from objdump -f, e.g. "pei-i386 i386".
format() { "$objdump" -f "$1" 2>/dev/null | awk '/file format/ { f = $NF } /^architecture:/ { sub(",", "", $2); a = $2 } END { print f, a }'; }
# A field of the PE optional header from objdump -p, e.g. "010b (PE32)" for Magic.
# (awk reads to the end: leaving early would break objdump's pipe and fail the pipeline.)
header() { "$objdump" -p "$1" | awk -v key="$2" '$1 == key && !found { $1 = ""; sub(/^ /, ""); found = $0 } END { print found }'; }
# The imported DLLs, lower case, one per line.
imports() { "$objdump" -p "$1" | awk '/DLL Name:/ { print tolower($NF) }' | sort -u; }
. "$(dirname "$0")/pe.sh"
contract=$pe_contract_exports
stdcall=$pe_contract_stdcall
exports() { pe_exports "$1"; }
decorated() { pe_stdcall_names "$1"; }

# Checks that $1 is a 32-bit x86 PE file that imports only Windows system DLLs; fails when it is no
# 32-bit PE file at all, so its callers skip the checks that follow.
check_pe32() {
  local file=$1 name dll got
  name=${file#"$unpacked"/}
  # The i686 objdump reads no other architecture's PE files: a 64-bit file ends the checks here.
  got=$(format "$file") || got="a file the i686 objdump cannot read"
  [ "$got" = "pei-i386 i386" ] || { fail "$name is $got, not pei-i386 i386"; return 1; }
  [ "$(header "$file" Magic)" = "010b (PE32)" ] || fail "$name has PE magic $(header "$file" Magic)"
  for dll in $(imports "$file"); do
    [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "$name imports $dll, which is not a Windows system DLL"
  done
  echo "$name: $(format "$file"), $(header "$file" Magic), imports $(imports "$file" | tr '\n' ' ')"
}

# The two plug-in hosts: the 32-bit one checked like the editor, the 64-bit one by its format.
host32=$unpacked/quorvel-plugin-host-i686.exe
host64=$unpacked/quorvel-plugin-host-x86_64.exe
if [ -f "$host32" ]; then check_pe32 "$host32" || true; else fail "the zip holds no quorvel-plugin-host-i686.exe"; fi
if [ -f "$host64" ]; then
  got=$(x86_64-w64-mingw32-objdump -f "$host64" | awk '/file format/ { print $NF }')
  [ "$got" = pei-x86-64 ] || fail "quorvel-plugin-host-x86_64.exe is $got, not pei-x86-64"
else
  fail "the zip holds no quorvel-plugin-host-x86_64.exe"
fi

exe=$unpacked/Quorvel.exe
[ -f "$exe" ] || { echo "FAILED: the zip holds no Quorvel.exe" >&2; exit 1; }
if check_pe32 "$exe"; then
  subsystem=$(header "$exe" Subsystem)
  [ "$subsystem" = "00000002 (Windows GUI)" ] || fail "Quorvel.exe has subsystem $subsystem, not Windows GUI"
fi

# The checker for plug-in authors, a console program, and the header of the kit beside it.
check_pe32 "$unpacked/quorvel-plugin-check.exe" || true
[ -f "$unpacked/PlugInKit/include/quorvel/plugins/QuorvelPlugIn.h" ] || fail "the zip holds no PlugInKit with the header"

# The editor's licence and those of what it links statically.
for text in LICENSE.txt licences/wxWidgets.txt licences/Scintilla.txt licences/libpng.txt licences/zlib.txt \
  licences/MinGW-w64.txt licences/uchardet.txt; do
  [ -s "$unpacked/$text" ] || fail "the zip holds no $text"
done

plugins=("$unpacked"/PlugIns/*.dll)
[ -f "${plugins[0]}" ] || { echo "FAILED: the zip holds no PlugIns/*.dll" >&2; exit 1; }
for dll in "${plugins[@]}"; do
  check_pe32 "$dll" || continue
  got=$(exports "$dll")
  [ "$got" = "$contract" ] || fail "PlugIns/$(basename "$dll") exports [$got], not [$contract]"
  got=$(decorated "$dll")
  [ "$got" = "$stdcall" ] || fail "PlugIns/$(basename "$dll") has the functions [$got], not [$stdcall]"
done

echo "32-bit editor: Quorvel.exe and ${#plugins[@]} plug-ins checked, $failed failures"
[ "$failed" -eq 0 ]
