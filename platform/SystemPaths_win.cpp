// Executable path, temporary folder and process number on Windows, through the wide calls, so a
// folder whose name the ANSI code page cannot spell is reported as it is.
#include "platform/SystemPaths.h"

#include <windows.h>

#include <vector>

char PathDelimiter() { return '\\'; }

std::filesystem::path GetExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path GetSystemTempPath() {
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  const DWORD n = GetTempPathW(needed, buffer.data());
  if (n == 0 || n >= needed) return {};
  return std::filesystem::path(std::wstring(buffer.data(), n));
}

long GetProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

const char* LibrarySuffix() { return ".dll"; }
const char* ExecutableSuffix() { return ".exe"; }
