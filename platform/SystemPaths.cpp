// The platform-neutral part of the system paths: the folder of a file.
#include "platform/SystemPaths.h"

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}
