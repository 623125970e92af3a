#!/usr/bin/env bash
# Makes this machine run 32-bit x86 Linux programs, which the tests of the 32-bit plug-in host
# start. A kernel built without 32-bit support runs them through qemu-i386, registered here with
# binfmt_misc: flag F opens the interpreter at once, so that programs in containers and chroots
# run too. Registering needs root (or sudo), once per boot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo="sudo"; fi

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(void) { return sizeof(void*) == 4 ? 0 : 1; }\n' >"$probe/probe.c"
gcc -m32 "$probe/probe.c" -o "$probe/probe"
runs() { timeout 60 "$probe/probe" 2>/dev/null; }
runs && exit 0

echo "This kernel runs no 32-bit programs: registering qemu-i386 for them."
"$root/scripts/deps.sh" qemu-user-static
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
  # ELF, class 32, little-endian, an executable or a shared object (PIE), machine 386.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" | $sudo tee "$binfmt/register" >/dev/null
fi
runs || { echo "32-bit programs still do not run here (see $binfmt/qemu-i386)." >&2; exit 1; }
