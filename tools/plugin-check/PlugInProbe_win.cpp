// The checker's console, standard output and exception names on Windows.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tools/plugin-check/PlugInProbe.h"

void PrepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  std::fflush(stdout);
  const int report = _dup(1);
  if (report < 0) return;
  if (_dup2(2, 1) != 0) {
    _close(report);
    return;
  }
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  // Binary: the page --merge prints keeps its own line breaks.
  ReportThrough(_fdopen(report, "wb"));
}

std::string SignalName(int signal) {
  char code[32];
  std::snprintf(code, sizeof code, "exception 0x%08X", static_cast<unsigned>(signal));
  std::string name = code;
  const auto value = static_cast<unsigned>(signal);
  if (value == 0xC0000005u) name += " (access violation)";
  if (value == 0xC00000FDu) name += " (stack overflow)";
  if (value == 0xC0000409u) name += " (fast fail / abort)";
  return name;
}
