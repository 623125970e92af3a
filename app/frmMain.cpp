// The main window: its description, start-up and shut-down, hints, and the commands.
#include "app/frmMain.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "app/ErrorReport.h"
#include "app/HtmlEditor.h"
#include "app/Interaction.h"
#include "app/WindowFont.h"
#include "common/AskYesNo.h"
#include "common/uCommon.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace {

// The new-document template; line 6 keeps its trailing space.
const TStringList TemplateLines = {
    "<html>",
    "<head>",
    "<title>Untitled</title>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
    "</head>",
    "<body> ",
    "</body>",
    "</html>",
};

// Each filter is a description and a pattern joined by a bar, so these four fields make two
// filters, each described by its own pattern.
const char* const HtmlFilter = "*.htm|*.htm|*.html|*.html";

}  // namespace

// The controls must exist before FormCreate, which fills the editor and disables a menu item. Run
// reports an error raised there, and the window still gets built; an error in BuildDescription
// leaves the constructor instead.
TFormMain::TFormMain(TInteraction& interaction)
    : wxFrame(nullptr, wxID_ANY, "Quorvel", wxPoint(177, 116), wxSize(544, 380)),
      SCDoc(TemplateLines),
      FInteraction(interaction) {
  BuildDescription();
  Bind(wxEVT_CLOSE_WINDOW, &TFormMain::OnCloseWindow, this);
  Run([this] { FormCreate(this); });
}

TFormMain::~TFormMain() { FormDestroy(this); }

void TFormMain::BuildDescription() {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // The height is in pixels at 96 per inch: 11 * 72 / 96 gives 8.25 points.
  const wxFont font = MakeWindowFont("MS Sans Serif", 11);
  SetFont(font);

  PageCtrl = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  TSHTML = new wxPanel(PageCtrl);
  TSPreview = new wxPanel(PageCtrl);
  RichEditHTML = new THtmlEditor(TSHTML, font);
  auto* htmlSizer = new wxBoxSizer(wxVERTICAL);
  htmlSizer->Add(RichEditHTML, 1, wxEXPAND);
  TSHTML->SetSizer(htmlSizer);
  PageCtrl->AddPage(TSHTML, "HTML", true);
  PageCtrl->AddPage(TSPreview, wxString::FromUTF8("预览"), false);

  StatusBar = CreateStatusBar(1);
  BuildMenus();
  // Binds to RichEditHTML, so it has to come after the editor is made.
  BuildEditorMenu();
  OpenDlg = std::make_unique<wxFileDialog>(this, wxEmptyString, wxEmptyString, wxEmptyString, HtmlFilter,
                                           wxFD_OPEN);
  SaveDlg = std::make_unique<wxFileDialog>(this, wxEmptyString, wxEmptyString, wxEmptyString, HtmlFilter,
                                           wxFD_SAVE);
}

// A null handler adds the item without binding anything to it. Otherwise the frame handles the
// item's own new id, and the handler runs inside Run, so an error in a command is reported rather
// than escaping into the event loop.
wxMenuItem* TFormMain::AddItem(wxMenu* menu, const char* caption, void (TFormMain::*handler)(wxObject*)) {
  wxMenuItem* item = menu->Append(wxWindow::NewControlId(), wxString::FromUTF8(caption));
  if (handler != nullptr)
    Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { Run([&] { (this->*handler)(this); }); }, item->GetId());
  return item;
}

void TFormMain::BuildMenus() {
  MainMenu1 = new wxMenuBar;
  N1 = new wxMenu;
  N3 = AddItem(N1, "新建(&N)", &TFormMain::N3Click);
  N2 = AddItem(N1, "打开(&O)", &TFormMain::N2Click);
  S1 = AddItem(N1, "保存(&S)", &TFormMain::S1Click);
  X1 = AddItem(N1, "退出(&X)", &TFormMain::X1Click);
  E1 = new wxMenu;
  MMUndo = AddItem(E1, "撤销(&C)", nullptr);
  MIPlugIns = new wxMenu;
  H1 = new wxMenu;
  A1 = AddItem(H1, "关于(&A)", nullptr);
  N4 = AddItem(H1, "在线升级(&U)", nullptr);
  MainMenu1->Append(N1, wxString::FromUTF8("文件(&F)"));
  MainMenu1->Append(E1, wxString::FromUTF8("编辑(&E)"));
  MainMenu1->Append(MIPlugIns, wxString::FromUTF8("插件"));
  MainMenu1->Append(H1, wxString::FromUTF8("帮助(&H)"));
  SetMenuBar(MainMenu1);
}

void TFormMain::BuildEditorMenu() {
  PMHTMLEditor = std::make_unique<wxMenu>();
  MIPMHTMLCopy = AddItem(PMHTMLEditor.get(), "复制(&C)", &TFormMain::MIPMHTMLCopyClick);
  MIPMHTMLPaste = AddItem(PMHTMLEditor.get(), "粘贴(&P)", &TFormMain::MIPMHTMLPasteClick);
  MIPMHTMLCut = AddItem(PMHTMLEditor.get(), "剪切(&X)", &TFormMain::MIPMHTMLCutClick);
  MIPMHTMLDel = AddItem(PMHTMLEditor.get(), "删除(&D)", &TFormMain::MIPMHTMLDelClick);
  // The item states are refreshed just before the menu appears; if that fails, the error is
  // reported and no menu is shown. A chosen item's event travels up from the editor to the frame,
  // where AddItem bound it.
  RichEditHTML->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    if (Run([this] { PMHTMLEditorPopup(this); })) RichEditHTML->PopupMenu(PMHTMLEditor.get());
  });
}

void TFormMain::FormCreate(wxObject*) {
  FPreviewFile = MakePreviewFileName();
  FPlugInDir = GetAppDir() + "PlugIns" + PathDelimiter();
  // Steps 3 to 6: the plug-in list, the scan, the plug-in menu and the undo stack.
  FHintRouted = true;
  NewDocument();
}

void TFormMain::FormDestroy(wxObject*) {}

// Goes through the close event, so OnCloseWindow asks about unsaved changes here too.
void TFormMain::X1Click(wxObject*) { Close(); }

void TFormMain::OnCloseWindow(wxCloseEvent& event) {
  // Any action but caNone ends in Destroy, the starting value included.
  TCloseAction action = caHide;
  const bool ok = Run([&] { FormClose(this, action); });
  if (!ok || action == caNone) {
    // An error while closing, or a handler that keeps the window, abandons the close.
    if (event.CanVeto()) {
      event.Veto();
      return;
    }
  }
  Destroy();
}

void TFormMain::SetAppHint(const std::string& hint) {
  // An unchanged hint is not drawn again.
  if (hint == FAppHint) return;
  FAppHint = hint;
  // Until FormCreate routes hints, the text is only stored.
  if (FHintRouted) ShowAppHint(this);
}

void TFormMain::ShowAppHint(wxObject*) {
  StatusBar->SetStatusText(wxString::FromUTF8(FAppHint));
  // Repaints at once instead of waiting for the next paint event.
  StatusBar->Update();
}

void TFormMain::DoGiveHelp(const wxString& text, bool show) {
  SetAppHint(show ? GetLongHint(std::string(text.utf8_str())) : std::string());
}

// The leading colons reach the free function, which this member's name would otherwise hide.
void TFormMain::ReportError(const std::string& message) { ::ReportError(FInteraction, message); }

std::string TFormMain::MakePreviewFileName() {
  // The process number keeps two running copies from sharing a file: process 1234 gets
  // tmp1234.htm. No separator is added, so GetTempDir must end with one.
  return GetTempDir() + "tmp" + std::to_string(GetProcessNumber()) + ".htm";
}

// Replaces the text without asking, so a caller with changes to lose must call
// SaveChangesBeforeDropping first. With the name cleared, the next save asks for one.
void TFormMain::NewDocument() {
  RichEditHTML->SetWholeText(SCDoc.GetText());
  MMUndo->Enable(false);
  FFileName.clear();
}

namespace {

const char* const SaveQuestion = "文件已经修改，是否保存？";
const char* const SaveQuestionCaption = "提示";

// The clipboard's plain text; empty when it holds no text.
std::string ClipboardText() {
  // Holds the clipboard open until the function returns, on each path out.
  wxClipboardLocker locker;
  if (!locker) throw TQuorvelError("Cannot open clipboard");
  if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return {};
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return {};
  return std::string(data.GetText().utf8_str());
}

}  // namespace

bool TFormMain::SaveChangesBeforeDropping() {
  if (!RichEditHTML->GetModified()) return true;
  // Any answer but Yes lets the changes go. After Yes, a failed write leaves as an exception, so
  // the caller stops before dropping the text.
  if (FInteraction.AskYesNo(SaveQuestion, SaveQuestionCaption) != IdYes) return true;
  return SaveDocument();
}

void TFormMain::N3Click(wxObject*) {
  if (SaveChangesBeforeDropping()) NewDocument();
}

void TFormMain::N2Click(wxObject*) {
  if (!SaveChangesBeforeDropping()) return;
  std::string path = FOpenDlgFileName;
  if (!FInteraction.ExecuteFileDialog(*OpenDlg, path)) return;
  // Remembered before loading, so the dialog proposes this name again even if the load fails.
  FOpenDlgFileName = path;
  RichEditHTML->LoadFileText(LoadFileBytes(path));
  // Set last: if reading or loading throws, the document keeps its former name and a later save
  // cannot go to the wrong file.
  FFileName = path;
}

void TFormMain::S1Click(wxObject*) { SaveDocument(); }

bool TFormMain::SaveDocument() {
  if (!FFileName.empty()) {
    WriteDocument(FFileName);
    return true;
  }
  std::string path = FSaveDlgFileName;
  if (!FInteraction.ExecuteFileDialog(*SaveDlg, path)) return false;
  FSaveDlgFileName = path;
  WriteDocument(path);
  // Taken only after the write succeeded; after an error an unnamed document stays unnamed.
  FFileName = path;
  return true;
}

void TFormMain::WriteDocument(const std::string& path) {
  std::string bytes;
  try {
    // The whole text is converted before the file is touched, so a character the encoding cannot
    // hold leaves an existing file as it was.
    bytes = RichEditHTML->GetFileText();
  } catch (const TUnsavableLineError& error) {
    throw TQuorvelError("Cannot create file \"" + path + "\". " + error.what() + "; nothing was written");
  }
  SaveFileBytes(path, bytes);
  // Reached only when the write did not throw, so a failed save still counts as modified.
  RichEditHTML->MarkSaved();
}

void TFormMain::FormClose(wxObject*, TCloseAction& Action) {
  // Yes with an unnamed document whose save dialog is cancelled keeps the window open, so the
  // changes the user wanted saved are not lost.
  if (!SaveChangesBeforeDropping()) {
    Action = caNone;
    return;
  }
  Action = caFree;
}

void TFormMain::PMHTMLEditorPopup(wxObject*) {
  const bool selected = !RichEditHTML->GetSelectionEmpty();
  MIPMHTMLCopy->Enable(selected);
  MIPMHTMLCut->Enable(selected);
  MIPMHTMLDel->Enable(selected);
  // Comes last because ClipboardText throws when the clipboard cannot be opened; the popup is then
  // not shown.
  MIPMHTMLPaste->Enable(!ClipboardText().empty());
}

// Copy, cut and delete can be picked only when PMHTMLEditorPopup found a selection, and paste only
// when it found text.
void TFormMain::MIPMHTMLCopyClick(wxObject*) { RichEditHTML->Copy(); }
void TFormMain::MIPMHTMLPasteClick(wxObject*) { RichEditHTML->Paste(); }
void TFormMain::MIPMHTMLCutClick(wxObject*) { RichEditHTML->Cut(); }
void TFormMain::MIPMHTMLDelClick(wxObject*) { RichEditHTML->Clear(); }
