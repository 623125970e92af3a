// Executable path, temporary folder and process number on Windows.
#include "platform/SystemPaths.h"

#include "platform/AnsiPath_win.h"

#include <windows.h>

#include <vector>

char PathDelimiter() { return '\\'; }

std::filesystem::path GetExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return PathOfAnsi(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path GetSystemTempPath() {
  const DWORD needed = GetTempPathA(0, nullptr);
  if (needed == 0) return {};
  std::vector<char> buffer(needed);
  const DWORD n = GetTempPathA(needed, buffer.data());
  if (n == 0 || n >= needed) return {};
  return PathOfAnsi(std::string(buffer.data(), n));
}

long GetProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

const char* LibrarySuffix() { return ".dll"; }
const char* ExecutableSuffix() { return ".exe"; }
