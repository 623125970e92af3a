// The main window: its description, start-up and shut-down, hints, and the commands.
#include "app/MainWindow.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/EncodingMenu.h"
#include "app/ErrorReport.h"
#include "app/FindReplace.h"
#include "app/PlugInWait.h"
#include "app/Preview.h"
#include "app/RecoveryKeeper.h"
#include "app/SaveEncoding.h"
#include "app/SourceEditor.h"
#include "common/AppFolders.h"
#include "common/EditorTexts.h"
#include "common/MessageText.h"
#include "common/RecoveryStore.h"
#include "help/AboutBox.h"
#include "help/Icons.h"
#include "help/Updater.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "plugins/PlugInScan.h"
#include "plugins/PlugInStep.h"
#include "text/CodePage.h"
#include "text/TextLines.h"
#include "ui/AskYesNo.h"
#include "ui/Interaction.h"
#include "ui/MenuShortcuts.h"
#include "ui/WindowFont.h"

namespace {

// How soon a host that ends between calls is reaped. A look costs one system call per host.
constexpr int HostReapInterval = 250;  // ms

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

// The menu commands' shortcuts. Ctrl+Z and Ctrl+Y stay with the source control, whose own undo
// takes back typing; the plug-in steps' Undo has a key of its own beside them.
const char* const NewShortcut = "Ctrl+N";
const char* const OpenShortcut = "Ctrl+O";
const char* const SaveShortcut = "Ctrl+S";
const char* const SaveAsShortcut = "Ctrl+Shift+S";
const char* const ExitShortcut = "Ctrl+Q";
const char* const UndoShortcut = "Ctrl+Alt+Z";

const char* const SavedNote = "已保存";
const char* const RecoveryFailedNote = "无法保存恢复副本：%s";
const char* const RecoverQuestion = "恢复上次未保存的网页？\n\n%s\n\n选“是”打开它（尚未保存），选“否”丢弃它。";
const char* const RecoverCaption = "恢复";

// Both file dialogs show pages of either extension at first, and every file on request.
const char* const HtmlFilter = "网页文件 (*.htm;*.html)|*.htm;*.html|所有文件|";
const char* const OpenDialogTitle = "打开网页";
const char* const SaveDialogTitle = "保存网页";
const char* const SaveAsDialogTitle = "另存为";
const char* const ReplaceFileQuestion = "“%s”已经存在，是否替换它？";
const char* const RecoveredFileChangedText =
    "文件“%s”在这份恢复的网页之后已在磁盘上被修改。保存时会先询问是否覆盖它；也可以用“另存为”保存到别处。";
const char* const RecoveredFileMaybeChangedText =
    "无法确定文件“%s”在这份恢复的网页之后是否在磁盘上被修改过。保存时会先询问是否覆盖它；也可以用“另存为”保存到别处。";
const char* const OverwriteChangedFileQuestion =
    "文件“%s”在这份恢复的网页之后已在磁盘上被修改。\n\n是否用这份网页覆盖它？选“否”不保存。";
const char* const OverwriteMaybeChangedFileQuestion =
    "文件“%s”在这份恢复的网页之后可能已在磁盘上被修改。\n\n是否用这份网页覆盖它？选“否”不保存。";
const char* const ReplaceFileCaption = "确认保存";

wxString FileFilter() { return wxString::FromUTF8(HtmlFilter) + wxFileSelectorDefaultWildcardStr; }

const char* const SelectionHoldsNulText = "选中的文本含有空字符（NUL），插件无法接收它，文档没有改变。";
const char* const SelectionNotInCodePageText = "选中的文本无法转换为插件使用的代码页 %s 再原样转换回来，插件没有运行，文档没有改变。";
const char* const PiecesNotInEncodingText = "插件返回的文本含有页面编码 %s 无法表示的字符，插件的结果没有合并，文档没有改变。";
const char* const StepJoinsCharactersText =
    "合并插件的结果后，第 %lu 行会有不成字符的字节与相邻的字节合成另一个字符，保存后读回的文字将与显示的不同。插件的结果没有合并，文档没有改变。";
const char* const TypingKeptText = "已撤销插件的修改；之后输入的文字可用 Ctrl+Z 取回。";
// While the plug-in folder is scanned: the 插件 menu's last item and the status bar's hint.
const char* const PlugInScanPrefix = "正在加载插件";
const char* const PlugInScanText = "正在加载插件……";
const char* const PlugInScanAskingText = "正在加载插件：%s……";
const char* const DocumentChangedDuringCallText = "插件运行期间文档被修改了，插件的结果没有合并，文档保持修改后的样子。";

// A menu caption that shows name exactly: "&" is no mnemonic, a tab no accelerator, and an
// empty name still gives an item (of one blank).
wxString MenuCaptionOf(const std::string& utf8Name) {
  wxString caption = wxString::FromUTF8(utf8Name);
  caption.Replace("&", "&&");
  caption.Replace("\t", " ");
  if (caption.empty()) caption = " ";
  return caption;
}

// Gives a window not yet shown its size in the toolkit. On GTK under a window manager, the
// window waits for the manager's frame sizes before it is shown, and is then laid out once at
// the placeholder size of 2 by 1 pixels: every control in it reports a negative size.
void GiveSizeBeforeFirstShow(wxTopLevelWindow& window) {
#ifdef __WXGTK__
  GtkAllocation allocation = {0, 0, window.GetSize().x, window.GetSize().y};
  gtk_widget_set_allocation(window.GetHandle(), &allocation);
#else
  (void)window;
#endif
}

}  // namespace

class TMenuItem : public wxMenuItem {
 public:
  TMenuItem(wxMenu* parent, const wxString& caption, const wxString& hint, int tag)
      : wxMenuItem(parent, wxWindow::NewControlId(), caption, hint), Tag(tag) {}
  int Tag;
};

// The event loop runs on while a modal dialog is up, and with it the window's idle work: the
// toolkit's hook on every modal dialog tells when one is.
class TModalDialogCount : public wxModalDialogHook {
 public:
  TModalDialogCount() { Register(); }
  bool AnyUp() const { return FUp > 0; }

 protected:
  int Enter(wxDialog*) override {
    ++FUp;
    return wxID_NONE;  // the dialog shows
  }
  void Exit(wxDialog*) override {
    --FUp;
    wxWakeUpIdle();  // the work that waited goes on at the next pass
  }

 private:
  int FUp = 0;
};

TMainWindow::TMainWindow(TInteraction& interaction, const std::string& plugInDir)
    : wxFrame(nullptr, wxID_ANY, "Quorvel", wxPoint(177, 116), wxSize(544, 380)),
      NewPageTemplate(TemplateLines),
      FInteraction(interaction),
      FModalDialogs(std::make_unique<TModalDialogCount>()) {
  StartPlugInScan(plugInDir);
  BuildDescription();
  Bind(wxEVT_CLOSE_WINDOW, &TMainWindow::OnCloseWindow, this);
  StartRecoveryKeeping();
  FHostReaper.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (FPlugInCalls == 0 && !FPlugInHosts.ReapEnded()) FHostReaper.Stop();
  });
  Run([this] { OnCreate(this); });
}

TMainWindow::~TMainWindow() { OnDestroy(this); }

void TMainWindow::BuildDescription() {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  const wxFont font = MakeWindowFont("MS Sans Serif", 11);
  SetFont(font);
  SetIcons(AppIconBundle());

  Tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  SourceTab = new wxPanel(Tabs);
  PreviewTab = new wxPanel(Tabs);
  SourceEditor = new TSourceEditor(SourceTab, font);
  // Text or files dropped on the editor would change the page under a running plug-in call: the
  // drop is refused then, like every command.
  const auto refuseDuringCall = [this](wxStyledTextEvent& event) {
    if (PlugInCallInProgress()) event.SetDragResult(wxDragNone);
    else event.Skip();
  };
  SourceEditor->Bind(wxEVT_STC_DRAG_OVER, refuseDuringCall);
  SourceEditor->Bind(wxEVT_STC_DO_DROP, refuseDuringCall);
  auto* htmlSizer = new wxBoxSizer(wxVERTICAL);
  htmlSizer->Add(SourceEditor, 1, wxEXPAND);
  SourceTab->SetSizer(htmlSizer);
  Tabs->AddPage(SourceTab, "HTML", true);
  Tabs->AddPage(PreviewTab, wxString::FromUTF8("预览"), false);
  SetPreviewBrowser(std::make_unique<TPreviewBrowser>(PreviewTab));
  Tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    event.Skip();
    // The tab shows at once, also during a plug-in's call; the preview only reads the text.
    Run([this] { OnTabChange(Tabs); });
  });

  // Ctrl+Tab and Ctrl+Shift+Tab change tabs from anywhere in the window: Tab itself belongs to
  // the source editor.
  // A menu shortcut the toolkit let through runs its command here.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_TAB && event.ControlDown() && !event.AltDown())
      Tabs->AdvanceSelection(!event.ShiftDown());
    else if (MenuBar == nullptr || !RunMenuShortcut(*this, *MenuBar, event))
      event.Skip();
  });

  // Replace All gathers its matches and Find searches a slice at each pass of the event loop;
  // not during a plug-in's call, whose step the replacement would run into, nor under a modal
  // dialog: the text must not change under a question about it, or under Open's dialog, which
  // would then drop the replaced page without asking.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    if (FPlugInCalls > 0 || FModalDialogs->AnyUp()) return;
    if (FFind != nullptr) ContinueFind();
    if (FReplaceAll != nullptr) ContinueReplaceAll();
    if (FFind != nullptr || FReplaceAll != nullptr) event.RequestMore();
  });

  // The hint at the left as always; the page's encoding and the caret's place in small fields
  // at the right.
  StatusBar = CreateStatusBar(3);
  const int widths[] = {-1, StatusBar->GetTextExtent("windows-1252").GetWidth() + 24,
                        StatusBar->GetTextExtent(wxString::FromUTF8(CaretPlaceText(1000000, 1000))).GetWidth() + 24};
  StatusBar->SetStatusWidths(3, widths);
  SourceEditor->SetModifiedHandler([this] {
    ShowTitle();
    if (FRecovery) FRecovery->Changed();
  });
  // Ctrl+Z over an Undo that changed the encoding brings the encoding back with the text.
  SourceEditor->SetEncodingHandler([this] { ShowEncoding(); });
  SourceEditor->Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event) {
    if (FRecovery) FRecovery->Changed();
    event.Skip();
  });
  SourceEditor->Bind(wxEVT_STC_UPDATEUI, [this](wxStyledTextEvent& event) {
    ShowCaretPlace();
    event.Skip();
  });
  BuildMenus();
  BuildEditorMenu();
  GiveSizeBeforeFirstShow(*this);
}

wxFileDialog& TMainWindow::OpenDialog() {
  if (!OpenFileDialog) {
    OpenFileDialog = std::make_unique<wxFileDialog>(this, wxString::FromUTF8(OpenDialogTitle), wxEmptyString,
                                                    wxEmptyString, FileFilter(), wxFD_OPEN);
    // Set again: GTK's dialog shows the title given when it is made but does not report it.
    OpenFileDialog->SetTitle(wxString::FromUTF8(OpenDialogTitle));
  }
  return *OpenFileDialog;
}

wxFileDialog& TMainWindow::SaveDialog() {
  if (!SaveFileDialog) {
    SaveFileDialog = std::make_unique<wxFileDialog>(this, wxString::FromUTF8(SaveDialogTitle), wxEmptyString,
                                                    wxEmptyString, FileFilter(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    SaveFileDialog->SetTitle(wxString::FromUTF8(SaveDialogTitle));
  }
  return *SaveFileDialog;
}

wxMenuItem* TMainWindow::AddItem(wxMenu* menu, const char* caption, void (TMainWindow::*handler)(wxObject*),
                                  const char* shortcut) {
  // The shortcut after a tab both shows in the menu and becomes the window's accelerator.
  wxString label = wxString::FromUTF8(caption);
  if (shortcut != nullptr) label << '\t' << shortcut;
  wxMenuItem* item = menu->Append(wxWindow::NewControlId(), label);
  if (handler != nullptr)
    Bind(
        wxEVT_MENU, [this, handler](wxCommandEvent&) { RunCommand([&] { (this->*handler)(this); }); },
        item->GetId());
  return item;
}

void TMainWindow::BuildMenus() {
  MenuBar = new wxMenuBar;
  FileMenu = new wxMenu;
  NewItem = AddItem(FileMenu, "新建(&N)", &TMainWindow::OnNew, NewShortcut);
  OpenItem = AddItem(FileMenu, "打开(&O)", &TMainWindow::OnOpen, OpenShortcut);
  SaveItem = AddItem(FileMenu, "保存(&S)", &TMainWindow::OnSave, SaveShortcut);
  SaveAsItem = AddItem(FileMenu, "另存为(&A)...", &TMainWindow::OnSaveAs, SaveAsShortcut);
  ExitItem = AddItem(FileMenu, "退出(&X)", &TMainWindow::OnExit, ExitShortcut);
  EditMenu = new wxMenu;
  UndoItem = AddItem(EditMenu, "撤销(&C)", &TMainWindow::OnUndo, UndoShortcut);
  EditMenu->AppendSeparator();
  FindItem = AddItem(EditMenu, "查找(&F)", &TMainWindow::OnFind, "Ctrl+F");
  FindNextItem = AddItem(EditMenu, "查找下一个(&N)", &TMainWindow::OnFindNext, "F3");
  FindPreviousItem = AddItem(EditMenu, "查找上一个(&V)", &TMainWindow::OnFindPrevious, "Shift+F3");
  ReplaceItem = AddItem(EditMenu, "替换(&R)", &TMainWindow::OnReplace, "Ctrl+H");
  EditMenu->AppendSeparator();
  GoToLineItem = AddItem(EditMenu, "转到行(&G)", &TMainWindow::OnGoToLine, "Ctrl+G");
  PlugInMenu = new wxMenu;
  HelpMenu = new wxMenu;
  AboutItem = AddItem(HelpMenu, "关于(&A)", &TMainWindow::OnAbout);
  UpgradeItem = AddItem(HelpMenu, "在线升级(&U)", &TMainWindow::OnOnlineUpgrade);
  MenuBar->Append(FileMenu, wxString::FromUTF8("文件(&F)"));
  MenuBar->Append(EditMenu, wxString::FromUTF8("编辑(&E)"));
  MenuBar->Append(PlugInMenu, wxString::FromUTF8("插件(&P)"));
  MenuBar->Append(HelpMenu, wxString::FromUTF8("帮助(&H)"));
  SetMenuBar(MenuBar);
  FEncodingMenu = std::make_unique<TEncodingMenu>(
      *this, *FileMenu, *SourceEditor,
      TEncodingCommands{[this](const std::function<void()>& command) { RunCommand(command); },
                        [this](const TPageText& before, const TPlugInStep& step, const TPageEncoding& encoding) {
                          ApplyStep(before, step, &encoding);
                        },
                        [this] { return SaveDocument(); }, [this] { ShowEncoding(); }, [this] { return FFileName; }});
}

void TMainWindow::BuildEditorMenu() {
  EditorMenu = std::make_unique<wxMenu>();
  CopyItem = AddItem(EditorMenu.get(), "复制(&C)", &TMainWindow::OnCopy);
  PasteItem = AddItem(EditorMenu.get(), "粘贴(&P)", &TMainWindow::OnPaste);
  CutItem = AddItem(EditorMenu.get(), "剪切(&X)", &TMainWindow::OnCut);
  DeleteItem = AddItem(EditorMenu.get(), "删除(&D)", &TMainWindow::OnDelete);
  SourceEditor->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    if (FPlugInCalls == 0 && Run([this] { OnEditorMenuPopup(this); })) SourceEditor->PopupMenu(EditorMenu.get());
  });
}

void TMainWindow::StartPlugInScan(const std::string& plugInDir) {
  // Without the program's own folder there is no plug-in folder: nothing is loaded from elsewhere.
  const std::filesystem::path appDir = GetAppDir();
  FPlugInDir = !plugInDir.empty() ? plugInDir : appDir.empty() ? std::string() : PathToUtf8(appDir / "PlugIns" / "");
  if (FPlugInDir.empty()) return;
  try {
    // The news is taken on the window's thread; the scan ends before the window does.
    FPlugInScan = std::make_unique<TPlugInScan>(FPlugInDir, [this] { CallAfter(&TMainWindow::TakeScanNews); });
  } catch (const std::system_error&) {
    // No thread for it: the scan runs when the menu is built.
  }
}

void TMainWindow::StartRecoveryKeeping() {
  const std::filesystem::path folder = GetUserStateFolder();
  FRecovery = std::make_unique<TRecoveryKeeper>(
      folder.empty() ? nullptr : std::make_unique<TRecoveryStore>(folder),
      [this] { return SourceEditor->GetModified(); },
      [this] {
        return TRecoveryPage{SourceEditor->CopyUtf8Text(), SourceEditor->Encoding(), FFileName, FFileStamp,
                             FFileStampKnown};
      },
      [this](const std::string& error) {
        StatusBar->SetStatusText(wxString::Format(wxString::FromUTF8(RecoveryFailedNote), wxString::FromUTF8(error)));
      });
}

bool TMainWindow::OfferRecovery() {
  TRecoveryStore* store = FRecovery->Store();
  if (store == nullptr) return false;
  std::optional<TLeftCopy> left = store->ClaimLeftCopy();
  if (!left) return false;
  const std::string name = left->Copy.FileName.empty() ? std::string(UntitledPageName) : PathToUtf8(left->Copy.FileName);
  switch (FInteraction.AskYesNo(
      wxString::Format(wxString::FromUTF8(RecoverQuestion), wxString::FromUTF8(name)).utf8_string(), RecoverCaption)) {
    case IdYes:
      // This window's own copy is on the disk before the left one goes; without it, the left
      // one stays.
      if (RecoverPage(left->Copy)) store->Discard(*left);
      return true;
    case IdNo:
      store->Discard(*left);
      return false;
    default:
      // Neither answer: the copy stays for a later start.
      return false;
  }
}

bool TMainWindow::RecoverPage(const TRecoveryCopy& copy) {
  if (copy.Utf8Text) {
    // The text as it was typed, in the page's encoding, which cannot hold all of it yet.
    SourceEditor->LoadFileText(TFileText(copy.Bytes), TPageEncoding{TPageEncoding::Utf8, {}, false});
    SourceEditor->SetEncoding(copy.Encoding);
  } else {
    // The copy's encoding holds the codes the page uses for characters with several (Shift_JIS
    // 87 9A for U+2235), so its bytes read as the editor showed them.
    SourceEditor->LoadFileText(TFileText(copy.Bytes), copy.Encoding);
  }
  UndoItem->Enable(false);
  FUndoStack->Clear();
  FFileName = copy.FileName;
  FFileStamp = copy.FileStamp;
  FFileStampKnown = copy.FileStampKnown;
  SourceEditor->MarkModified();
  const bool adopted = FRecovery->Adopt(copy);
  ShowEncoding();
  ShowTitle();
  ShowCaretPlace();
  RefreshPreview();
  // A file changed since the copy's editor last read or wrote it holds someone's work too.
  const std::optional<TFileStamp> now = FFileName.empty() ? std::nullopt : FileStampOf(FFileName);
  if (!now) FOverwriteQuestion = TOverwriteQuestion::NotAsked;
  else if (!copy.FileStampKnown) FOverwriteQuestion = TOverwriteQuestion::MaybeChanged;
  else if (now != copy.FileStamp) FOverwriteQuestion = TOverwriteQuestion::Changed;
  if (FOverwriteQuestion == TOverwriteQuestion::NotAsked) return adopted;
  const char* const text =
      FOverwriteQuestion == TOverwriteQuestion::Changed ? RecoveredFileChangedText : RecoveredFileMaybeChangedText;
  FInteraction.ShowMessage(wxString::Format(wxString::FromUTF8(text), WxOfPath(FFileName)).utf8_string());
  return adopted;
}

bool TMainWindow::MayOverwriteChangedFile() {
  const char* const question = FOverwriteQuestion == TOverwriteQuestion::Changed ? OverwriteChangedFileQuestion
                                                                                 : OverwriteMaybeChangedFileQuestion;
  return FInteraction.AskYesNo(wxString::Format(wxString::FromUTF8(question), WxOfPath(FFileName)).utf8_string(),
                               ReplaceFileCaption) == IdYes;
}

void TMainWindow::KeepFileStamp(const std::filesystem::path& path) {
  FFileStamp = FileStampOf(path);
  FFileStampKnown = true;
  FOverwriteQuestion = TOverwriteQuestion::NotAsked;
}

void TMainWindow::OnCreate(wxObject*) {
  FPreviewFile = MakePreviewFileName();
  FPlugInList.clear();
  if (FPlugInScan) {
    // The window does not wait for the scan: the menu fills as the libraries answer, and its
    // last item says which one the scan waits for.
    FPlugInScanItem = PlugInMenu->Append(wxWindow::NewControlId(), wxString::FromUTF8(PlugInScanText));
    FPlugInScanItem->Enable(false);
    StatusBar->SetStatusText(wxString::FromUTF8(PlugInScanText), 0);
  } else if (!FPlugInDir.empty()) {
    // A misbehaving library must not keep the window from opening: its error is reported and
    // start-up goes on.
    Run([this] { LoadPlugIns(FPlugInDir); });
    BuildPlugInMenu();
  }
  FUndoStack = std::make_unique<TUndoStack>();
  FHintRouted = true;
  NewDocument();
}

void TMainWindow::OnDestroy(wxObject*) {
  // A scan still running is stopped: the library it waits for is given up with its host.
  FPlugInScan.reset();
  FPlugInList.clear();
  FUndoStack.reset();
  // The preview's copy of the page is the window's own: it goes with the window, not left in the
  // user's temporary folder.
  std::error_code ignored;
  std::filesystem::remove(FPreviewFile, ignored);
}

void TMainWindow::OnExit(wxObject*) { Close(); }

void TMainWindow::OnCloseWindow(wxCloseEvent& event) {
  if (FPlugInCalls > 0) {
    // The window must outlive the plug-in's call: the close waits until the call returns, and
    // the user is offered to stop the plug-in meanwhile.
    FCloseRequested = true;
    if (FPlugInWait != nullptr) FPlugInWait->OfferStop();
    if (event.CanVeto()) event.Veto();
    return;
  }
  TCloseAction action = caHide;
  const bool ok = Run([&] { OnClose(this, action); });
  if (!ok || action == caNone) {
    // An error while closing, or a handler that keeps the window, abandons the close.
    if (event.CanVeto()) {
      event.Veto();
      return;
    }
  }
  Destroy();
}

void TMainWindow::SetAppHint(const std::string& hint) {
  if (hint == FAppHint) return;
  FAppHint = hint;
  if (FHintRouted) ShowAppHint(this);
}

void TMainWindow::ShowAppHint(wxObject*) {
  StatusBar->SetStatusText(wxString::FromUTF8(FAppHint));
  StatusBar->Update();
}

void TMainWindow::DoGiveHelp(const wxString& text, bool show) {
  SetAppHint(show ? GetLongHint(std::string(text.utf8_str())) : std::string());
}

void TMainWindow::ReportError(const std::string& message) { ::ReportError(FInteraction, message); }

std::filesystem::path TMainWindow::MakePreviewFileName() {
  // The process id stands in for a window handle: distinct among running instances and fixed
  // for the life of one.
  return ::MakePreviewFileName(GetTempDir(), GetProcessNumber());
}

void TMainWindow::NewDocument() {
  // The template is in the document code page.
  SourceEditor->SetEncoding(TPageEncoding{});
  SourceEditor->SetWholeText(TPageText(NewPageTemplate.GetText()));
  DropSearches();
  ShowEncoding();
  UndoItem->Enable(false);
  FUndoStack->Clear();
  FFileName.clear();
  KeepFileStamp({});
  ShowTitle();
  ShowCaretPlace();
  RefreshPreview();
}

void TMainWindow::ShowTitle() {
  const wxString title = wxString::FromUTF8(WindowTitleOf(FFileName, SourceEditor->GetModified()));
  if (GetTitle() != title) SetTitle(title);
}

void TMainWindow::ShowCaretPlace() {
  const wxString place = wxString::FromUTF8(CaretPlaceText(SourceEditor->CaretLine(), SourceEditor->CaretColumn()));
  if (StatusBar->GetStatusText(2) != place) StatusBar->SetStatusText(place, 2);
}

void TMainWindow::ShowEncoding() {
  StatusBar->SetStatusText(wxString::FromUTF8(EncodingDisplayName(SourceEditor->Encoding())), 1);
}

void TMainWindow::LoadPlugIns(const std::string& Dir) { FPlugInList = ScanPlugIns(Dir); }

void TMainWindow::BuildPlugInMenu() {
  for (std::size_t i = 0; i < FPlugInList.size(); ++i) AddPlugInItem(i);
}

void TMainWindow::AddPlugInItem(std::size_t index) {
  auto* item = new TMenuItem(PlugInMenu, MenuCaptionOf(DocumentToUtf8(FPlugInList[index].Name)),
                             wxString::FromUTF8(DocumentToUtf8(FPlugInList[index].Description)),
                             static_cast<int>(index));
  if (FPlugInScanItem != nullptr) PlugInMenu->Insert(PlugInMenu->GetMenuItemCount() - 1, item);
  else PlugInMenu->Append(item);
  FPlugInItems.push_back(item);
  Bind(
      wxEVT_MENU,
      [this, item](wxCommandEvent&) {
        if (PlugInCallInProgress()) return;
        // The whole command counts as the call: a close asked for during it waits until the
        // messages the command shows after the call are closed too.
        const TPlugInCallScope command(*this);
        Run([&] { OnPlugIn(item); });
      },
      item->GetId());
}

void TMainWindow::TakeScanNews() {
  // A plug-in's call holds its entry of the list: the news waits until the call has returned.
  if (!FPlugInScan || FPlugInCalls > 0) return;
  TPlugInScan::TNews news = FPlugInScan->TakeNews();
  for (TPlugInInfo& plugIn : news.Found) {
    FPlugInList.push_back(std::move(plugIn));
    AddPlugInItem(FPlugInList.size() - 1);
  }
  if (!news.Done) {
    ShowScanProgress(news.Asking);
    return;
  }
  FPlugInScan.reset();
  PlugInMenu->Destroy(FPlugInScanItem);
  FPlugInScanItem = nullptr;
  if (StatusBar->GetStatusText(0).StartsWith(wxString::FromUTF8(PlugInScanPrefix)))
    StatusBar->SetStatusText(wxString::FromUTF8(FAppHint), 0);
  // A scan that could not run is reported as any start-up error; the window stays.
  if (news.Error) ReportError(*news.Error);
}

void TMainWindow::ShowScanProgress(const std::string& asking) {
  const auto textOf = [&](const wxString& name) {
    return asking.empty() ? wxString::FromUTF8(PlugInScanText)
                          : wxString::Format(wxString::FromUTF8(PlugInScanAskingText), name);
  };
  const wxString caption = textOf(MenuCaptionOf(asking));
  if (FPlugInScanItem->GetItemLabel() != caption) FPlugInScanItem->SetItemLabel(caption);
  // The status bar says it too, unless it shows something else meanwhile (a hint, a note).
  const wxString text = textOf(wxString::FromUTF8(asking));
  const wxString shown = StatusBar->GetStatusText(0);
  if ((shown.empty() || shown.StartsWith(wxString::FromUTF8(PlugInScanPrefix))) && shown != text)
    StatusBar->SetStatusText(text, 0);
}

void TMainWindow::OnPlugIn(wxObject* Sender) {
  const TPlugInInfo& plugIn = FPlugInList.at(static_cast<std::size_t>(static_cast<TMenuItem*>(Sender)->Tag));
  // Everything the step starts from is taken before the call: whatever happens while the
  // plug-in runs, the step is worked out from this state or not at all.
  const TPageWithSelection page = SourceEditor->GetPageWithSelection();
  const std::string_view selected =
      page.Text.View().substr(page.Selection.Start, page.Selection.End - page.Selection.Start);
  if (selected.find('\0') != std::string_view::npos) {
    // The plug-in would read the selection only up to the NUL, yet all of it would be replaced.
    FInteraction.ShowMessage(SelectionHoldsNulText);
    return;
  }
  const std::uint64_t changesBefore = SourceEditor->ChangeCount();
  const std::optional<TPagePieces> pieces = CallPlugIn(plugIn, TPageText(selected));
  if (!pieces) return;
  if (SourceEditor->ChangeCount() != changesBefore) {
    FInteraction.ShowMessage(DocumentChangedDuringCallText);
    return;
  }
  const TPlugInStep step = ComputePlugInStep(page.Text, page.Selection, *pieces);
  try {
    CheckStepReadsAsShown(step, SourceEditor->ShownText(), page.ShownSelection, *pieces,
                          SourceEditor->Encoding());
  } catch (const TStepJoinsCharactersError& error) {
    FInteraction.ShowMessage(
        wxString::Format(wxString::FromUTF8(StepJoinsCharactersText), static_cast<unsigned long>(error.Line))
            .utf8_string());
    return;
  }
  ApplyStep(TPageText(CanonicalWholeText(page.Text.View())), step);
}

std::optional<TPagePieces> TMainWindow::CallPlugIn(const TPlugInInfo& plugIn, const TPageText& selected) {
  // Plug-ins read and write the document code page whatever the page's own encoding.
  const TPageEncoding encoding = PieceEncoding(SourceEditor->Encoding());
  TCodePageText selection;
  try {
    selection = PageToCodePage(selected, encoding);
  } catch (const TNotInCodePageError&) {
    FInteraction.ShowMessage(wxString::Format(wxString::FromUTF8(SelectionNotInCodePageText),
                                              wxString::FromUTF8(DocumentCodePageName()))
                                 .utf8_string());
    return std::nullopt;
  }
  TPlugInResult result;
  {
    const TPlugInCallScope call(*this);
    try {
      // The plug-in runs in its host; meanwhile the window paints, takes no input and after a
      // while offers to stop the plug-in. The box is gone before any message shows.
      TPlugInWait wait(this, DocumentToUtf8(plugIn.Name), &FPlugInWait);
      result = FPlugInHosts.Invoke(FPlugInDir, plugIn, NativeHandleOf(this), selection.View(),
                                   [&wait](std::chrono::milliseconds elapsed, long host) { return wait(elapsed, host); });
    } catch (const TPlugInLoadError& error) {
      FInteraction.ShowMessage(error.what());
      return std::nullopt;
    } catch (const TPlugInCrashError& error) {
      // Plain boxes like the load error's: the message is whole as it stands.
      FInteraction.ShowMessage(error.what());
      return std::nullopt;
    } catch (const TPlugInStoppedError& error) {
      FInteraction.ShowMessage(error.what());
      return std::nullopt;
    }
  }
  if (!result.Applied) return std::nullopt;
  try {
    const auto back = [&](const std::string& piece) { return CodePageToPage(TCodePageText(piece), encoding); };
    return TPagePieces{back(result.Fragment), back(result.BodyTail), back(result.BodyAttributes),
                       back(result.HeadTail)};
  } catch (const TUnrepresentableCharError&) {
    FInteraction.ShowMessage(wxString::Format(wxString::FromUTF8(PiecesNotInEncodingText),
                                              wxString::FromUTF8(EncodingDisplayName(SourceEditor->Encoding())))
                                 .utf8_string());
    return std::nullopt;
  }
}

void TMainWindow::ApplyStep(const TPageText& before, const TPlugInStep& step, const TPageEncoding* encoding) {
  // The editor first: a step it refuses (too large, out of memory) leaves the text and the undo
  // stack untouched, so no level of the stack is dropped for nothing. What can fail in the
  // bookkeeping comes before the push, and a push that fails takes the step back.
  TPageEncoding beforeEncoding = SourceEditor->Encoding();
  if (encoding != nullptr) SourceEditor->SetEncoding(*encoding);
  try {
    SourceEditor->ReplaceChangedPart(step.Text, step.Caret);
  } catch (...) {
    SourceEditor->SetEncoding(beforeEncoding);
    throw;
  }
  try {
    FUndoStack->Push(TSnapshot{before, beforeEncoding});
  } catch (...) {
    SourceEditor->SetEncoding(beforeEncoding);
    SourceEditor->ReplaceChangedPart(before);
    throw;
  }
  UndoItem->Enable(true);
  // The program's own replacement must not pass for an unchanged document: closing would
  // otherwise drop a plug-in's work or an Undo without asking.
  SourceEditor->MarkModified();
  RefreshPreview();
}

void TMainWindow::OnUndo(wxObject*) {
  if (FUndoStack->IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  // The snapshot leaves the stack only once the editor holds it.
  const TSnapshot snapshot = FUndoStack->Top();
  // The snapshot comes back in its own encoding, which may be another page's after an Open.
  const TPageEncoding current = SourceEditor->Encoding();
  // Text typed since the step (or since an Open: every program's replacement empties the
  // control's undo record) is not thrown away without a word: the snapshot goes in as one step of
  // the control's own undo, which takes the typed text back whole, in its encoding.
  const bool typedSince = SourceEditor->CanUndo();
  if (typedSince) {
    SourceEditor->ReplaceChangedPartUndoably(snapshot.Text, snapshot.Encoding);
  } else {
    SourceEditor->SetEncoding(snapshot.Encoding);
    try {
      SourceEditor->ReplaceChangedPart(snapshot.Text);
    } catch (...) {
      SourceEditor->SetEncoding(current);
      throw;
    }
  }
  FUndoStack->DropNewest();
  ShowEncoding();
  if (FUndoStack->IsEmpty()) UndoItem->Enable(false);
  SourceEditor->MarkModified();
  if (typedSince) StatusBar->SetStatusText(wxString::FromUTF8(TypingKeptText), 0);
  RefreshPreview();
}

TMainWindow::TPlugInCallScope::TPlugInCallScope(TMainWindow& window) : FWindow(window) { ++FWindow.FPlugInCalls; }

TMainWindow::TPlugInCallScope::~TPlugInCallScope() {
  --FWindow.FPlugInCalls;
  // However the call ended, a host it leaves running is looked after: one that ends later is
  // reaped while the window idles.
  if (FWindow.FPlugInCalls == 0 && !FWindow.FHostReaper.IsRunning()) FWindow.FHostReaper.Start(HostReapInterval);
  // The scan's news held back during the call.
  if (FWindow.FPlugInCalls == 0 && FWindow.FPlugInScan) FWindow.CallAfter(&TMainWindow::TakeScanNews);
  // A close asked for while the plug-in ran is carried out now, with its question.
  if (FWindow.FPlugInCalls == 0 && FWindow.FCloseRequested) {
    FWindow.FCloseRequested = false;
    FWindow.CallAfter([window = &FWindow] { window->Close(); });
  }
}

namespace {

const char* const SaveQuestion = "文件已经修改，是否保存？";
const char* const SaveQuestionCaption = "提示";

// The clipboard's plain text; empty when it holds no text.
std::string ClipboardText() {
  wxClipboardLocker locker;
  if (!locker) throw TQuorvelError("Cannot open clipboard");
  if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return {};
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return {};
  return std::string(data.GetText().utf8_str());
}

}  // namespace

bool TMainWindow::SaveChangesBeforeDropping() {
  if (!SourceEditor->GetModified()) return true;
  switch (FInteraction.AskYesNo(SaveQuestion, SaveQuestionCaption)) {
    case IdYes: return SaveDocument();
    case IdNo: return true;
    // Escape or the box's close button: neither answer, so the command is abandoned and the
    // document stays.
    default: return false;
  }
}

void TMainWindow::OnNew(wxObject*) {
  if (SaveChangesBeforeDropping()) NewDocument();
}

void TMainWindow::OnOpen(wxObject*) {
  if (!SaveChangesBeforeDropping()) return;
  std::filesystem::path path = FOpenDialogFileName;
  if (!FInteraction.ExecuteFileDialog(OpenDialog(), path)) return;
  OpenFile(path);
}

void TMainWindow::OpenFile(const std::filesystem::path& path) {
  FOpenDialogFileName = path;
  // Refused before it is read: the control could not hold it, and the open document stays.
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > SourceEditor->TextLimit()) throw TTextTooLargeError(SourceEditor->TextLimit());
  TFileText bytes(LoadFileBytes(path));
  const TPageEncoding encoding = DetectPageEncoding(bytes.View());
  SourceEditor->LoadFileText(std::move(bytes), encoding);
  DropSearches();
  ShowEncoding();
  FFileName = path;
  KeepFileStamp(path);
  ShowTitle();
  ShowCaretPlace();
  RefreshPreview();
}

void TMainWindow::OnSave(wxObject*) { SaveDocument(); }

void TMainWindow::OnSaveAs(wxObject*) { SaveDocumentAs(); }

bool TMainWindow::SaveDocument() {
  if (FFileName.empty()) return SaveDocumentAs();
  // Answered No, the save is abandoned as a cancelled one: the page stays, for Save As.
  if (FOverwriteQuestion != TOverwriteQuestion::NotAsked && !MayOverwriteChangedFile()) return false;
  return WriteDocument(FFileName);
}

bool TMainWindow::SaveDocumentAs() {
  // The page's name (or a new page's) in its own folder, else in the folder saved to last.
  std::filesystem::path path = ProposedSaveName(FFileName);
  if (!FFileName.empty()) path = FFileName.parent_path() / path;
  else if (!FSaveDialogFileName.empty()) path = FSaveDialogFileName.parent_path() / path;
  wxFileDialog& dialog = SaveDialog();
  dialog.SetTitle(wxString::FromUTF8(FFileName.empty() ? SaveDialogTitle : SaveAsDialogTitle));
  if (!FInteraction.ExecuteFileDialog(dialog, path)) return false;
  FSaveDialogFileName = path;
  // A name typed without an extension becomes a page; the dialog asked about the name as typed,
  // so a page of the completed name is not replaced without a question.
  const std::filesystem::path completed = WithPageExtension(path);
  if (completed != path) {
    std::error_code ignored;
    if (std::filesystem::exists(completed, ignored) &&
        FInteraction.AskYesNo(wxString::Format(wxString::FromUTF8(ReplaceFileQuestion), WxOfPath(completed.filename()))
                                  .utf8_string(),
                              ReplaceFileCaption) != IdYes)
      return false;
    path = completed;
  }
  if (!WriteDocument(path)) return false;
  FFileName = path;
  ShowTitle();
  // The page's folder is now another: the preview shown resolves its relative places there.
  RefreshPreview();
  return true;
}

bool TMainWindow::WriteDocument(const std::filesystem::path& path) {
  // The note of an earlier save goes first: a save that fails must not leave it standing.
  if (StatusBar->GetStatusText(0) == wxString::FromUTF8(SavedNote)) StatusBar->SetStatusText(wxString());
  // A page whose declaration names another encoding is converted to it, or kept, as the user says.
  const std::optional<TPageEncoding> encoding = ChooseSaveEncoding(FInteraction, *SourceEditor);
  if (!encoding) return false;
  TFileText bytes;
  try {
    bytes = SourceEditor->GetFileTextIn(*encoding);
  } catch (const TUnsavableLineError& error) {
    throw TQuorvelError("Cannot create file \"" + PathToUtf8(path) + "\". " + error.what() + "; nothing was written");
  }
  SaveFileBytes(path, bytes.View());
  KeepFileStamp(path);
  if (*encoding != SourceEditor->Encoding()) {
    SourceEditor->SetEncoding(*encoding);
    ShowEncoding();
  }
  SourceEditor->MarkSaved();
  // A short sign that the save happened; the next hint takes its place.
  StatusBar->SetStatusText(wxString::FromUTF8(SavedNote));
  return true;
}

void TMainWindow::OnClose(wxObject*, TCloseAction& Action) {
  // Yes with an unnamed document whose save dialog is cancelled keeps the window open, so the
  // changes the user wanted saved are not lost.
  if (!SaveChangesBeforeDropping()) {
    Action = caNone;
    return;
  }
  // Saved, or given up with No: nothing is left to recover.
  FRecovery->Drop();
  Action = caFree;
}

void TMainWindow::OnEditorMenuPopup(wxObject*) {
  const bool selected = !SourceEditor->GetSelectionEmpty();
  CopyItem->Enable(selected);
  CutItem->Enable(selected);
  DeleteItem->Enable(selected);
  PasteItem->Enable(!ClipboardText().empty());
}

void TMainWindow::OnCopy(wxObject*) { SourceEditor->Copy(); }
void TMainWindow::OnPaste(wxObject*) { SourceEditor->Paste(); }
void TMainWindow::OnCut(wxObject*) { SourceEditor->Cut(); }
void TMainWindow::OnDelete(wxObject*) { SourceEditor->Clear(); }

void TMainWindow::OnTabChange(wxObject*) {
  // A saved page's copy resolves relative places against the page's own folder.
  // The base element goes into the page's text, then into the file's form: a UTF-16 page gets it
  // in UTF-16 after its mark.
  FPreview->SetPageUrl(PreviewPageUrl(FFileName));
  PreviewTabChanged(
      Tabs->GetSelection(),
      [this] {
        const TPageEncoding encoding = SourceEditor->Encoding();
        const TPageText page = FileToPageText(SourceEditor->GetFileText(), encoding);
        return PageTextToFile(TPageText(PreviewCopyOf(page.Bytes, FFileName)), encoding).Bytes;
      },
      FPreviewFile, *FPreview);
}

void TMainWindow::RefreshPreview() {
  if (Tabs->GetSelection() == 1) OnTabChange(this);
}

void TMainWindow::SetPreviewBrowser(std::unique_ptr<TPreviewBrowser> browser) {
  FPreview = std::move(browser);
  // Links the preview does not show go to the desktop's browser.
  FPreview->SetLinkOpener([this](const std::string& url) { FInteraction.ShellOpen(this, url); });
}

void TMainWindow::OnAbout(wxObject*) { ShowAboutBox(nullptr, FInteraction); }

void TMainWindow::OnOnlineUpgrade(wxObject*) { StartUpdater(this, FInteraction); }
