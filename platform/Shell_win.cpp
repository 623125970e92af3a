// Desktop shell launches on Windows: ShellExecuteW with the default verb, so a target or a
// program path the ANSI code page cannot spell reaches the shell as it is.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring WideOf(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

void Execute(const std::string& file, std::uintptr_t ownerWindow, const std::wstring& parameters = {}) {
  ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), nullptr, WideOf(file).c_str(),
                parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace

void ShellOpen(const std::string& target, std::uintptr_t ownerWindow) { Execute(target, ownerWindow); }

void ShellRunProgram(const std::string& path, std::uintptr_t ownerWindow) { Execute(path, ownerWindow); }

// A file name holds no quotation mark, and one that ends in a backslash names a folder: quoting
// it whole is all the program's command line parser needs to read it back as one argument.
void ShellRunProgramWith(const std::string& path, const std::string& argument, std::uintptr_t ownerWindow) {
  Execute(path, ownerWindow, L"\"" + WideOf(argument) + L"\"");
}

bool CanRunProgram(const std::filesystem::path&) { return true; }
