// Dynamic libraries on Windows: LoadLibraryExW by full path, GetProcAddress, FreeLibrary, and
// FindFirstFileW for the folder scan. Paths and names stay UTF-16 throughout, so a plug-in folder
// or library name the ANSI code page cannot spell loads all the same.
#include <windows.h>

#include "platform/DynamicLibrary.h"
#include "platform/SystemPaths.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsFullPath(const std::wstring& path) {
  return (path.size() > 2 && path[1] == L':' && IsSeparator(path[2])) ||
         (path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

std::wstring WideLibrarySuffix() {
  const std::string suffix = LibrarySuffix();
  return std::wstring(suffix.begin(), suffix.end());  // ASCII
}

}  // namespace

TDynamicLibrary TDynamicLibrary::Load(const std::filesystem::path& fullPath) {
  // A relative name would make the loader search: only absolute paths are loaded.
  if (!IsFullPath(fullPath.native())) {
    SetLastError(ERROR_BAD_PATHNAME);
    return {};
  }
  // The loader wants backslashes: with forward ones it may not treat the name as a path.
  std::filesystem::path path = fullPath;
  path.make_preferred();
  // No "cannot load" dialog box from the system: a failure is reported by the empty result.
  DWORD oldMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();  // kept for LastLoadError
  SetThreadErrorMode(oldMode, nullptr);
  SetLastError(error);
  return TDynamicLibrary(reinterpret_cast<void*>(module));
}

TProcAddress TDynamicLibrary::Lookup(const char* name) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<TProcAddress>(GetProcAddress(static_cast<HMODULE>(FHandle), name));
}

void TDynamicLibrary::ReleaseHandle(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::string LastLoadError() {
  const DWORD code = GetLastError();
  char text[512] = {};
  const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                    MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  std::string message = "LoadLibrary failed with error " + std::to_string(code);
  if (size > 0) message += ": " + std::string(text, size);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) message.pop_back();
  return message;
}

std::vector<std::filesystem::path> ListLibraryFiles(const std::filesystem::path& folder) {
  if (folder.empty()) return {};  // no folder at all, not the current one
  const std::wstring suffix = WideLibrarySuffix();
  std::vector<std::filesystem::path> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder / (L"*" + suffix)).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // The wildcard also matches through short names ("x.dllx"): check the suffix again.
    const std::wstring name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && HasLibrarySuffix(name))
      names.emplace_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}
