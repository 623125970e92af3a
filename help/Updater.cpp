// The updater's place and its launch.
#include "help/Updater.h"

#include "app/Interaction.h"
#include "common/uCommon.h"
#include "platform/SystemPaths.h"

// A forward slash after the folder on every platform, as the updater's place has always been written.
std::string UpdaterPath() { return GetAppDir() + "PlugIns/PlugInUpdate" + ExecutableSuffix(); }

void StartUpdater(wxWindow* owner, TInteraction& interaction) {
  interaction.ShellRunProgram(owner, UpdaterPath());
}
