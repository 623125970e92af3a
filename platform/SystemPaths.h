// Where the program runs from and where the system keeps temporary files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The platform's folder separator: '\' on Windows, '/' elsewhere.
char PathDelimiter();

// The folder that holds file: its parent, or the current folder "." when file names none.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Full path of the running executable; empty when the system cannot tell it.
std::filesystem::path GetExecutablePath();

// The system's temporary folder exactly as the system reports it (Windows: GetTempPathW;
// elsewhere $TMPDIR or /tmp, with one trailing '/'); empty when it reports none.
std::filesystem::path GetSystemTempPath();

// The user's own folder for what the program keeps between runs (recovery copies of unsaved
// pages, copies of files being written in place), made when missing: $XDG_STATE_HOME/quorvel or
// ~/.local/state/quorvel, private to the user (mode 0700, never a link or another user's folder);
// on Windows %LOCALAPPDATA%\Quorvel. Empty when there is none to be had.
std::filesystem::path GetUserStateFolder();

// A path's text in UTF-8, as the toolkit and the user's messages take it, and back. On POSIX
// systems a path's bytes pass unchanged both ways.
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);
#ifdef _WIN32
// UTF-16 text from a wide system call in UTF-8; a unit without its pair becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);
#endif

// Whether two file names in UTF-8 name the same file by their letters: ignoring case on
// Windows, whose file names are (the system's own ordinal comparison, letters beyond ASCII
// included), byte for byte elsewhere.
bool SameFileName(std::string_view utf8, std::string_view otherUtf8);

// A number that tells this process apart from every other one running now.
long GetProcessNumber();

// The platform's suffix of dynamic libraries (".dll" or ".so") and of programs (".exe" or "").
const char* LibrarySuffix();
const char* ExecutableSuffix();
