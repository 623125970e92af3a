// The files named on the editor's command line, as a file manager or a terminal gives them.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

class wxCmdLineArgsArray;
class TMainWindow;

// Keeps the arguments as the system gave them to main(): on POSIX systems a file name is the file
// system's bytes, which the toolkit's own copy converts by the locale and may lose.
void KeepProgramArguments(int argc, char** argv);

// The arguments after the program's name, as paths with every character kept: the wide command
// line's on Windows (the toolkit's argv), the kept bytes elsewhere (the toolkit's argv when none
// were kept). The options the toolkit took for itself (GTK's --display, --name, ...) are left
// out, and so is the first "--", after which a name may start with "-".
std::vector<std::filesystem::path> ProgramArguments(const wxCmdLineArgsArray& argv);

// Starts another editor with one file to open.
using TStartEditor = std::function<void(const std::filesystem::path& file)>;
// The real one: this program again, with the file as its one argument.
void StartEditorWith(const std::filesystem::path& file);

// Opens the files named on the command line. Every argument is a file name; a relative one is
// taken from startFolder, the folder the program was started in. The first opens in window as if
// chosen in its Open dialog: a page that cannot be read is reported as Open reports it, and the
// window keeps its new page. Each further one opens in an editor of its own, through startEditor,
// one window for each page. When windowTaken (the window holds a recovered page), the first
// opens in an editor of its own too.
void OpenCommandLineFiles(TMainWindow& window, const std::vector<std::filesystem::path>& arguments,
                          const std::filesystem::path& startFolder, const TStartEditor& startEditor,
                          bool windowTaken = false);
