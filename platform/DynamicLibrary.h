// Dynamic libraries: loading by full path, looking up exports, releasing each load once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A generic function address; cast it to the export's real type before calling.
using TProcAddress = void (*)();

// One load of a dynamic library. Move-only: the load is released exactly once, by the
// destructor, by Release, or never after KeepLoaded.
class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary();
  TDynamicLibrary(TDynamicLibrary&& other) noexcept;
  TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the library at fullPath, which must name a folder (no search along any library
  // path takes place). Resolves all its symbols at once. Empty result when loading fails.
  static TDynamicLibrary Load(const std::filesystem::path& fullPath);

  bool IsLoaded() const { return FHandle != nullptr; }
  explicit operator bool() const { return IsLoaded(); }

  // The export with exactly this name, nullptr when missing or when nothing is loaded.
  TProcAddress Lookup(const char* name) const;
  template <class TFunction>
  TFunction Lookup(const char* name) const {
    return reinterpret_cast<TFunction>(Lookup(name));
  }

  // Releases the load now; afterwards the object is empty.
  void Release();

  // The load is never released: the library stays in the process until it ends. Lookups keep
  // working through this object.
  void KeepLoaded() { FKept = true; }

 private:
  explicit TDynamicLibrary(void* handle) : FHandle(handle) {}
  static void ReleaseHandle(void* handle);

  void* FHandle = nullptr;
  bool FKept = false;
};

// The system loader's message for the last load that failed on this thread, for a plug-in author
// to read (the loader's language and encoding; ASCII in the usual case).
std::string LastLoadError();

// Whether name ends in LibrarySuffix() in any mix of ASCII case.
bool HasLibrarySuffix(const std::filesystem::path& name);

// Names of the regular files in folder (hidden ones included, folders never, no subfolders)
// whose names end in LibrarySuffix() in any mix of case, in the order the system lists them.
// Empty when folder is empty, missing or unreadable.
std::vector<std::filesystem::path> ListLibraryFiles(const std::filesystem::path& folder);
