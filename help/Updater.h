// Help > Online upgrade: starting the external updater from the plug-in folder.
#pragma once

#include <filesystem>

class wxWindow;
class TInteraction;

// The executable's folder, then "PlugIns/PlugInUpdate" and the platform's program suffix;
// empty when the executable's folder is unknown.
std::filesystem::path UpdaterPath();

// What the user reads when there is no updater to start.
inline constexpr const char* NoUpdaterText = "没有找到在线升级程序，无法在线升级。";

// Starts the updater at path through the shell with no arguments; its result is not examined.
// When there is no file at path (or no path), a message says so and nothing is started.
void StartUpdater(wxWindow* owner, TInteraction& interaction, const std::filesystem::path& path = UpdaterPath());
