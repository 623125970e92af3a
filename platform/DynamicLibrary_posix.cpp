// Dynamic libraries on POSIX systems: dlopen, dlsym, dlclose and a readdir scan.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/SystemPaths.h"

TDynamicLibrary TDynamicLibrary::Load(const std::filesystem::path& fullPath) {
  // dlopen searches the library path for a name without '/': refuse such names.
  if (fullPath.native().find('/') == std::string::npos) return {};
  return TDynamicLibrary(dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL));
}

TProcAddress TDynamicLibrary::Lookup(const char* name) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<TProcAddress>(dlsym(FHandle, name));
}

void TDynamicLibrary::ReleaseHandle(void* handle) { dlclose(handle); }

std::string LastLoadError() {
  const char* message = dlerror();
  return message != nullptr ? message : "the path names no folder, so it is not loaded";
}

std::vector<std::filesystem::path> ListLibraryFiles(const std::filesystem::path& folder) {
  if (folder.empty()) return {};  // no folder at all, not the current one
  std::vector<std::filesystem::path> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!HasLibrarySuffix(name)) continue;
    struct stat info {};
    // stat follows links: a link to a library file counts, a link to a folder does not.
    if (stat((folder / name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  closedir(dir);
  return names;
}
