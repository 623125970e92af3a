// The updater's place and its launch.
#include "help/Updater.h"

#include "common/AppFolders.h"
#include "platform/SystemPaths.h"
#include "ui/Interaction.h"

// A forward slash after the folder on every platform, as the updater's place has always been written.
std::filesystem::path UpdaterPath() {
  std::filesystem::path path = GetAppDir();
  if (path.empty()) return path;
  return path.concat("PlugIns/PlugInUpdate").concat(ExecutableSuffix());
}

void StartUpdater(wxWindow* owner, TInteraction& interaction) {
  const std::filesystem::path path = UpdaterPath();
  if (!path.empty()) interaction.ShellRunProgram(owner, PathToUtf8(path));
}
