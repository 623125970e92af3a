// Where the program runs from and where the system keeps temporary files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The platform's folder separator: '\' on Windows, '/' elsewhere.
char PathDelimiter();

// Position of the last folder separator (or drive colon on Windows) in path, npos when none.
// On Windows a byte with the separator's code that is the second byte of a double-byte
// character is not a separator.
std::size_t LastPathDelimiter(std::string_view path);

// Full path of the running executable.
std::string GetExecutablePath();

// The system's temporary folder exactly as the system reports it (Windows: GetTempPathA;
// elsewhere $TMPDIR or /tmp, with one trailing '/'); empty when it reports none.
std::string GetSystemTempPath();

// A number that tells this process apart from every other one running now.
long GetProcessNumber();

// The platform's suffix of dynamic libraries (".dll" or ".so") and of programs (".exe" or "").
const char* LibrarySuffix();
const char* ExecutableSuffix();
