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
// What the user reads when the updater is there but the system would not start it.
inline constexpr const char* UpdaterNotRunnableText = "在线升级程序没有执行权限，无法在线升级。";

// Starts the updater at path through the shell with no arguments; its result is not examined.
// When there is no file at path (or no path), or one the system would not start, a message
// says so, naming the path, and nothing is started.
void StartUpdater(wxWindow* owner, TInteraction& interaction, const std::filesystem::path& path = UpdaterPath());
