// A program for the end-to-end run under Wine: types its argument into the window that has the
// keyboard, as Unicode key input. xdotool types a character missing from the X keyboard map by
// remapping a spare key for a moment, which Wine can read after the map has changed back; this
// way no key map is involved, so Chinese text arrives whole.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: TypeText <text>\n");
    return 2;
  }
  const std::wstring text = argv[1];
  for (const wchar_t unit : text) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = unit;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    if (SendInput(2, keys, sizeof(INPUT)) != 2) return 1;
    Sleep(10);
  }
  return 0;
}
