// Executable path, temporary folder, process number and the text of a path on Windows, through
// the wide calls, so a folder whose name the ANSI code page cannot spell is reported as it is.
#include "platform/SystemPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <string>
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

std::filesystem::path GetUserStateFolder() {
  // The variable first, as the system sets it for the user; the shell's answer where it is unset.
  std::wstring local;
  if (const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0); needed > 1) {
    std::vector<wchar_t> buffer(needed);
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer.data(), needed);
    if (n > 0 && n < needed) local.assign(buffer.data(), n);
  }
  if (local.empty()) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer) != S_OK) return {};
    local = buffer;
  }
  const std::filesystem::path folder = std::filesystem::path(local) / L"Quorvel";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) return {};
  return folder;
}

long GetProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

const char* LibrarySuffix() { return ".dll"; }
const char* ExecutableSuffix() { return ".exe"; }

// The system's own conversions: a UTF-16 unit without its pair (a name may hold one) becomes
// U+FFFD, where the standard library's conversion would throw and take the error report with it.
std::string PathToUtf8(const std::filesystem::path& path) { return WideToUtf8(path.native()); }

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return std::filesystem::path(std::move(wide));
}

bool SameFileName(std::string_view utf8, std::string_view otherUtf8) {
  const std::filesystem::path name = PathFromUtf8(utf8), otherName = PathFromUtf8(otherUtf8);
  const std::wstring& wide = name.native();
  const std::wstring& otherWide = otherName.native();
  // The comparison the file system makes of names: by code unit, each one's case mapped.
  return CompareStringOrdinal(wide.data(), static_cast<int>(wide.size()), otherWide.data(),
                              static_cast<int>(otherWide.size()), TRUE) == CSTR_EQUAL;
}
