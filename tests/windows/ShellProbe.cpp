// A program for the shell launch tests on Windows: it writes the path the system reports for it
// (GetExecutablePath, in UTF-8) into ShellProbe.txt beside itself, so a test can see that it ran,
// and where.
#include "common/AppFolders.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

int main() {
  const std::filesystem::path self = GetExecutablePath();
  SaveFileBytes(AppDirOf(self) / "ShellProbe.txt", PathToUtf8(self));
  return 0;
}
