// Whole-file reading and safe replacement on POSIX systems.
#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/QuorvelError.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  throw TQuorvelError(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}
[[noreturn]] void FailCreate(const std::string& path, int error) { Fail("Cannot create file", path, error); }

class TFd {
public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

private:
  int FFd;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no link).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::vector<char> target(4096);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return path;
    std::string next(target.data(), static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  errno = ELOOP;
  return {};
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

mode_t DefaultMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes bytes to a new temporary file beside target and renames it over target.
void ReplaceFile(const std::string& shownPath, const std::string& target, std::string_view bytes) {
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) FailCreate(shownPath, EISDIR);
  if (exists && (existing.st_mode & 0222) == 0) FailCreate(shownPath, EACCES);

  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = FolderOf(target) + "/." + name + ".XXXXXX";
  TFd fd(mkstemp(temp.data()));
  if (fd.Get() < 0) FailCreate(shownPath, errno);
  const mode_t mode = exists ? (existing.st_mode & 07777) : DefaultMode();
  if (!WriteAll(fd.Get(), bytes) || fchmod(fd.Get(), mode) != 0 || fsync(fd.Get()) != 0 ||
      close(fd.Release()) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    FailCreate(shownPath, error);
  }
  TFd folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY));
  if (folder.Get() >= 0) fsync(folder.Get());
}

}  // namespace

TPageText LoadFileBytes(const std::filesystem::path& file) {
  const std::string& path = file.native();
  TFd fd(open(path.c_str(), O_RDONLY));
  if (fd.Get() < 0) Fail("Cannot open file", path, errno);
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) Fail("Cannot open file", path, errno);
  if (S_ISDIR(info.st_mode)) Fail("Cannot open file", path, EISDIR);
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
  return TPageText(std::move(bytes));
}

void SaveFileBytes(const std::filesystem::path& file, const TPageText& bytes) {
  const std::string& path = file.native();
  const std::string target = FollowLinks(path);
  if (target.empty()) FailCreate(path, errno);
  ReplaceFile(path, target, bytes.View());
}

void SavePrivateFileBytes(const std::filesystem::path& file, const TPageText& bytes) {
  const std::string& path = file.native();
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) FailCreate(path, ELOOP);
    if (info.st_uid != geteuid()) FailCreate(path, EPERM);
  }
  ReplaceFile(path, path, bytes.View());
}
