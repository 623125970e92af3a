// The encoding commands and their menu.
#include "app/EncodingMenu.h"

#include "app/SourceEditor.h"
#include "platform/SystemPaths.h"

namespace {

const char* const EncodingMenuCaption = "编码(&E)";
const char* const ReopenMenuCaption = "按其他编码重新打开(&R)";
const char* const SaveInMenuCaption = "按其他编码保存(&A)";
const char* const ReopenHint = "|按此编码重新读取页面的字节（可撤销）";
const char* const SaveInHint = "|将页面转换为此编码并保存";

}  // namespace

TEncodingMenu::TEncodingMenu(wxWindow& window, wxMenu& fileMenu, TSourceEditor& editor, TEncodingCommands commands)
    : FEditor(editor), FCommands(std::move(commands)) {
  Menu = new wxMenu;
  ReopenMenu = BuildList(window, &TEncodingMenu::Reopen);
  SaveInMenu = BuildList(window, &TEncodingMenu::SaveIn);
  Menu->AppendSubMenu(ReopenMenu, wxString::FromUTF8(ReopenMenuCaption));
  Menu->AppendSubMenu(SaveInMenu, wxString::FromUTF8(SaveInMenuCaption));
  fileMenu.Insert(fileMenu.GetMenuItemCount() - 1, wxID_ANY, wxString::FromUTF8(EncodingMenuCaption), Menu);
}

wxMenu* TEncodingMenu::BuildList(wxWindow& window, void (TEncodingMenu::*command)(const TPageEncoding&)) {
  auto* list = new wxMenu;
  const char* hint = command == &TEncodingMenu::Reopen ? ReopenHint : SaveInHint;
  for (const TPageEncoding& encoding : Encodings) {
    const wxMenuItem* item = list->Append(wxWindow::NewControlId(), wxString::FromUTF8(EncodingDisplayName(encoding)),
                                          wxString::FromUTF8(hint));
    window.Bind(
        wxEVT_MENU,
        [this, command, &encoding](wxCommandEvent&) { FCommands.Run([&] { (this->*command)(encoding); }); },
        item->GetId());
  }
  return list;
}

void TEncodingMenu::Reopen(const TPageEncoding& chosen) {
  // The bytes as read, not through the line rule: in a wrong reading (a UTF-16 page's bytes in a
  // byte encoding) a line break byte may be half of a character.
  const TFileText bytes = FEditor.GetHeldFileText();
  const TPageEncoding encoding = EncodingToReopen(chosen, bytes.View());
  // The text goes in as the file holds it, as Open puts it in: no line break is added at its end.
  TPageText text = FileToPageText(bytes, encoding);
  const std::size_t end = text.size();
  FCommands.ApplyStep(FEditor.GetWholeText(), TPlugInStep{std::move(text), end}, encoding);
  FEditor.SetEmptySelection(0);
  FCommands.ShowEncoding();
}

void TEncodingMenu::SaveIn(const TPageEncoding& chosen) {
  const TPageEncoding before = FEditor.Encoding();
  const TPageEncoding encoding = IsSameEncoding(chosen, before) ? before : chosen;
  try {
    (void)FEditor.GetFileTextIn(encoding);
  } catch (const TUnsavableLineError& error) {
    const std::filesystem::path file = FCommands.FileName();
    const std::string name = file.empty() ? std::string() : " \"" + PathToUtf8(file) + "\"";
    throw TQuorvelError("Cannot save the page" + name + " in " + EncodingDisplayName(encoding) + ". " + error.what() +
                        "; nothing was written");
  }
  FEditor.SetEncoding(encoding);
  bool saved = false;
  try {
    saved = FCommands.Save();
  } catch (...) {
    FEditor.SetEncoding(before);
    FCommands.ShowEncoding();
    throw;
  }
  if (!saved) FEditor.SetEncoding(before);
  FCommands.ShowEncoding();
}
