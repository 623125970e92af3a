// A fresh, empty folder of one test's own under the system's temporary folder, which goes with
// everything in it when the test ends; and links planted where the editor writes.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix) {
    std::random_device random;
    do FPath = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    while (!std::filesystem::create_directory(FPath));
  }
  // Windows deletes no read-only file, and no file of a folder without write permission: every
  // file and folder in it becomes writable first.
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    // Stepped with error codes: a destructor must not throw, and some names cannot be listed.
    std::error_code listing;
    for (std::filesystem::recursive_directory_iterator it(FPath, listing), end; !listing && it != end;
         it.increment(listing))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// Makes a symbolic link at link pointing to target; false where the system lets this process make
// none (Windows without the privilege, Wine).
inline bool PlantLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}
