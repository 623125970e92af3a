// A program for the shell launch tests on Windows: it writes the path the system reports for it
// (GetExecutablePath, in UTF-8) into ShellProbe.txt beside itself, so a test can see that it ran,
// and where. Its first argument, read from the wide command line, goes into
// ShellProbeArgument.txt first.
#include <windows.h>
#include <shellapi.h>

#include "common/AppFolders.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

int main() {
  const std::filesystem::path self = GetExecutablePath();
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments != nullptr && count > 1)
    SaveFileBytes(AppDirOf(self) / "ShellProbeArgument.txt", PathToUtf8(std::filesystem::path(arguments[1])));
  SaveFileBytes(AppDirOf(self) / "ShellProbe.txt", PathToUtf8(self));
  return 0;
}
