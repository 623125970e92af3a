// The main window: the HTML source editor, the preview, the menus and every command.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/BigStringContainer.h"
#include "platform/PageEncoding.h"
#include "platform/TextKinds.h"
#include "plugins/PlugInHost.h"
#include "plugins/PlugInStep.h"
#include "undo/uUndoStack.h"

class wxFileDialog;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxNotebook;
class wxPanel;
class wxStatusBar;
class THtmlEditor;
class TInteraction;
class TPreviewBrowser;

// A menu item that carries a number, as the plug-in items carry their plug-in's index.
class TMenuItem;

// What a closing handler decides about the window.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TFormMain : public wxFrame {
 public:
  // Builds the window from its description, then runs FormCreate. The interaction seam must
  // outlive the window.
  explicit TFormMain(TInteraction& interaction);
  ~TFormMain() override;

  // Handlers; each takes the sender and ignores it.
  void FormCreate(wxObject* Sender);
  void FormDestroy(wxObject* Sender);
  void FormClose(wxObject* Sender, TCloseAction& Action);
  void X1Click(wxObject* Sender);
  void ShowAppHint(wxObject* Sender);
  void N3Click(wxObject* Sender);
  void N2Click(wxObject* Sender);
  void S1Click(wxObject* Sender);
  void PMHTMLEditorPopup(wxObject* Sender);
  void MIPMHTMLCopyClick(wxObject* Sender);
  void MIPMHTMLPasteClick(wxObject* Sender);
  void MIPMHTMLCutClick(wxObject* Sender);
  void MIPMHTMLDelClick(wxObject* Sender);
  void PlugInMenuClick(wxObject* Sender);
  void MMUndoClick(wxObject* Sender);
  void PageCtrlChange(wxObject* Sender);
  void A1Click(wxObject* Sender);
  void N4Click(wxObject* Sender);

  // The application's hint: the long part of the hint of what is highlighted. Changing it
  // raises the hint event once it is routed (FormCreate does that).
  void SetAppHint(const std::string& hint);
  const std::string& AppHint() const { return FAppHint; }
  // The frame's menu help: the highlighted item's hint becomes the application's hint.
  void DoGiveHelp(const wxString& text, bool show) override;

  // Runs a handler the way the message loop does: an error that leaves it goes to the
  // application's error report. Returns false when it failed.
  template <typename Handler>
  bool Run(Handler handler);
  // Runs a command of the window's: none runs while a plug-in's call is in progress.
  template <typename Handler>
  bool RunCommand(Handler handler) {
    return FPlugInCalls == 0 && Run(handler);
  }
  void ReportError(const std::string& message);
  // True while a plug-in's call is in progress.
  bool PlugInCallInProgress() const { return FPlugInCalls > 0; }

  // Components, in the order of the window's description.
  wxMenuBar* MainMenu1 = nullptr;
  wxMenu* MIPlugIns = nullptr;
  wxNotebook* PageCtrl = nullptr;
  wxPanel* TSHTML = nullptr;
  wxPanel* TSPreview = nullptr;
  THtmlEditor* RichEditHTML = nullptr;
  wxMenu* N1 = nullptr;
  wxMenuItem* N2 = nullptr;
  wxMenuItem* S1 = nullptr;
  // The file dialogs, made when first shown: the toolkit's file chooser reads bookmarks, mounts
  // and icons when it is made, which start-up need not wait for. Kept once made.
  std::unique_ptr<wxFileDialog> OpenDlg;
  std::unique_ptr<wxFileDialog> SaveDlg;
  wxMenuItem* N3 = nullptr;
  wxMenuItem* X1 = nullptr;
  TBigStringContainer SCDoc;
  wxMenu* E1 = nullptr;
  std::unique_ptr<wxMenu> PMHTMLEditor;
  wxMenuItem* MIPMHTMLCopy = nullptr;
  wxMenuItem* MIPMHTMLPaste = nullptr;
  wxMenuItem* MIPMHTMLCut = nullptr;
  wxMenuItem* MIPMHTMLDel = nullptr;
  wxMenuItem* MMUndo = nullptr;
  wxStatusBar* StatusBar = nullptr;
  wxMenu* H1 = nullptr;
  wxMenuItem* A1 = nullptr;
  wxMenuItem* N4 = nullptr;

  // Read access for tests and the benchmark harness.
  const std::string& PlugInDir() const { return FPlugInDir; }
  const std::filesystem::path& PreviewFile() const { return FPreviewFile; }
  const std::filesystem::path& FileName() const { return FFileName; }
  const std::vector<TPlugInInfo>& PlugInList() const { return FPlugInList; }
  const std::vector<TMenuItem*>& PlugInItems() const { return FPlugInItems; }
  const TUndoStack& UndoStack() const { return *FUndoStack; }
  TPreviewBrowser& PreviewBrowser() const { return *FPreview; }
  // Puts another browser in the preview's place, so tests can see where the preview goes.
  void SetPreviewBrowser(std::unique_ptr<TPreviewBrowser> browser);

 private:
  void BuildDescription();
  void BuildMenus();
  void BuildEditorMenu();
  wxMenuItem* AddItem(wxMenu* menu, const char* caption, void (TFormMain::*handler)(wxObject*));
  void OnCloseWindow(class wxCloseEvent& event);
  wxFileDialog& OpenDialog();
  wxFileDialog& SaveDialog();

  std::filesystem::path MakePreviewFileName();
  void LoadPlugIns(const std::string& Dir);
  void StartPlugInScan();
  void BuildPlugInMenu();
  // Puts the step's text into the editor and snapshot on the undo stack, both or neither.
  void ApplyStep(const TPageText& before, const struct TPlugInStep& step);
  // Marks a plug-in's call in progress for its lifetime; a close asked for meanwhile is carried
  // out once the last call has returned.
  class TPlugInCallScope {
   public:
    explicit TPlugInCallScope(TFormMain& form);
    ~TPlugInCallScope();
    TPlugInCallScope(const TPlugInCallScope&) = delete;
    TPlugInCallScope& operator=(const TPlugInCallScope&) = delete;

   private:
    TFormMain& FForm;
  };
  void NewDocument();
  // Shows the page's encoding in the status bar's field at the right.
  void ShowEncoding();
  // The plug-in's call and its pieces, in the document code page, for the selected piece of
  // the page; nothing when the call changes nothing.
  std::optional<TPagePieces> CallPlugIn(const TPlugInInfo& plugIn, const TPageText& selected);
  // Saves the document; false when the user cancelled the save dialog.
  bool SaveDocument();
  // Asks whether to save a modified document before it is dropped; false when the document
  // must stay (the user chose Yes and the save was cancelled).
  bool SaveChangesBeforeDropping();
  void WriteDocument(const std::filesystem::path& path);

  TInteraction& FInteraction;
  std::vector<TPlugInInfo> FPlugInList;
  // The start-up scan of the plug-in folder, run while the window is made (it waits on its host
  // process); taken when the plug-in menu is built.
  std::future<std::vector<TPlugInInfo>> FPlugInScan;
  std::vector<TMenuItem*> FPlugInItems;  // owned by MIPlugIns; index = Tag
  std::string FPlugInDir;
  TPlugInHosts FPlugInHosts;  // one host process per plug-in chosen so far
  // Lets go of hosts that end between calls while any runs: none stays a zombie until the next
  // choice of a plug-in.
  wxTimer FHostReaper;
  std::filesystem::path FPreviewFile;
  std::unique_ptr<TPreviewBrowser> FPreview;
  std::unique_ptr<TUndoStack> FUndoStack;
  // The encoding of each snapshot on FUndoStack, oldest first: Undo brings the page's encoding
  // back with its text.
  std::vector<TPageEncoding> FUndoEncodings;
  std::filesystem::path FFileName;
  std::string FAppHint;
  std::filesystem::path FOpenDlgFileName;  // the name last confirmed in each file dialog, proposed next time
  std::filesystem::path FSaveDlgFileName;
  bool FHintRouted = false;
  int FPlugInCalls = 0;
  bool FCloseRequested = false;
};

template <typename Handler>
bool TFormMain::Run(Handler handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("Unknown error");
  }
  return false;
}
