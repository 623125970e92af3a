#!/usr/bin/env bash
# Builds the Windows installer from the editor's zip or folder (scripts/windows/pack-editor.sh
# makes either) with Debian's makensis, then checks it: a Windows program of the editor's bitness
# that asks for no administrator rights, holding every file of the zip and nothing of the build
# machine, whose uninstaller removes exactly those files.
# Usage: scripts/windows/build-installer.sh <Quorvel-windows-ARCH.zip or folder> [installer.exe]
# The installer goes beside the zip or folder as Quorvel-setup-<arch>.exe unless named.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
input=$(realpath "${1:?Usage: $0 <Quorvel-windows-ARCH.zip or folder> [installer.exe]}")
"$root/scripts/deps.sh" nsis p7zip-full binutils-mingw-w64 >&2
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$input" ]; then
  stage=$input
else
  stage=$work/stage
  mkdir "$stage"
  (cd "$stage" && cmake -E tar xf "$input")
fi
[ -f "$stage/Quorvel.exe" ] && [ -f "$stage/LICENSE.txt" ] || { echo "$input holds no Quorvel.exe or LICENSE.txt" >&2; exit 1; }
# The file format objdump names for a Windows program, e.g. pei-x86-64 or pei-i386.
pe_format() { LC_ALL=C x86_64-w64-mingw32-objdump -f "$1" 2>/dev/null | awk '/file format/ { print $NF }'; }
case $(pe_format "$stage/Quorvel.exe") in
  pei-x86-64) arch=x86_64 format=pei-x86-64 ;;
  pei-i386) arch=i686 format=pei-i386 ;;
  *) echo "$stage/Quorvel.exe is no Windows program" >&2; exit 1 ;;
esac
out=$(realpath -m "${2:-$(dirname "$input")/Quorvel-setup-$arch.exe}")

# The file lists: what the installer puts where, and what its uninstaller removes, deepest folder
# last. Paths in the installer are Windows paths.
win() { printf '%s' "$1" | tr / '\\'; }
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$work/files.txt"
{
  current=""
  while IFS= read -r file; do
    dir=$(dirname "$file")
    if [ "$dir" != "$current" ]; then
      if [ "$dir" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\$(win "$dir")\""; fi
      current=$dir
    fi
    echo "File \"$stage/$file\""
  done < "$work/files.txt"
} > "$work/files.nsh"
{
  while IFS= read -r file; do echo "Delete \"\$INSTDIR\\$(win "$file")\""; done < "$work/files.txt"
  (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) |
    while IFS= read -r dir; do echo "RMDir \"\$INSTDIR\\$(win "$dir")\""; done
} > "$work/unfiles.nsh"

# What the uninstall entry gives as the install's size: the staged files' bytes, in KB rounded up.
size_kb=$(cd "$stage" && find . -type f -printf '%s\n' | awk '{ bytes += $1 } END { printf "%d", (bytes + 1023) / 1024 }')

start=$(date +%s)
makensis -INPUTCHARSET UTF8 -V2 -DARCH="$arch" -DVERSION="$version" -DSTAGE="$stage" -DSIZE_KB="$size_kb" \
  -DICON="$root/resources/icons/app.ico" -DOUTFILE="$out" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
  "$root/packaging/windows/installer.nsi" >&2
echo "Windows installer ($arch, $(( $(date +%s) - start )) s to build): $out, $(du -k "$out" | cut -f1) KB" >&2

# ---- Checks ---------------------------------------------------------------------------------
failed=0
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }
# The installer has the editor's bitness (makensis' target, amd64 or x86; the uninstaller it writes too),
# and the editor in it is the one staged.
got=$(pe_format "$out")
[ "$got" = "$format" ] || fail "the installer is $got, not $format"
7z e -y -o"$work/packed" "$out" Quorvel.exe >/dev/null 2>&1 || true
got=$(pe_format "$work/packed/Quorvel.exe")
[ "$got" = "$format" ] || fail "the editor in the installer is ${got:-missing}, not $format"
cmp -s "$work/packed/Quorvel.exe" "$stage/Quorvel.exe" || fail "the editor in the installer is not the one staged"
# Its manifest asks for the rights of whoever starts it, so a user installs without an
# administrator's password (the manifest is plain text in the program's resources).
grep -aq 'requestedExecutionLevel level="asInvoker"' "$out" || fail "the installer's manifest asks for more than the user's rights"
# Its contents as 7-Zip reads an NSIS archive: the zip's files under their paths, with the
# uninstaller and NSIS' own plug-ins ($PLUGINSDIR) besides.
7z l -ba -slt "$out" | sed -n 's/^Path = //p' | tr '\\' / | grep -v '^\$PLUGINSDIR/' | grep -vx 'Uninstall.exe\|\$INSTDIR/Uninstall.exe' |
  sed 's|^\$INSTDIR/||' | LC_ALL=C sort > "$work/packed.txt"
diff "$work/files.txt" "$work/packed.txt" >&2 || fail "the installer's files differ from the zip's (< zip, > installer)"
# The uninstaller removes each installed file and no folder that may hold the user's own files.
[ "$(grep -c '^Delete ' "$work/unfiles.nsh")" = "$(wc -l < "$work/files.txt")" ] || fail "the uninstaller lists another number of files"
grep -q 'RMDir /r' "$work/unfiles.nsh" "$root/packaging/windows/installer.nsi" && fail "the uninstaller removes a folder with its contents"
echo "$(wc -l < "$work/files.txt") files in the installer, $failed failures" >&2
[ "$failed" -eq 0 ]
echo "$out"
