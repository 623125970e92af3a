// Handing targets to the desktop shell and starting programs, without waiting for them. Targets
// and program paths are UTF-8 text (PathToUtf8 of a path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Opens target (a web address, a "mailto:" address, a document) with the handler the desktop
// has for its kind. The outcome is not reported. ownerWindow: the native window handle or 0.
void ShellOpen(const std::string& target, std::uintptr_t ownerWindow);

// Starts the program at path with no arguments and no shell in between. The outcome is not
// reported.
void ShellRunProgram(const std::string& path, std::uintptr_t ownerWindow);

// Starts the program at path with one argument (a file name, UTF-8), passed whole however many
// spaces it holds, and no shell in between. The outcome is not reported.
void ShellRunProgramWith(const std::string& path, const std::string& argument, std::uintptr_t ownerWindow);

// Whether the system would start the regular file at path as a program: on POSIX systems, that
// this user may execute it (a copy from a FAT stick or an unpacked archive may lack the mark);
// on Windows the shell decides by the file's type, so every file counts.
bool CanRunProgram(const std::filesystem::path& path);
