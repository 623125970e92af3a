// The program's folders: the executable's folder, the temporary folder, and the application's
// title taken from the executable's name.
#pragma once

#include <filesystem>
#include <string>

// The executable's folder, ending in exactly one path delimiter; empty when the system cannot
// tell where the executable is, so that nothing is looked for in a folder that is not the
// program's own.
std::filesystem::path GetAppDir();
// The same for a given executable path (the rule GetAppDir applies).
std::filesystem::path AppDirOf(const std::filesystem::path& exePath);

// The system's temporary folder as the system reports it, without leading or trailing
// characters of code 32 or less; empty when the system reports none.
std::filesystem::path GetTempDir();

// The application's title in UTF-8: the executable's file name without its extension.
std::string ApplicationTitleOf(const std::filesystem::path& exePath);
