// The checker's terminal and signal names on POSIX systems.
#include <cstring>

#include "tools/plugin-check/PlugInProbe.h"

void PrepareConsole() {}

std::string SignalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  std::string name = abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
  if (description != nullptr) name += std::string(" (") + description + ")";
  return name;
}
