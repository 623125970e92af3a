#!/usr/bin/env bash
# The Windows editor under Wine (ANSI code page 936), driven through its real window as a user
# would: keys and clicks go in with xdotool on the virtual display, the real file dialogs get the
# path typed in. Runs on a display inside the prefix that wine-env.sh sets up.
#   1. Ctrl+N, type, Ctrl+S as 首页.htm in the folder "网站 文件"; close; start again, Ctrl+O it,
#      type, find the first line with Ctrl+F and type over it, Ctrl+S: the file holds GB18030/936
#      bytes with CR LF, the reopened text is the saved one; the title names the page and marks it
#      while it is modified.
#   2. The preview tab writes the preview file into a Chinese-named temporary folder. (The web view
#      stays blank: Wine has no browser engine here.)
#   3. Saving into a folder that has gone and over a read-only file shows the system's reason in
#      readable Chinese in the error box. A page saved by Notepad as "Unicode" (UTF-16 LE with its
#      mark) is saved back byte for byte, and typed text goes in as UTF-16.
#   4. A copy of the editor in a Chinese-named folder loads the plug-in 页脚.dll beside it and applies it.
#   5. A plug-in's MessageBoxA(owner, ...) is owned by the editor's main window; no "still running"
#      box comes while it is up, and once it is closed the step completes.
# Usage: test-editor.sh <build folder> <screenshot folder>
set -euo pipefail
# shellcheck source=scripts/windows/drive-window.sh
. "$(dirname "$0")/drive-window.sh"
start_driving "$1" "$2" editor-test

editor=""
start_editor() {
  "$wine" "$1" >/dev/null 2>&1 &
  editor=$!
  window=$(wait_window 'Quorvel$')
  sleep 1.5
}
# File > Exit; the process must end.
exit_editor() {
  keys "$window" alt+f x
  for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || { wait "$editor" || fail "the editor exited with status $?"; return 0; }; sleep 0.2; done
  fail "the editor did not end after File > Exit"
  kill "$editor" 2>/dev/null || true
}
# Presses keys ($2...) in the editor that bring up a file dialog, types the Windows path $1 into
# it and confirms it. Wine's file dialog has an empty title here (the editor gives none and there
# is no window manager to show the system's), so it is found as the window the keys brought up.
answer_dialog() {
  local path=$1 before dialog
  shift
  before=$(visible_windows)
  keys "$window" "$@"
  dialog=$(wait_new_window "$before") || { fail "no file dialog came up"; return; }
  sleep 0.5
  keys "$dialog" ctrl+a
  type_in "$dialog" "$path"
  keys "$dialog" Return
  for _ in $(seq 1 100); do
    visible_windows | grep -qx "$dialog" || return 0
    sleep 0.2
  done
  fail "the file dialog did not close"
}
# Presses keys ($2...) in the editor that bring up an error box, prints the box's texts and
# closes it; $1: a screenshot of the box to take first (none when empty).
error_box_text() {
  local shot_file=$1 before box text
  shift
  before=$(visible_windows)
  keys "$window" "$@"
  box=$(wait_new_window "$before") || { echo "(no error box)"; return; }
  sleep 0.5
  # The probe prints every window titled Quorvel: the box, and the editor.
  text=$(timeout 120 "$wine" "$probe" Quorvel 2>/dev/null | tr -d '\r')
  [ -z "$shot_file" ] || shot "$box" "$shot_file"
  keys "$box" Return
  for _ in $(seq 1 50); do
    visible_windows | grep -qx "$box" || break
    sleep 0.2
  done
  echo "$text"
}
# Closes any box whose title ends in Quorvel besides the editor.
close_stray_box() {
  local box
  box=$(xdotool search --onlyvisible --name 'Quorvel$' 2>/dev/null | grep -vx "$window" | tail -n 1) || return 0
  [ -z "$box" ] || keys "$box" Return
}

# The temporary folder has a Chinese name, as under a Chinese user name.
temp="$work/临时 文件"
mkdir -p "$temp"
wine_temp "$temp"

# ---- 1. Save as 首页.htm, close, open it again ----------------------------------------------
site="$work/网站 文件"
mkdir -p "$site"
page="$site/首页.htm"
typed='<p>你好，网站</p>'
# The window's title as the X server has it: the page's name, a mark while it is modified.
title_is() {
  local got
  for _ in $(seq 1 25); do
    got=$(xdotool getwindowname "$window" 2>/dev/null) && [ "$got" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the title is '$got', not '$1'"
}
start_editor "$build/bin/Quorvel.exe"
keys "$window" ctrl+n
title_is "无标题 - Quorvel"
xdotool mousemove --window "$window" 250 200 click 1
keys "$window" ctrl+End
type_in "$window" "$typed"
title_is "无标题* - Quorvel"
# Ctrl+S on a page without a file asks for its name.
answer_dialog "$(winpath "$page")" ctrl+s
sleep 1
title_is "首页.htm - Quorvel"
if [ ! -f "$page" ]; then
  fail "Save as did not create $page; the folder holds: $(ls "$site")"
else
  saved=$(od -An -tx1 -v "$page" | tr -d ' \n')
  # The typed line in the code page at the end, after a CR LF.
  [[ $saved =~ 0d0a$(gb "$typed" | od -An -tx1 -v | tr -d ' \n')(0d0a)?$ ]] ||
    fail "the saved page does not end in the typed line in GB18030"
  # Every line break is CR LF: as many CR as LF, and each CR followed by an LF.
  lf=$(tr -cd '\n' <"$page" | wc -c)
  if [ "$lf" != "$(tr -cd '\r' <"$page" | wc -c)" ] || [ "$lf" != "$(grep -c $'\r$' "$page")" ]; then
    fail "a line break of the saved page is not CR LF"
  fi
  cp "$page" "$work/first-save.htm"
fi
exit_editor

start_editor "$build/bin/Quorvel.exe"
answer_dialog "$(winpath "$page")" ctrl+o
sleep 1
title_is "首页.htm - Quorvel"
shot "$window" "$shots/windows-reopened.png"
more='<p>再见</p>'
xdotool mousemove --window "$window" 250 200 click 1
keys "$window" ctrl+End Return
type_in "$window" "$more"
# Find (Ctrl+F) from the top selects the first line typed; typing replaces the selection.
keys "$window" ctrl+Home
before=$(visible_windows)
keys "$window" ctrl+f
if find_box=$(wait_new_window "$before"); then
  sleep 0.5
  type_in "$find_box" "你好，网站"
  keys "$find_box" Return Escape
  sleep 0.5
  type_in "$window" "您好"
else
  fail "Ctrl+F brought up no Find box"
fi
keys "$window" ctrl+s  # a named document is saved without a dialog
sleep 1
title_is "首页.htm - Quorvel"
{ cat "$work/first-save.htm"; printf '\r\n'; gb "$more"; } | iconv -f GB18030 -t UTF-8 |
  sed 's/你好，网站/您好/' | iconv -f UTF-8 -t GB18030 >"$work/expected.htm"
# The reopened text is the first save's to the byte: the page is that, a CR LF and the new line.
same_page() { cmp -s "$page" "$1" || cmp -s "$page" <(cat "$1"; printf '\r\n'); }
same_page "$work/expected.htm" ||
  fail "after Open, Find and Save the page is not the first save with the found text replaced, plus the new line: $(cmp "$page" "$work/expected.htm" 2>&1)"
cp "$page" "$work/second-save.htm"

# ---- 2. The preview file -------------------------------------------------------------------
# Ctrl+Tab in the editor turns the page control to the next tab, 预览.
xdotool mousemove --window "$window" 250 200 click 1
keys "$window" ctrl+Tab
sleep 2
preview=$(find "$temp" -maxdepth 1 -name 'tmp*.htm' | head -n 1)
if [ -z "$preview" ]; then
  fail "entering the preview wrote no tmp*.htm into $temp"
else
  # The preview's copy holds the page with a base element naming the page's folder, and nothing
  # else: the folder's address in the system's form (file:///Z:/...).
  grep -qF "file:///Z:" "$preview" || fail "the preview file $preview names no folder of the page in its base element"
  LC_ALL=C sed 's|<base href="[^"]*">||' "$preview" | cmp -s - "$page" ||
    fail "the preview file $preview holds more than the saved page and its base element"
fi
# Back to the source tab, past any box the web view raised.
close_stray_box
keys "$window" ctrl+shift+Tab

# ---- 3. Error boxes with the system's reason -----------------------------------------------
mv "$site" "$site.moved"
text=$(error_box_text "$shots/windows-error.png" alt+f s)
mv "$site.moved" "$site"
[[ $text == *"Cannot create file \"$(winpath "$page")\". 找不到路径。"* ]] ||
  fail "the error box for a missing folder says: $text"
echo "Error box, missing folder: $text"

chmod a-w "$page"
text=$(error_box_text "" alt+f s)
chmod u+w "$page"
[[ $text == *"Cannot create file \"$(winpath "$page")\". 访问被拒绝。"* ]] ||
  fail "the error box for a read-only file says: $text"
cmp -s "$page" "$work/second-save.htm" || fail "the read-only page was changed"
echo "Error box, read-only file: $text"
exit_editor

# ---- 3b. A page Windows Notepad saved as "Unicode" (UTF-16 LE, byte-order mark, CR LF) --------
# Open then Save gives back the same bytes; typed text is saved in UTF-16 too.
notepad="$site/记事本.htm"
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
{ printf '\xff\xfe'; utf16 $'<html>\r\n<body>\r\n<p>你好</p>\r\n</body>\r\n</html>\r\n'; } >"$notepad"
cp "$notepad" "$work/notepad-original.htm"
start_editor "$build/bin/Quorvel.exe"
answer_dialog "$(winpath "$notepad")" ctrl+o
sleep 1
title_is "记事本.htm - Quorvel"
keys "$window" ctrl+s
sleep 1
cmp -s "$notepad" "$work/notepad-original.htm" ||
  fail "Open then Save changed the UTF-16 page: $(cmp "$notepad" "$work/notepad-original.htm" 2>&1)"
xdotool mousemove --window "$window" 250 200 click 1
keys "$window" ctrl+End
type_in "$window" "再见"
keys "$window" ctrl+s
sleep 1
cmp -s "$notepad" <(cat "$work/notepad-original.htm"; utf16 "再见") ||
  fail "the UTF-16 page with typed text is not the original and the text in UTF-16 LE: $(od -An -tx1 "$notepad" | tail -n 2)"
exit_editor

# ---- 4. Plug-ins beside an executable in a Chinese-named folder ------------------------------
app="$work/编辑器 程序"
mkdir -p "$app/PlugIns"
# The editor runs its plug-ins through the host program beside it.
cp "$build/bin/Quorvel.exe" "$build/bin/quorvel-plugin-host-x86_64.exe" "$app/"
cp "$build/bin/PlugIns/Footer.dll" "$app/PlugIns/页脚.dll"
start_editor "$app/Quorvel.exe"
keys "$window" alt+f Right Right Return  # the plug-in menu's first (and only) item
sleep 1
answer_dialog "$(winpath "$app/页脚.htm")" alt+f s
sleep 1
grep -qF "$(gb '本页由 Quorvel 制作')" "$app/页脚.htm" 2>/dev/null ||
  fail "the page saved after choosing 页脚 holds no footer: the plug-in beside $app/Quorvel.exe was not loaded"
exit_editor

# ---- 5. A plug-in's message box, owned by the editor ----------------------------------------
owned="$work/所有者 测试"
mkdir -p "$owned/PlugIns"
cp "$build/bin/Quorvel.exe" "$build/bin/quorvel-plugin-host-x86_64.exe" "$owned/"
cp "$build/tests/bin/PlugIns/OwnerBox.dll" "$owned/PlugIns/"
start_editor "$owned/Quorvel.exe"
main=$(timeout 120 "$wine" "$probe" --handles "无标题 - Quorvel" | tr -d '\r' | cut -d' ' -f1) || true
before=$(visible_windows)
keys "$window" alt+f Right Right Return
if box=$(wait_new_window "$before"); then
  sleep 3  # past the 2 s after which a call showing nothing of its own gets the "still running" box
  owner=$(timeout 120 "$wine" "$probe" --handles OwnerBox | tr -d '\r' | cut -d' ' -f2) || true
  if [ -z "$owner" ] || [ "$owner" != "$main" ]; then
    fail "the plug-in's box is owned by ${owner:-nothing}, not the main window $main"
  fi
  tops=$(timeout 120 "$wine" "$probe" --handles "无标题 - Quorvel" | wc -l)
  [ "$tops" -eq 1 ] || fail "a box titled Quorvel came up while the plug-in's own box was showing"
  keys "$box" Return
  # The call ends once the box is closed (under Wine MessageBoxA returns some 2 s after that, and
  # the "still running" box may show meanwhile): wait until the editor stands alone for 3 s.
  alone=0
  for _ in $(seq 1 60); do
    if [ "$(timeout 120 "$wine" "$probe" --handles "无标题 - Quorvel" | wc -l)" -eq 1 ]; then alone=$((alone + 1)); else alone=0; fi
    [ "$alone" -ge 6 ] && break
    sleep 0.5
  done
  answer_dialog "$(winpath "$owned/owned.htm")" alt+f s
  sleep 1
  grep -qF "owner box" "$owned/owned.htm" 2>/dev/null || fail "the step did not complete after the plug-in's box was closed"
else
  fail "the plug-in's message box did not come up"
fi
exit_editor

timeout 120 "$wineserver" -w || true
echo "Windows editor end to end: $failed failures"
[ "$failed" -eq 0 ]
