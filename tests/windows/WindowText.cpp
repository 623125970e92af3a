// A program for the end-to-end run under Wine: prints, in UTF-8, the text of every visible
// top-level window whose title is the argument, and of every control inside it, one per line, so a
// script can read what a message box says. With --handles before the title it prints instead, for
// each such window, its handle and its owner's (0 for none), so a script can tell who owns a box.
// Exits with 1 when no such window is shown.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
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

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

BOOL CALLBACK PrintRichText(HWND control, LPARAM) {
  wchar_t kind[64] = {};
  GetClassNameW(control, kind, 64);
  if (std::wcsncmp(kind, L"RichEdit", 8) != 0) return TRUE;
  SendMessageW(control, EM_SETSEL, 0, -1);
  SendMessageW(control, WM_COPY, 0, 0);
  std::printf("%s\n", Utf8Of(ClipboardText()).c_str());
  return TRUE;
}

enum class TShow { Texts, Handles, RichText };

struct TSearch {
  std::wstring Title;
  TShow Show = TShow::Texts;
  int Found = 0;
};

BOOL CALLBACK PrintWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  if (!IsWindowVisible(window) || TextOf(window) != search->Title) return TRUE;
  ++search->Found;
  if (search->Show == TShow::Handles) {
    std::printf("%llx %llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(GetWindow(window, GW_OWNER))));
    return TRUE;
  }
  if (search->Show == TShow::RichText) {
    EnumChildWindows(window, PrintRichText, 0);
    return TRUE;
  }
  std::printf("%s\n", Utf8Of(search->Title).c_str());
  EnumChildWindows(window, PrintControl, 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  TShow show = TShow::Texts;
  if (argc == 3 && std::wstring(argv[1]) == L"--handles") show = TShow::Handles;
  if (argc == 3 && std::wstring(argv[1]) == L"--rich-text") show = TShow::RichText;
  if (argc != 2 && !(argc == 3 && show != TShow::Texts)) {
    std::fprintf(stderr, "Usage: WindowText [--handles|--rich-text] <window title>\n");
    return 2;
  }
  TSearch search{argv[argc - 1], show};
  EnumWindows(PrintWindow, reinterpret_cast<LPARAM>(&search));
  std::fflush(stdout);
  return search.Found > 0 ? 0 : 1;
}
