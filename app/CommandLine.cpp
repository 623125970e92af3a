// The files named on the editor's command line.
#include "app/CommandLine.h"

#include <wx/cmdargs.h>

#include <algorithm>
#include <string>

#include "app/MainWindow.h"
#include "platform/Shell.h"
#include "platform/SystemPaths.h"
#include "ui/Interaction.h"

namespace {

std::vector<std::string> KeptArguments;
bool ArgumentsKept = false;

std::filesystem::path Absolute(const std::filesystem::path& file, const std::filesystem::path& startFolder) {
  return file.is_absolute() ? file : startFolder / file;
}

}  // namespace

void KeepProgramArguments(int argc, char** argv) {
  KeptArguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  ArgumentsKept = true;
}

std::vector<std::filesystem::path> ProgramArguments(const wxCmdLineArgsArray& argv) {
  std::vector<std::filesystem::path> arguments;
  const wxArrayString& given = argv.GetArguments();
  if (ArgumentsKept) {
    // The toolkit takes its own options (GTK's --display, --name, --class, with or without a
    // separate value) out of its copy and leaves the rest in order: a kept argument its copy has
    // no longer is one of those. Its copy of an ASCII argument is the same text in every locale;
    // one with other bytes it converted as the locale allowed, and no option of its is such.
    const std::size_t givenCount = given.GetCount() > 0 ? given.GetCount() - 1 : 0;
    std::size_t taken = KeptArguments.size() > givenCount ? KeptArguments.size() - givenCount : 0;
    std::size_t next = 1;
    for (const std::string& argument : KeptArguments) {
      const bool ascii = std::all_of(argument.begin(), argument.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      const bool left = !ascii || (next < given.GetCount() && given[next] == wxString::FromUTF8(argument));
      if (!left && taken > 0) {
        --taken;
        continue;
      }
      ++next;
      arguments.emplace_back(argument);
    }
  } else {
    for (std::size_t i = 1; i < given.GetCount(); ++i) arguments.push_back(PathOfWx(given[i]));
  }
  // "--" ends the options, as for every program: the names after it may start with "-".
  const auto end = std::find(arguments.begin(), arguments.end(), std::filesystem::path("--"));
  if (end != arguments.end()) arguments.erase(end);
  return arguments;
}

void StartEditorWith(const std::filesystem::path& file) {
  ShellRunProgramWith(PathToUtf8(GetExecutablePath()), PathToUtf8(file), 0);
}

void OpenCommandLineFiles(TMainWindow& window, const std::vector<std::filesystem::path>& arguments,
                          const std::filesystem::path& startFolder, const TStartEditor& startEditor,
                          bool windowTaken) {
  for (std::size_t i = windowTaken ? 0 : 1; i < arguments.size(); ++i) startEditor(Absolute(arguments[i], startFolder));
  if (!arguments.empty() && !windowTaken) window.RunCommand([&] { window.OpenFile(Absolute(arguments.front(), startFolder)); });
}
