// Help > Online upgrade: starting the external updater from the plug-in folder.
#pragma once

#include <filesystem>

class wxWindow;
class TInteraction;

// The executable's folder, then "PlugIns/PlugInUpdate" and the platform's program suffix;
// empty when the executable's folder is unknown.
std::filesystem::path UpdaterPath();

// Starts the updater through the shell with no arguments. Nothing is checked before or after:
// a missing updater shows no message. Without an updater path nothing is started.
void StartUpdater(wxWindow* owner, TInteraction& interaction);
