// The files named on the editor's command line.
#include "app/CommandLine.h"

#include <wx/cmdargs.h>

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
  if (ArgumentsKept) {
    for (const std::string& argument : KeptArguments) arguments.emplace_back(argument);
    return arguments;
  }
  const wxArrayString& given = argv.GetArguments();
  for (std::size_t i = 1; i < given.GetCount(); ++i) arguments.push_back(PathOfWx(given[i]));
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
