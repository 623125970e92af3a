// The File menu's encoding commands: reopen the page's bytes in another encoding, or save the page
// converted to another encoding.
#pragma once

#include <wx/menu.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "plugins/PlugInStep.h"
#include "text/PageEncoding.h"

class TSourceEditor;

// What the commands need of the main window.
struct TEncodingCommands {
  // Runs a command as the window runs its own (none during a plug-in's call; errors reported).
  std::function<void(const std::function<void()>&)> Run;
  // Puts text, in encoding, into the editor as one step that Undo takes back to before.
  std::function<void(const TPageText& before, const TPlugInStep& step, const TPageEncoding& encoding)> ApplyStep;
  // The window's Save, with its name dialog for a new page; false when nothing was written.
  std::function<bool()> Save;
  std::function<void()> ShowEncoding;
  std::function<std::filesystem::path()> FileName;
};

class TEncodingMenu {
 public:
  // Puts the encoding submenu into fileMenu before its last item (Exit); the items' commands are
  // bound on window.
  TEncodingMenu(wxWindow& window, wxMenu& fileMenu, TSourceEditor& editor, TEncodingCommands commands);

  // The page's bytes (as Save would write them in its encoding) read again in encoding, with the
  // line breaks they hold: one step that Undo takes back, the caret at the start as after Open.
  void Reopen(const TPageEncoding& encoding);
  // The page converted to encoding and saved (with the name dialog for a new page). A character
  // the encoding lacks, or bytes without a character, stop it naming their line: nothing is
  // written and the page keeps its encoding; so does a cancelled dialog.
  void SaveIn(const TPageEncoding& encoding);

  wxMenu* Menu = nullptr;        // 编码, in the File menu
  wxMenu* ReopenMenu = nullptr;  // one item per encoding, in Encodings' order
  wxMenu* SaveInMenu = nullptr;
  const std::vector<TPageEncoding> Encodings = ChoosableEncodings();

 private:
  wxMenu* BuildList(wxWindow& window, void (TEncodingMenu::*command)(const TPageEncoding&));

  TSourceEditor& FEditor;
  TEncodingCommands FCommands;
};
