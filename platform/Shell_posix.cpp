// Desktop shell launches on POSIX systems: xdg-open for targets, the program itself otherwise.
#include "platform/Shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

// Starts program with argv, detached: an intermediate child forks the program and exits at
// once, so the program is never left behind as a zombie of ours. Only async-signal-safe calls
// run between fork and exec.
void SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) execv(program.c_str(), argv.data());
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace

void ShellOpen(const std::string& target, std::uintptr_t) { SpawnDetached(FindInPath("xdg-open"), {target}); }

void ShellRunProgram(const std::string& path, std::uintptr_t) { SpawnDetached(path, {}); }

void ShellRunProgramWith(const std::string& path, const std::string& argument, std::uintptr_t) {
  SpawnDetached(path, {argument});
}

bool CanRunProgram(const std::filesystem::path& path) { return access(path.c_str(), X_OK) == 0; }
