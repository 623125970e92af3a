// A lock that tells a running process from one that has ended, however it ended.
#pragma once

#include <filesystem>
#include <memory>

// Held by one process at a time through a file; the system lets go of it when the process ends,
// a kill or a crash included, so a lock that can be taken belongs to no running process.
class TFileLock {
 public:
  // Takes the lock of the file at path, making the file when it is missing. Empty when another
  // holder has it (another process, or another lock of this one) or the file cannot be made.
  static std::unique_ptr<TFileLock> TryTake(const std::filesystem::path& path);
  // Lets go of the lock and removes its file.
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  struct THandle;
  TFileLock(std::filesystem::path path, std::unique_ptr<THandle> handle);
  std::filesystem::path FPath;
  std::unique_ptr<THandle> FHandle;
};
