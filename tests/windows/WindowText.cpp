// A program for the end-to-end run under Wine: prints, in UTF-8, the text of every visible
// top-level window whose title is the argument, and of every control inside it, one per line, so a
// script can read what a message box says. Exits with 1 when no such window is shown.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8Of(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  const std::wstring text = TextOf(control);
  if (!text.empty() && IsWindowVisible(control)) std::printf("%s\n", Utf8Of(text).c_str());
  return TRUE;
}

struct TSearch {
  std::wstring Title;
  int Found = 0;
};

BOOL CALLBACK PrintWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  if (!IsWindowVisible(window) || TextOf(window) != search->Title) return TRUE;
  ++search->Found;
  std::printf("%s\n", Utf8Of(search->Title).c_str());
  EnumChildWindows(window, PrintControl, 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: WindowText <window title>\n");
    return 2;
  }
  TSearch search{argv[1]};
  EnumWindows(PrintWindow, reinterpret_cast<LPARAM>(&search));
  std::fflush(stdout);
  return search.Found > 0 ? 0 : 1;
}
