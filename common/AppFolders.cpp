// The program's folders and its title.
#include "common/AppFolders.h"

#include "common/MessageText.h"
#include "platform/SystemPaths.h"

std::filesystem::path AppDirOf(const std::filesystem::path& exePath) {
  const std::filesystem::path folder = exePath.parent_path();
  // Appending an empty name ends the folder in exactly one delimiter ("/" stays "/").
  return folder.empty() ? folder : folder / "";
}

std::filesystem::path GetAppDir() { return AppDirOf(GetExecutablePath()); }

std::filesystem::path GetTempDir() {
  const std::filesystem::path system = GetSystemTempPath();
  return TrimOf(std::basic_string_view<std::filesystem::path::value_type>(system.native()));
}

std::string ApplicationTitleOf(const std::filesystem::path& exePath) { return PathToUtf8(exePath.stem()); }
