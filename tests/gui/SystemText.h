// The system's own words for a failure, as the editor's file reports end in them: the C library's
// text on POSIX, the system's message table (in the user's language) on Windows.
#pragma once

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <wx/msw/wrapwin.h>  // windows.h as the toolkit includes it
#else
#include <cstring>
#endif

// One failure under the code each system gives it.
struct TSystemError {
  int Posix;
  unsigned long Windows;
};

inline std::string SystemText(TSystemError error) {
#ifdef _WIN32
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error.Windows, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text, n);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  const int size = static_cast<int>(wide.size());
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
  return utf8;
#else
  return std::strerror(error.Posix);
#endif
}

// The system's text as the last sentence of a report: the C library's texts end without a stop,
// the Windows message table's end in one ("。" in Chinese, "." in English).
inline std::string SystemSentence(TSystemError error) {
#ifdef _WIN32
  return SystemText(error);
#else
  return SystemText(error) + ".";
#endif
}

#ifdef _WIN32
inline constexpr TSystemError FileMissing{ENOENT, ERROR_FILE_NOT_FOUND};
inline constexpr TSystemError FolderMissing{ENOENT, ERROR_PATH_NOT_FOUND};
inline constexpr TSystemError AccessDenied{EACCES, ERROR_ACCESS_DENIED};
#else
inline constexpr TSystemError FileMissing{ENOENT, 2};
inline constexpr TSystemError FolderMissing{ENOENT, 3};
inline constexpr TSystemError AccessDenied{EACCES, 5};
#endif
