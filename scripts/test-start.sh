#!/usr/bin/env bash
# scripts/start.sh as a user without a display runs it: it must build the editor, start it on a
# virtual display and leave a screenshot of its window. Usage: scripts/test-start.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shot="$(dirname "$build")/screenshot.png"
rm -f "$shot"
output=$(env -u DISPLAY QUORVEL_BUILD_DIR="$build" timeout 600 "$root/scripts/start.sh")
echo "$output"
[[ $output == *"Screenshot: $shot"* ]] || { echo "start.sh did not say where its screenshot is"; exit 1; }
[ -f "$shot" ] || { echo "start.sh left no screenshot at $shot"; exit 1; }
# A window was drawn: a blank virtual screen has one colour, the editor's window many.
colours=$(identify -format '%k' "$shot")
[ "$colours" -gt 16 ] || { echo "the screenshot has $colours colours: no window on it"; exit 1; }
echo "start.sh started the editor on a virtual display: $shot ($colours colours)"
