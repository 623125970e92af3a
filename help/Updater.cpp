// The updater's place and its launch.
#include "help/Updater.h"

#include "common/AppFolders.h"
#include "platform/Shell.h"
#include "platform/SystemPaths.h"
#include "ui/Interaction.h"

// A forward slash after the folder on every platform, as the updater's place has always been written.
std::filesystem::path UpdaterPath() {
  std::filesystem::path path = GetAppDir();
  if (path.empty()) return path;
  return path.concat("PlugIns/PlugInUpdate").concat(ExecutableSuffix());
}

void StartUpdater(wxWindow* owner, TInteraction& interaction, const std::filesystem::path& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    // The shell would start nothing and say nothing: the user is told why nothing happens.
    interaction.ShowMessage(std::string(NoUpdaterText) + (path.empty() ? std::string() : "\n" + PathToUtf8(path)));
    return;
  }
  if (!CanRunProgram(path)) {
    interaction.ShowMessage(std::string(UpdaterNotRunnableText) + "\n" + PathToUtf8(path));
    return;
  }
  interaction.ShellRunProgram(owner, PathToUtf8(path));
}
