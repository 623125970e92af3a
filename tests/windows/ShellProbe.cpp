// A program for the shell launch tests on Windows: it writes the path the system reports for it
// (GetModuleFileNameA) into ShellProbe.txt beside itself, so a test can see that it ran, and where.
#include "common/uCommon.h"
#include "platform/AnsiPath_win.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

int main() {
  const std::filesystem::path self = GetExecutablePath();
  SaveFileBytes(AppDirOf(self) / "ShellProbe.txt", TPageText(AnsiOf(self)));
  return 0;
}
