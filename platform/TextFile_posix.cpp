// Whole-file reading and safe replacement on POSIX systems.
#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path, int error, const std::string& more = {}) {
  throw TQuorvelError(std::string(what) + " \"" + path.native() + "\". " + std::strerror(error) + more);
}
[[noreturn]] void FailCreate(const fs::path& path, int error) { Fail("Cannot create file", path, error); }

class TFd {
 public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(TFd&& other) noexcept : FFd(other.Release()) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      if (FFd >= 0) close(FFd);
      FFd = other.Release();
    }
    return *this;
  }
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }
  // Closes now, reporting what close reports (a delayed write error shows up here).
  bool Close() { return FFd < 0 || close(Release()) == 0; }

 private:
  int FFd;
};

// A new file of our own, taken away again unless kept: a temporary file, or the copy of an old
// content that must stay when it could not be put back.
class TSiblingFile {
 public:
  TSiblingFile() = default;
  TSiblingFile(TFd fd, fs::path path) : Fd(std::move(fd)), FPath(std::move(path)) {}
  TSiblingFile(TSiblingFile&& other) noexcept { *this = std::move(other); }
  TSiblingFile& operator=(TSiblingFile&& other) noexcept {
    if (this != &other) {
      Discard();
      Fd = std::move(other.Fd);
      FPath = std::exchange(other.FPath, {});
    }
    return *this;
  }
  ~TSiblingFile() { Discard(); }

  // The file stays where it is: the object forgets it.
  void Keep() { FPath.clear(); }

  TFd Fd;
  fs::path FPath;

 private:
  void Discard() {
    if (!FPath.empty()) unlink(FPath.c_str());
    FPath.clear();
  }
};

// The file a chain of symbolic links ends at (the path itself when it is no link); empty with
// errno set when the chain does not end.
fs::path FollowLinks(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::vector<char> target(4096);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return path;
    const fs::path next(std::string(target.data(), static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return {};
}

std::string RandomLetters(std::size_t count) {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random = [] {
    std::seed_seq seed{static_cast<unsigned long long>(getpid()),
                       static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
                       static_cast<unsigned long long>(std::random_device{}())};
    return std::mt19937_64(seed);
  }();
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += Letters[random() % (sizeof Letters - 1)];
  return text;
}

// Creates a new file in folder named prefix + six random letters + suffix, never following a
// link and never reusing a name. mode passes through the user's file creation mask (or the
// folder's default access control list), so 0666 gives a new file the permissions the user
// wants for it without reading the mask. Empty with errno set on failure.
TSiblingFile CreateUniqueFile(const fs::path& folder, const std::string& prefix, const std::string& suffix,
                              mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = folder / (prefix + RandomLetters(6) + suffix);
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return TSiblingFile(TFd(fd), std::move(candidate));
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// A short name, so that it fits in the folder whatever the length of the target's name.
TSiblingFile CreateTemporaryBeside(const fs::path& target, mode_t mode) {
  return CreateUniqueFile(FolderOf(target), ".quorvel-", "", mode);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Copies everything from the start of from to the start of to, and cuts to there.
bool CopyContent(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0) return false;
  std::vector<char> chunk(1 << 16);
  off_t total = 0;
  for (;;) {
    const ssize_t n = read(from, chunk.data(), chunk.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(to, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return false;
    total += n;
  }
  return ftruncate(to, total) == 0;
}

void FlushFolderOf(const fs::path& file) {
  TFd folder(open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) fsync(folder.Get());
}

// Gives to the extended attributes of from (access control lists among them). False when one
// could not be given; a file system without extended attributes has none to give.
bool CopyExtendedAttributes(const fs::path& from, int to) {
  ssize_t size = listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = listxattr(from.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    if (getxattr(from.c_str(), name, value.data(), value.size()) != length) return false;
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// Makes the temporary file stand for target: same owner, group, extended attributes and mode.
// False when any of them cannot be given.
bool TakeIdentity(int fd, const fs::path& target, const struct stat& existing) {
  struct stat own {};
  if (fstat(fd, &own) != 0) return false;
  if ((own.st_uid != existing.st_uid || own.st_gid != existing.st_gid) &&
      fchown(fd, existing.st_uid, existing.st_gid) != 0)
    return false;
  // After the owner: a change of owner clears the set-user and set-group bits.
  return CopyExtendedAttributes(target, fd) && fchmod(fd, existing.st_mode & 07777) == 0;
}

// A new private file for the old content of target: beside it, or in the user's own folder where
// target's folder takes no new file (a web root the user may not write, holding a page the user
// may).
TSiblingFile CreateCopyOf(const fs::path& target) {
  TSiblingFile copy = CreateTemporaryBeside(target, 0600);
  if (copy.Fd.Get() >= 0 || (errno != EACCES && errno != EPERM)) return copy;
  const int besideError = errno;
  const fs::path folder = GetUserStateFolder();
  if (!folder.empty()) copy = CreateUniqueFile(folder, "copy-", "", 0600);
  if (copy.Fd.Get() < 0) errno = besideError;
  return copy;
}

// Writes bytes over target's own content, keeping the file itself (its links, owner, group and
// attributes). A copy of the old content stays beside it (or in the user's own folder) until the
// new one is on the disk, and is put back when writing fails.
void WriteInPlace(const fs::path& shownPath, const fs::path& target, std::string_view bytes) {
  TFd file(open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (file.Get() < 0) FailCreate(shownPath, errno);
  TSiblingFile backup = CreateCopyOf(target);
  if (backup.Fd.Get() < 0) FailCreate(shownPath, errno);
  if (!CopyContent(file.Get(), backup.Fd.Get()) || fsync(backup.Fd.Get()) != 0) FailCreate(shownPath, errno);
  FlushFolderOf(backup.FPath);

  if (lseek(file.Get(), 0, SEEK_SET) == 0 && WriteAll(file.Get(), bytes) &&
      ftruncate(file.Get(), static_cast<off_t>(bytes.size())) == 0 && fsync(file.Get()) == 0 && file.Close())
    return;  // the copy goes with backup
  const int error = errno;
  const bool restored = file.Get() >= 0 && CopyContent(backup.Fd.Get(), file.Get()) && fsync(file.Get()) == 0;
  if (restored) FailCreate(shownPath, error);
  const fs::path kept = backup.FPath;
  backup.Keep();
  Fail("Cannot create file", shownPath, error, ". The file's earlier content is kept in \"" + kept.native() + "\"");
}

// Replaces target with bytes through a temporary file renamed over it, or in place where the
// rename would change the file's identity.
void ReplaceFile(const fs::path& shownPath, const fs::path& target, std::string_view bytes) {
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) FailCreate(shownPath, EISDIR);
  if (exists && (existing.st_mode & 0222) == 0) FailCreate(shownPath, EACCES);
  // A rename would leave the other names of the file with the old content.
  if (exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1) return WriteInPlace(shownPath, target, bytes);

  // An existing file's content is private until the temporary file has the file's own mode.
  TSiblingFile temp = CreateTemporaryBeside(target, exists ? 0600 : 0666);
  // A folder that takes no new file can still hold a file the user may write: written in place.
  if (temp.Fd.Get() < 0 && exists && S_ISREG(existing.st_mode) && (errno == EACCES || errno == EPERM))
    return WriteInPlace(shownPath, target, bytes);
  if (temp.Fd.Get() < 0) FailCreate(shownPath, errno);
  if (exists && !TakeIdentity(temp.Fd.Get(), target, existing)) {
    temp = {};
    return WriteInPlace(shownPath, target, bytes);
  }
  if (!WriteAll(temp.Fd.Get(), bytes) || fsync(temp.Fd.Get()) != 0 || !temp.Fd.Close() ||
      rename(temp.FPath.c_str(), target.c_str()) != 0)
    FailCreate(shownPath, errno);
  temp.Keep();  // renamed: nothing to take away
  FlushFolderOf(target);
}

}  // namespace

std::string LoadFileBytes(const std::filesystem::path& path) {
  // Opened without waiting: a named pipe would otherwise hold the editor until some program
  // writes to it. Only a regular file is a page; a pipe, a socket or a device (one that never
  // ends, such as /dev/zero, or a terminal) is refused before anything is read.
  TFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) Fail("Cannot open file", path, errno);
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) Fail("Cannot open file", path, errno);
  if (S_ISDIR(info.st_mode)) Fail("Cannot open file", path, EISDIR);
  if (!S_ISREG(info.st_mode)) Fail("Cannot open file", path, ENOTSUP);
  const int flags = fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) Fail("Cannot open file", path, errno);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd.Get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot open file", path, errno);
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

void SaveFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  const fs::path target = FollowLinks(path);
  if (target.empty()) FailCreate(path, errno);
  ReplaceFile(path, target, bytes);
}

std::filesystem::path SavePrivateFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  struct stat info {};
  const bool taken = lstat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_uid != geteuid());
  TSiblingFile file;
  fs::path written = path;
  if (taken) {
    // Something we must not write sits at the fixed name: a name of our own beside it instead.
    file = CreateUniqueFile(FolderOf(path), path.stem().native() + "-", path.extension().native(), 0600);
    if (file.Fd.Get() < 0) FailCreate(path, errno);
    written = file.FPath;
  } else {
    file = CreateTemporaryBeside(path, 0600);
    if (file.Fd.Get() < 0) FailCreate(path, errno);
  }
  // The rename replaces whatever stands at the name by then, a link included, and never
  // writes through it.
  if (!WriteAll(file.Fd.Get(), bytes) || fsync(file.Fd.Get()) != 0 || !file.Fd.Close() ||
      (!taken && rename(file.FPath.c_str(), path.c_str()) != 0))
    FailCreate(written, errno);
  file.Keep();
  FlushFolderOf(written);
  return written;
}
