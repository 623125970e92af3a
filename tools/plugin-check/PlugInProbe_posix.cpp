// The checker's standard output and signal names on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tools/plugin-check/PlugInProbe.h"

void PrepareConsole() {
  std::fflush(stdout);
  // The moved copy is closed on exec, so no host holds the checker's real output.
  const int report = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (report < 0) return;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    close(report);
    return;
  }
  ReportThrough(fdopen(report, "w"));
}

std::string SignalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  std::string name = abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
  if (description != nullptr) name += std::string(" (") + description + ")";
  return name;
}
