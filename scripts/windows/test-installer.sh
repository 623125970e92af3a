#!/usr/bin/env bash
# The 64-bit Windows installer under Wine (ANSI code page 936). It is built with the release's
# scripts (pack-editor.sh, build-installer.sh and its checks) from the programs of the test build,
# copied without their debug information, so the stage needs no second build of the editor.
#   1. Started without options it shows, in Chinese, the MIT licence; cancelling installs nothing.
#   2. /S /CurrentUser installs silently for this user, over a folder that already holds a large
#      plug-in of the user's own: every file of the stage under %LOCALAPPDATA%\Programs\Quorvel,
#      the user's plug-in untouched and not counted in the entry's size, the Start menu entry, the
#      "Open with" entries and the uninstaller's entry under HKCU, nothing under HKLM or Program
#      Files, and the types' default handler left as it was. (Wine's user holds an administrator's token, as under Windows with
#      UAC turned off, so a plain /S installs for every user: step 5.)
#   3. The page 网站 文件\首页.htm opened with the registered program id, as Explorer's "Open with"
#      does: the installed editor starts with the Chinese path on its command line, holds the page
#      and saves it back in place.
#   4. The silent uninstaller removes every file and registry entry of ours, and leaves the
#      user's plug-in in PlugIns, with its folder, alone.
#   5. /S run with an administrator's token installs for every user (Program Files, HKLM), and
#      its uninstaller removes that install.
# Runs on a display inside the prefix that wine-env.sh sets up.
# Usage: test-installer.sh <test build folder> <screenshot folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/windows/drive-window.sh
. "$(dirname "$0")/drive-window.sh"
start_driving "$1" "$2" installer-test
open_with=$build/tests/bin/quorvel_open_with.exe

# ---- The installer -------------------------------------------------------------------------
# The 32-bit plug-in host comes from the core-only i686 build the core stage makes (no toolkit).
started=$(date +%s)
"$root/scripts/windows/build-core.sh" i686 "$(dirname "$build")/windows-i686" quorvel-plugin-host >/dev/null
"$root/scripts/windows/pack-editor.sh" --strip-debug "$build" \
  "$(dirname "$build")/windows-i686/bin/quorvel-plugin-host-i686.exe" "$work/stage" >/dev/null
installer=$("$root/scripts/windows/build-installer.sh" "$work/stage" "$work/Quorvel-setup-x86_64.exe")
echo "The installer built from the test build in $(($(date +%s) - started)) s"

# A registry value's data ($2 names the value; none for the key's default), read from reg
# export, whose form does not depend on the console's language; fails when the key or the value
# is missing.
reg_value() {
  local name=@
  [ $# -lt 2 ] || name="\"$2\""
  rm -f "$work/value.reg"
  timeout 60 "$wine" reg export "$1" "$(winpath "$work/value.reg")" /y >/dev/null 2>&1 || return 1
  # The key's own values come before the first subkey's name; strings are quoted, with \ and "
  # escaped by a backslash.
  iconv -f UTF-16 -t UTF-8 "$work/value.reg" | tr -d '\r' | awk -v name="$name" '
    /^\[/ { keys++; next }
    keys == 1 && index($0, name "=") == 1 { data = substr($0, length(name) + 2); found = 1 }
    END {
      if (!found) exit 1
      if (data ~ /^".*"$/) {
        quoted = substr(data, 2, length(data) - 2); data = ""
        for (i = 1; i <= length(quoted); i++) {
          c = substr(quoted, i, 1)
          if (c == "\\") c = substr(quoted, ++i, 1)
          data = data c
        }
      }
      print data
    }'
}
has_key() { timeout 60 "$wine" reg query "$1" >/dev/null 2>&1; }
# The Unix path of a Windows one.
unixpath() { timeout 60 "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A Windows environment variable's value (cmd prints it in the console's code page).
win_env() { timeout 60 "$wine" cmd /c echo "%$1%" | iconv -f GB18030 -t UTF-8 | tr -d '\r'; }
temp_dir=$(realpath -m "$(unixpath "$(win_env TEMP)")")
# Every file and folder of the prefix's drive C: and of the temporary folder (outside it in the
# GUI stage), as C:/... and TEMP/..., for telling what a run left behind.
drive_c() {
  { (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 | sed 's|^\.|C:|')
    (cd "$temp_dir" && find . -mindepth 1 | sed 's|^\.|TEMP|'); } | LC_ALL=C sort
}
# The Unix path of a path drive_c printed.
listed_path() { case $1 in C:/*) echo "$WINEPREFIX/drive_c/${1#C:/}" ;; *) echo "$temp_dir/${1#TEMP/}" ;; esac; }
# Waits until the Windows process ends (it runs as the Unix process $1).
wait_ended() {
  for _ in $(seq 1 150); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}
# Opens the page with a program id's open command ($1...: quorvel_open_with's options and the id)
# in the background. The opener stays until the program it started has ended and exits with how
# it ended, so a crash of the editor is seen when opened_ended collects it.
open_page() {
  timeout 300 "$wine" "$open_with" "$@" "$(winpath "$page")" 2>"$work/open-with.log" &
  opener=$!
}
# Waits for the end of the program open_page started, which must have exited with 0. $1 is the
# Unix process of its window (ended when it does not end in time; empty when it showed none), $2
# names it.
opened_ended() {
  local status=0
  if [ -z "$1" ] || ! wait_ended "$opener"; then
    [ -z "$1" ] || fail "$2 did not end after File > Exit"
    kill "$1" "$opener" 2>/dev/null || true
  fi
  wait "$opener" || status=$?
  [ "$status" -eq 0 ] || fail "$2 did not end well (status $status): $(tr -d '\r' <"$work/open-with.log")"
}

classes='HKCU\Software\Classes'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
program_files=$(unixpath "$(win_env ProgramFiles)\Quorvel")
local_programs=$(unixpath "$(win_env LOCALAPPDATA)\Programs\Quorvel")
# What an earlier run in this prefix left: the user's plug-in by design, more when it failed.
[ -n "$program_files" ] && [ -n "$local_programs" ] && rm -rf "$program_files" "$local_programs"
for key in "HKCU\\$uninstall_key" "HKLM\\$uninstall_key" "$classes\\Quorvel.Page" "$classes\\Applications\\Quorvel.exe" \
  'HKLM\Software\Classes\Quorvel.Page' 'HKLM\Software\Classes\Applications\Quorvel.exe'; do
  ! has_key "$key" || timeout 60 "$wine" reg delete "$key" /f >/dev/null 2>&1
done
before_files=$(drive_c)
for type in .htm .html; do
  reg_value "HKLM\\Software\\Classes\\$type" >"$work/default$type.txt" || true
done

# ---- 1. The licence, in Chinese; cancelling installs nothing -------------------------------
"$wine" "$installer" >/dev/null 2>&1 &
setup=$!
# The first program this script starts may wait for Wine to start up.
if window=$(wait_window '^Quorvel 网页编辑器 安装' 90); then
  sleep 1
  title=$(xdotool getwindowname "$window")
  text=$(timeout 120 "$wine" "$probe" "$title" 2>/dev/null | tr -d '\r') || true
  licence=$(timeout 120 "$wine" "$probe" --rich-text "$title" 2>/dev/null | tr -d '\r') || true
  [ "$licence" = "$(cat "$root/LICENSE")" ] || fail "the licence the installer shows is not LICENSE: $licence"
  shot "$window" "$shots/windows-installer-licence.png"
  for want in 'Quorvel 以 MIT 许可证发布' '请点击 [我接受(I)]' '我接受(&I)' '取消(&C)'; do
    [[ $text == *"$want"* ]] || fail "the installer's first page does not show '$want'; it shows: $text"
  done
  # Escape cancels; the question whether to quit is answered with its default, Yes.
  before=$(visible_windows)
  keys "$window" Escape
  if box=$(wait_new_window "$before"); then sleep 0.5; keys "$box" Return; else fail "cancelling asked nothing"; fi
  wait_ended "$setup" || { fail "the installer did not end after it was cancelled"; kill "$setup" 2>/dev/null || true; }
else
  fail "the installer showed no window titled Quorvel 网页编辑器 安装"
  kill "$setup" 2>/dev/null || true
fi
timeout 120 "$wineserver" -w || true
[ "$(drive_c)" = "$before_files" ] || fail "the cancelled installer left: $(LC_ALL=C comm -13 <(echo "$before_files") <(drive_c))"

# ---- 2. A silent install for this user -----------------------------------------------------
# Over a folder that holds a plug-in of the user's own, 8 MB so that a size counting it shows.
own="$local_programs/PlugIns/我的插件.dll"
mkdir -p "$local_programs/PlugIns"
cp "$work/stage/PlugIns/$(ls "$work/stage/PlugIns" | head -n 1)" "$own"
truncate -s 8M "$own"
cp "$own" "$work/own-plugin.dll"
timeout 120 "$wine" "$installer" /S /CurrentUser || fail "the silent per-user install exited with $?"
location=$(reg_value "HKCU\\$uninstall_key" InstallLocation) || {
  fail "no uninstall entry under HKCU: the steps that need the install are left out"
  exit 1
}
instdir=$(unixpath "$location")
[ "$instdir" = "$local_programs" ] || fail "installed for this user into '$location', not %LOCALAPPDATA%\\Programs\\Quorvel"
diff <(cd "$work/stage" && find . -type f | LC_ALL=C sort) \
  <(cd "$instdir" && find . -type f ! -name Uninstall.exe ! -path ./PlugIns/我的插件.dll | LC_ALL=C sort) >&2 ||
  fail "the installed files differ from the stage's (< stage, > installed)"
cmp -s "$own" "$work/own-plugin.dll" || fail "the install changed the user's own plug-in"
# The entry's size is what the installer put there (the staged files, in KB rounded up).
size_kb=$(cd "$work/stage" && find . -type f -printf '%s\n' | awk '{ bytes += $1 } END { printf "%d", (bytes + 1023) / 1024 }')
[ "$(reg_value "HKCU\\$uninstall_key" EstimatedSize)" = "$(printf 'dword:%08x' "$size_kb")" ] ||
  fail "the uninstall entry's size is not the installed files' $size_kb KB: $(reg_value "HKCU\\$uninstall_key" EstimatedSize)"
(cd "$work/stage" && find . -type f) | while IFS= read -r file; do
  cmp -s "$work/stage/$file" "$instdir/$file" || echo "$file"
done | grep . >&2 && fail "installed files differ in content from the stage's"
[ -f "$instdir/Uninstall.exe" ] || fail "no Uninstall.exe was installed"
start_menu=$(unixpath "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
[ -f "$start_menu/Quorvel.lnk" ] || fail "no Start menu entry in $start_menu"
[ "$(reg_value "HKCU\\$uninstall_key" UninstallString)" = "\"$location\\Uninstall.exe\"" ] ||
  fail "the uninstall entry does not name $location\\Uninstall.exe"
# Only what this user may write: nothing for every user.
has_key "HKLM\\$uninstall_key" && fail "the per-user install wrote the machine's uninstall entry"
[ -e "$program_files" ] && fail "the per-user install wrote into Program Files"
# "Open with" for both types, through a program id of ours and the application's entry.
command="\"$location\\Quorvel.exe\" \"%1\""
[ "$(reg_value "$classes\\Quorvel.Page\\shell\\open\\command")" = "$command" ] ||
  fail "Quorvel.Page's open command is not $command"
[ "$(reg_value "$classes\\Applications\\Quorvel.exe\\shell\\open\\command")" = "$command" ] ||
  fail "Applications\\Quorvel.exe's open command is not $command"
for type in .htm .html; do
  reg_value "$classes\\$type\\OpenWithProgids" Quorvel.Page >/dev/null || fail "$type does not list Quorvel.Page under OpenWithProgids"
  reg_value "$classes\\Applications\\Quorvel.exe\\SupportedTypes" "$type" >/dev/null ||
    fail "Applications\\Quorvel.exe does not list $type among its types"
  # The default handler stays: no default of ours for the type, for this user or the machine.
  reg_value "$classes\\$type" >/dev/null && fail "the install set this user's default handler of $type"
  has_key "$classes\\$type\\UserChoice" && fail "the install made a choice of $type's handler for the user"
  cmp -s "$work/default$type.txt" <(reg_value "HKLM\\Software\\Classes\\$type" || true) ||
    fail "the machine's default handler of $type changed"
done

# ---- 3. Open with: the installed editor takes a page with a Chinese path -------------------
site="$work/网站 文件"
mkdir -p "$site"
page="$site/首页.htm"
gb $'<html><head><title>首页</title></head>\r\n<body>\r\n<p>欢迎</p>\r\n</body></html>\r\n' >"$page"
cp "$page" "$work/page-before.htm"
typed='<p>再见</p>'
open_page Quorvel.Page
if window=$(wait_window '^首页\.htm - Quorvel$'); then
  # The window belongs to the installed program, started with the page's whole path.
  pid=$(xdotool getwindowpid "$window" 2>/dev/null) || pid=""
  cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || cmdline=""
  [[ $cmdline == *"$location\\Quorvel.exe"*"$(winpath "$page")"* ]] ||
    fail "the page's window is not the installed editor's with the page named: $cmdline"
  sleep 1.5
  shot "$window" "$shots/windows-installed-editor.png"
  xdotool mousemove --window "$window" 250 200 click 1
  keys "$window" ctrl+End
  type_in "$window" "$typed"
  keys "$window" ctrl+s
  sleep 1
  # The page held is the file's: saved back in place, it is the file with the typed line added.
  { cmp -s "$page" <(cat "$work/page-before.htm"; gb "$typed") ||
    cmp -s "$page" <(cat "$work/page-before.htm"; gb "$typed"; printf '\r\n'); } ||
    fail "the page saved by the installed editor is not the opened page with the typed line: $(iconv -f GB18030 -t UTF-8 "$page")"
  keys "$window" alt+f x
  opened_ended "$pid" "the installed editor"
else
  fail "the installed editor showed no window for 首页.htm"
  opened_ended "" "the installed editor"
fi

# ---- 4. The silent uninstaller --------------------------------------------------------------
timeout 120 "$wine" "$location\\Uninstall.exe" /S || fail "the silent uninstall exited with $?"
# The uninstaller runs on from a copy of itself in the temporary folder: wait until it has ended.
# That copy is deleted at the next restart (MoveFileEx(..., MOVEFILE_DELAY_UNTIL_REBOOT)), which
# wineboot -r is to Wine.
timeout 120 "$wineserver" -w || true
timeout 120 "$wine" wineboot -r >/dev/null 2>&1 || true
timeout 120 "$wineserver" -w || true
left=$(cd "$instdir" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ') || left="nothing, not even the folder"
[ "$left" = "./PlugIns ./PlugIns/我的插件.dll " ] || fail "after the uninstall the folder holds: $left"
# Nothing else is left on drive C: or in the temporary folder besides the user's plug-in, but the
# empty folder (~nsu*.tmp) the uninstaller's copy ran in: NSIS leaves it to the system to clear the
# temporary folder. The editor's own folder for recovery copies (%LOCALAPPDATA%\Quorvel) is the
# user's, made by the editor the test ran, not by the installer: the uninstaller leaves it, and
# the editor, which saved its page, left nothing in it (a file there fails the check).
leftover=$(LC_ALL=C comm -13 <(echo "$before_files") <(drive_c) |
  grep -v "/Programs\$\|/Programs/Quorvel\$\|/Programs/Quorvel/PlugIns\$\|/Programs/Quorvel/PlugIns/我的插件.dll\$" |
  grep -v "^C:/users/[^/]*/AppData/Local/Quorvel\$" |
  while IFS= read -r path; do
    full=$(realpath -m "$(listed_path "$path")")
    [[ $full == "$temp_dir"/~nsu*.tmp && -d $full && -z $(ls -A "$full") ]] || echo "$path"
  done) || true
[ -z "$leftover" ] || fail "the uninstall left behind: $leftover"
for key in "HKCU\\$uninstall_key" "$classes\\Quorvel.Page" "$classes\\Applications\\Quorvel.exe"; do
  has_key "$key" && fail "the uninstall left $key"
done
for type in .htm .html; do
  reg_value "$classes\\$type\\OpenWithProgids" Quorvel.Page >/dev/null && fail "the uninstall left Quorvel.Page among $type's programs"
done

# ---- 5. With an administrator's token: for every user --------------------------------------
timeout 120 "$wine" "$installer" /S || fail "the silent install for every user exited with $?"
location=$(reg_value "HKLM\\$uninstall_key" InstallLocation) || fail "no uninstall entry under HKLM"
[ "$(unixpath "$location")" = "$program_files" ] || fail "installed for every user into '$location', not %ProgramFiles%\\Quorvel"
[ -f "$program_files/Quorvel.exe" ] || fail "no Quorvel.exe in %ProgramFiles%\\Quorvel"
has_key "HKCU\\$uninstall_key" && fail "the install for every user wrote this user's uninstall entry"
# The machine's classes are the ones Wine's shell reads: it opens the page with the editor.
open_page --shell Quorvel.Page
if window=$(wait_window '^首页\.htm - Quorvel$'); then
  pid=$(xdotool getwindowpid "$window" 2>/dev/null) || pid=""
  keys "$window" alt+f x
  opened_ended "$pid" "the editor the shell started"
else
  fail "the shell's open command showed no window for 首页.htm"
  opened_ended "" "the editor the shell started"
fi
[ "$(reg_value 'HKLM\Software\Classes\Quorvel.Page\shell\open\command')" = "\"$location\\Quorvel.exe\" \"%1\"" ] ||
  fail "the install for every user registered no Quorvel.Page for the machine"
timeout 120 "$wine" "$location\\Uninstall.exe" /S || fail "the silent uninstall for every user exited with $?"
timeout 120 "$wineserver" -w || true
[ -e "$program_files" ] && fail "the uninstall left %ProgramFiles%\\Quorvel: $(cd "$program_files" && find . | tr '\n' ' ')"
for key in "HKLM\\$uninstall_key" 'HKLM\Software\Classes\Quorvel.Page'; do
  has_key "$key" && fail "the uninstall for every user left $key"
done

echo "Windows installer under Wine: $(du -k "$installer" | cut -f1) KB, $failed failures"
[ "$failed" -eq 0 ]
