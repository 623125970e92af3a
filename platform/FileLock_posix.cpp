// File locks on POSIX systems: flock on a private file, which the system drops with the process.
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct TFileLock::THandle {
  int Fd;
};

TFileLock::TFileLock(std::filesystem::path path, std::unique_ptr<THandle> handle)
    : FPath(std::move(path)), FHandle(std::move(handle)) {}

std::unique_ptr<TFileLock> TFileLock::TryTake(const std::filesystem::path& path) {
  // Not inherited: a program the editor starts must not keep the editor's lock after it ends.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat held {}, named {};
  // The file may have been removed by a holder letting go between our open and our lock: a lock
  // on a file that no longer has the name is no lock at all.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || lstat(path.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<TFileLock>(new TFileLock(path, std::make_unique<THandle>(THandle{fd})));
}

TFileLock::~TFileLock() {
  // Removed while still held, so nobody takes the lock of a name that is going away.
  unlink(FPath.c_str());
  close(FHandle->Fd);
}
