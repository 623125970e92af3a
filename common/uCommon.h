// Routines shared by the main window's commands: the executable's folder, the temporary
// folder, and the small text rules of hints and error messages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The executable's folder, ending in exactly one path delimiter; empty when the system cannot
// tell where the executable is, so that nothing is looked for in a folder that is not the
// program's own.
std::filesystem::path GetAppDir();
// The same for a given executable path (the rule GetAppDir applies).
std::filesystem::path AppDirOf(const std::filesystem::path& exePath);

// The system's temporary folder as the system reports it, without leading or trailing
// characters of code 32 or less; empty when the system reports none.
std::filesystem::path GetTempDir();

// text without its leading and trailing bytes of code 32 or less.
std::string Trim(std::string_view text);

// The long part of a hint: the text after its first "|", or the whole hint without one.
std::string GetLongHint(std::string_view hint);

// The error report's text: a full stop is appended when the last character's code lies
// above that of the full stop.
std::string AppendFullStop(std::string_view message);

// The application's title in UTF-8: the executable's file name without its extension.
std::string ApplicationTitleOf(const std::filesystem::path& exePath);
