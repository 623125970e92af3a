// Executable path, temporary folder, process number and the text of a path on POSIX systems.
#include "platform/SystemPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

// Finds the running program, the temporary folder and a private per-user folder on POSIX, and
// passes path text through as raw bytes. The functions share no state. A failed lookup of the
// program or the user folder gives an empty path, so callers must test for it.
char PathDelimiter() { return '/'; }

std::filesystem::path GetExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long target silently, so a full buffer may hold only part: 4096 bytes in
    // 4096 means another try with 8192.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path GetSystemTempPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Leaves exactly one trailing slash: "/var/tmp//" gives "/var/tmp/", and "/" stays "/".
  if (path.back() != '/') path += '/';
  return path;
}

std::filesystem::path GetUserStateFolder() {
  std::filesystem::path state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') state = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    state = std::filesystem::path(home) / ".local/state";
  else return {};
  std::error_code error;
  // The error is dropped because a missing parent makes the lstat check below fail.
  std::filesystem::create_directories(state, error);
  const std::filesystem::path folder = state / "quorvel";
  // Made private from the start: the pages kept there are nobody else's to read.
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  // lstat does not follow links, so a symbolic link at this name is refused, as is another user's
  // folder.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return {};
  // Tightens a folder that already existed: 0755 & 077 leaves 055, so it becomes 0700.
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

long GetProcessNumber() { return static_cast<long>(getpid()); }

const char* LibrarySuffix() { return ".so"; }
const char* ExecutableSuffix() { return ""; }

// A path's bytes are its text here, whatever their encoding.
std::string PathToUtf8(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

bool SameFileName(std::string_view utf8, std::string_view otherUtf8) { return utf8 == otherUtf8; }
