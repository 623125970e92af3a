// Help > Online upgrade: starting the external updater from the plug-in folder.
#pragma once

#include <string>

class wxWindow;
class TInteraction;

// The executable's folder, then "PlugIns/PlugInUpdate" and the platform's program suffix.
std::string UpdaterPath();

// Starts the updater through the shell with no arguments. Nothing is checked before or after:
// a missing updater shows no message.
void StartUpdater(wxWindow* owner, TInteraction& interaction);
