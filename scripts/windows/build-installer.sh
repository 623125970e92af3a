#!/usr/bin/env bash
# Builds the Windows installer from the editor's zip (scripts/windows/build-editor.sh makes it) with
# Debian's makensis, then checks it: it is a Windows program, it holds every file of the zip and
# nothing of the build machine, and its uninstaller removes exactly those files.
# Usage: scripts/windows/build-installer.sh <Quorvel-windows-x86_64.zip|Quorvel-windows-i686.zip> [installer.exe]
# The installer goes beside the zip as Quorvel-setup-<arch>.exe unless named.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(realpath "${1:?Usage: $0 <Quorvel-windows-ARCH.zip> [installer.exe]}")
case $(basename "$zip") in
  *x86_64*) arch=x86_64 ;;
  *i686*) arch=i686 ;;
  *) echo "Cannot tell the architecture from the zip's name '$(basename "$zip")'." >&2; exit 2 ;;
esac
out=$(realpath -m "${2:-$(dirname "$zip")/Quorvel-setup-$arch.exe}")
"$root/scripts/deps.sh" nsis p7zip-full binutils-mingw-w64 >&2
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
mkdir "$stage"
(cd "$stage" && cmake -E tar xf "$zip")
[ -f "$stage/Quorvel.exe" ] && [ -f "$stage/LICENSE.txt" ] || { echo "$zip holds no Quorvel.exe or LICENSE.txt" >&2; exit 1; }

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

start=$(date +%s)
makensis -INPUTCHARSET UTF8 -V2 -DARCH="$arch" -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$root/resources/icons/app.ico" -DOUTFILE="$out" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
  "$root/packaging/windows/installer.nsi" >&2
echo "Windows installer ($arch, $(( $(date +%s) - start )) s to build): $out, $(du -k "$out" | cut -f1) KB" >&2

# ---- Checks ---------------------------------------------------------------------------------
failed=0
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }
# NSIS installers are 32-bit x86 programs for either Windows.
got=$(i686-w64-mingw32-objdump -f "$out" | awk '/file format/ { print $NF }')
[ "$got" = pei-i386 ] || fail "the installer is $got, not pei-i386"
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
