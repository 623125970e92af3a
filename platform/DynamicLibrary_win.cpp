// Dynamic libraries on Windows: LoadLibraryExA by full path, GetProcAddress, FreeLibrary, and
// FindFirstFileA for the folder scan.
#include <windows.h>

#include "platform/AnsiPath_win.h"
#include "platform/DynamicLibrary.h"
#include "platform/SystemPaths.h"

namespace {

bool IsFullPath(const std::string& path) {
  return (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         (path.size() > 1 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'));
}

}  // namespace

TDynamicLibrary TDynamicLibrary::Load(const std::filesystem::path& path) {
  const std::string fullPath = AnsiOf(path);
  // A relative name would make the loader search: only absolute paths are loaded.
  if (!IsFullPath(fullPath)) return {};
  // No "cannot load" dialog box from the system: a failure is reported by the empty result.
  DWORD oldMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(oldMode, nullptr);
  return TDynamicLibrary(reinterpret_cast<void*>(module));
}

TProcAddress TDynamicLibrary::Lookup(const char* name) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<TProcAddress>(GetProcAddress(static_cast<HMODULE>(FHandle), name));
}

void TDynamicLibrary::ReleaseHandle(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::vector<std::filesystem::path> ListLibraryFiles(const std::filesystem::path& folderPath) {
  if (folderPath.empty()) return {};  // no folder at all, not the current one
  // Appending an empty name ends the folder in exactly one separator.
  const std::string folder = AnsiOf(folderPath / "");
  std::vector<std::filesystem::path> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*" + LibrarySuffix()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // The wildcard also matches through short names ("x.dllx"): check the suffix again.
    const std::string name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        HasLibrarySuffix(PathOfAnsi(name)))
      names.push_back(PathOfAnsi(name));
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}
