// The main window: the HTML source editor, the preview, the menus and every command.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TemplateText.h"
#include "platform/FileStamp.h"
#include "plugins/PlugInHost.h"
#include "plugins/PlugInStep.h"
#include "text/PageEncoding.h"
#include "text/TextKinds.h"
#include "undo/UndoStack.h"

class wxFileDialog;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxNotebook;
class wxPanel;
class wxStatusBar;
class TSourceEditor;
class TEncodingMenu;
class TInteraction;
class TPreviewBrowser;
class TPlugInWait;

// A menu item that carries a number, as the plug-in items carry their plug-in's index.
class TMenuItem;

// What a closing handler decides about the window.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TMainWindow : public wxFrame {
 public:
  // Builds the window from its description, then runs OnCreate. The interaction seam must
  // outlive the window. The plug-ins come from the program's folder, or from plugInDir (UTF-8,
  // ending in a separator) when one is given.
  explicit TMainWindow(TInteraction& interaction, const std::string& plugInDir = {});
  ~TMainWindow() override;

  // Handlers; each takes the sender and ignores it.
  void OnCreate(wxObject* Sender);
  void OnDestroy(wxObject* Sender);
  void OnClose(wxObject* Sender, TCloseAction& Action);
  void OnExit(wxObject* Sender);
  void ShowAppHint(wxObject* Sender);
  void OnNew(wxObject* Sender);
  void OnOpen(wxObject* Sender);
  // What Open does once a name is confirmed in its dialog: reads the page at path into the
  // editor, and the dialog proposes the name next time. Throws when the page cannot be read;
  // the open document then stays.
  void OpenFile(const std::filesystem::path& path);
  void OnSave(wxObject* Sender);
  void OnSaveAs(wxObject* Sender);
  // Offers the page that an editor which ended without saving left behind, when there is one:
  // Yes puts it into the window as a modified page under its file name and encoding, No removes
  // it, and a question dismissed leaves it for a later start. True when the window took it.
  bool OfferRecovery();
  void OnEditorMenuPopup(wxObject* Sender);
  void OnCopy(wxObject* Sender);
  void OnPaste(wxObject* Sender);
  void OnCut(wxObject* Sender);
  void OnDelete(wxObject* Sender);
  void OnPlugIn(wxObject* Sender);
  void OnUndo(wxObject* Sender);
  void OnTabChange(wxObject* Sender);
  void OnFind(wxObject* Sender);
  void OnFindNext(wxObject* Sender);
  void OnFindPrevious(wxObject* Sender);
  void OnReplace(wxObject* Sender);
  void OnGoToLine(wxObject* Sender);
  void OnAbout(wxObject* Sender);
  void OnOnlineUpgrade(wxObject* Sender);

  // The application's hint: the long part of the hint of what is highlighted. Changing it
  // raises the hint event once it is routed (OnCreate does that).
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
  // True until the scan of the plug-in folder has ended and the 插件 menu is complete. The window
  // is usable meanwhile; the menu fills as the scan lists each plug-in.
  bool PlugInScanRunning() const { return FPlugInScan != nullptr; }
  // The last item of the 插件 menu while the scan runs, saying which library it waits for
  // (nullptr once the scan has ended).
  wxMenuItem* PlugInScanItem() const { return FPlugInScanItem; }

  // Components, in the order of the window's description.
  wxMenuBar* MenuBar = nullptr;
  wxMenu* PlugInMenu = nullptr;
  wxNotebook* Tabs = nullptr;
  wxPanel* SourceTab = nullptr;
  wxPanel* PreviewTab = nullptr;
  TSourceEditor* SourceEditor = nullptr;
  wxMenu* FileMenu = nullptr;
  wxMenuItem* OpenItem = nullptr;
  wxMenuItem* SaveItem = nullptr;
  wxMenuItem* SaveAsItem = nullptr;
  // The file dialogs, made when first shown: the toolkit's file chooser reads bookmarks, mounts
  // and icons when it is made, which start-up need not wait for. Kept once made.
  std::unique_ptr<wxFileDialog> OpenFileDialog;
  std::unique_ptr<wxFileDialog> SaveFileDialog;
  wxMenuItem* NewItem = nullptr;
  wxMenuItem* ExitItem = nullptr;
  TTemplateText NewPageTemplate;
  wxMenu* EditMenu = nullptr;
  std::unique_ptr<wxMenu> EditorMenu;
  wxMenuItem* CopyItem = nullptr;
  wxMenuItem* PasteItem = nullptr;
  wxMenuItem* CutItem = nullptr;
  wxMenuItem* DeleteItem = nullptr;
  wxMenuItem* UndoItem = nullptr;
  wxMenuItem* FindItem = nullptr;
  wxMenuItem* FindNextItem = nullptr;
  wxMenuItem* FindPreviousItem = nullptr;
  wxMenuItem* ReplaceItem = nullptr;
  wxMenuItem* GoToLineItem = nullptr;
  // The Find and Replace box, made when first asked for and then kept (a child of the window).
  class TFindDialog* FindDialog = nullptr;
  wxStatusBar* StatusBar = nullptr;
  wxMenu* HelpMenu = nullptr;
  wxMenuItem* AboutItem = nullptr;
  wxMenuItem* UpgradeItem = nullptr;

  // Read access for tests and the benchmark harness.
  const std::string& PlugInDir() const { return FPlugInDir; }
  const std::filesystem::path& PreviewFile() const { return FPreviewFile; }
  const std::filesystem::path& FileName() const { return FFileName; }
  const std::vector<TPlugInInfo>& PlugInList() const { return FPlugInList; }
  const std::vector<TMenuItem*>& PlugInItems() const { return FPlugInItems; }
  const TUndoStack& UndoStack() const { return *FUndoStack; }
  TPreviewBrowser& PreviewBrowser() const { return *FPreview; }
  const class TRecoveryKeeper& Recovery() const { return *FRecovery; }
  // True while a Replace All gathers its matches between the window's events.
  bool ReplaceAllRunning() const { return FReplaceAll != nullptr; }
  // True while Find Next or Find Previous searches between the window's events.
  bool FindRunning() const { return FFind != nullptr; }
  // How long Replace All and Find work at each pass of the event loop; a test sets it to
  // nothing, so that each pass takes one match, or one stretch of the text.
  std::chrono::milliseconds SearchSlice{20};
  // Puts another browser in the preview's place, so tests can see where the preview goes.
  void SetPreviewBrowser(std::unique_ptr<TPreviewBrowser> browser);
  // The encoding commands (File > 编码).
  TEncodingMenu& EncodingMenu() const { return *FEncodingMenu; }

 private:
  void BuildDescription();
  void BuildMenus();
  void BuildEditorMenu();
  // The recovery copy's keeper, in the user's state folder (none where there is no such folder).
  void StartRecoveryKeeping();
  wxMenuItem* AddItem(wxMenu* menu, const char* caption, void (TMainWindow::*handler)(wxObject*),
                      const char* shortcut = nullptr);
  void OnCloseWindow(class wxCloseEvent& event);
  wxFileDialog& OpenDialog();
  wxFileDialog& SaveDialog();

  std::filesystem::path MakePreviewFileName();
  void LoadPlugIns(const std::string& Dir);
  void StartPlugInScan(const std::string& plugInDir);
  void BuildPlugInMenu();
  // Adds the menu item of FPlugInList[index], before the scan's own item while that shows.
  void AddPlugInItem(std::size_t index);
  // Takes what the scan has found since it was last asked into the menu, and shows what it
  // waits for; once it has ended, its item and its status text go.
  void TakeScanNews();
  void ShowScanProgress(const std::string& asking);
  // Puts the step's text into the editor and snapshot on the undo stack, both or neither. With
  // encoding, the step's text is in it and it becomes the page's; Undo brings the one before back.
  void ApplyStep(const TPageText& before, const struct TPlugInStep& step, const TPageEncoding* encoding = nullptr);
  // Marks a plug-in's call in progress for its lifetime; a close asked for meanwhile is carried
  // out once the last call has returned.
  class TPlugInCallScope {
   public:
    explicit TPlugInCallScope(TMainWindow& window);
    ~TPlugInCallScope();
    TPlugInCallScope(const TPlugInCallScope&) = delete;
    TPlugInCallScope& operator=(const TPlugInCallScope&) = delete;

   private:
    TMainWindow& FWindow;
  };
  void NewDocument();
  // Shows the page's encoding in the status bar's field at the right.
  void ShowEncoding();
  // Shows the source again in the preview while its tab is shown: after every change of the
  // program's own (a plug-in step, Undo, New, Open).
  void RefreshPreview();
  // Shows the page's name and its modified mark in the title.
  void ShowTitle();
  // Shows the caret's line and column in the status bar.
  void ShowCaretPlace();
  // The Find box, made on first use, shown as Find or as Replace.
  void ShowFindDialog(bool replace);
  // What every search command does first: the source shown, a jump that waits dropped.
  void SearchStarts();
  // Searches with the Find box's choices and says in the status bar how it went; the same
  // search while one runs lets that one go on, another one takes its place.
  void FindAgain(bool forward);
  // Runs a slice of the search in progress and, once it has ended, says how it went.
  void ContinueFind();
  void ReplaceOnce();
  // Starts Replace All with the Find box's choices; a Replace All still gathering gives way.
  void ReplaceAll();
  // Runs a slice of the Replace All in progress and, once its matches are known, applies it.
  void ContinueReplaceAll();
  // A note of the search's in the status bar's hint field.
  void ShowNote(const std::string& note);
  // End the search or Replace All still running, if any, and its note: another command takes
  // its place.
  void StopFind();
  void StopReplaceAll();
  // Ends a search or Replace All still running over a page that another one replaces (Open,
  // New): nothing was cancelled that the user could go on with, so nothing is said.
  void DropSearches();
  // The plug-in's call and its pieces, in the document code page, for the selected piece of
  // the page; nothing when the call changes nothing.
  std::optional<TPagePieces> CallPlugIn(const TPlugInInfo& plugIn, const TPageText& selected);
  // Saves the document; false when the user cancelled the save dialog.
  bool SaveDocument();
  // Saves the document under a name the user chooses, which becomes the document's file.
  bool SaveDocumentAs();
  // Puts a recovery copy into the editor as a modified page; tells the user when its file was
  // changed on the disk since, and Save then asks before it overwrites the file. False when the
  // window could not keep its own copy of the page: the left one must then stay.
  bool RecoverPage(const struct TRecoveryCopy& copy);
  // Asks whether the file changed on the disk since the recovered page's copy may be overwritten.
  bool MayOverwriteChangedFile();
  // Takes the stamp of the page's file as the window reads or writes it.
  void KeepFileStamp(const std::filesystem::path& path);
  // Asks whether to save a modified document before it is dropped; false when the document
  // must stay (the user chose Yes and the save was cancelled).
  bool SaveChangesBeforeDropping();
  // False when the user dismissed the question of the encoding to save in: nothing was written.
  bool WriteDocument(const std::filesystem::path& path);

  TInteraction& FInteraction;
  std::vector<TPlugInInfo> FPlugInList;
  // The start-up scan of the plug-in folder, on a thread of its own while the window is used;
  // gone once it has ended. It tells its news through the window's event queue.
  std::unique_ptr<class TPlugInScan> FPlugInScan;
  wxMenuItem* FPlugInScanItem = nullptr;  // owned by PlugInMenu
  std::vector<TMenuItem*> FPlugInItems;  // owned by PlugInMenu; index = Tag
  std::string FPlugInDir;
  TPlugInHosts FPlugInHosts;  // one host process per plug-in chosen so far
  // Lets go of hosts that end between calls while any runs: none stays a zombie until the next
  // choice of a plug-in.
  wxTimer FHostReaper;
  std::filesystem::path FPreviewFile;
  std::unique_ptr<TPreviewBrowser> FPreview;
  std::unique_ptr<TUndoStack> FUndoStack;  // each snapshot with its encoding, which Undo brings back
  std::unique_ptr<TEncodingMenu> FEncodingMenu;
  std::filesystem::path FFileName;
  // FFileName as the window (or the editor whose copy it recovered) last read or wrote it.
  std::optional<TFileStamp> FFileStamp;
  bool FFileStampKnown = true;
  // The recovered page's file was changed on the disk since (or may have been): Save asks first.
  enum class TOverwriteQuestion { NotAsked, Changed, MaybeChanged } FOverwriteQuestion = TOverwriteQuestion::NotAsked;
  // The recovery copy of the page while it has changes not saved.
  std::unique_ptr<class TRecoveryKeeper> FRecovery;
  std::string FAppHint;
  std::filesystem::path FOpenDialogFileName;  // the name last confirmed in each file dialog, proposed next time
  std::filesystem::path FSaveDialogFileName;
  bool FHintRouted = false;
  int FPlugInCalls = 0;
  bool FCloseRequested = false;
  std::unique_ptr<class TReplaceAllJob> FReplaceAll;
  // Counts the modal dialogs up (a question, a file dialog, an error): Replace All waits while
  // the user is asked about the text as it stands.
  std::unique_ptr<class TModalDialogCount> FModalDialogs;
  std::unique_ptr<class TFindJob> FFind;
  // The waiter of the plug-in call in progress, nullptr between calls.
  TPlugInWait* FPlugInWait = nullptr;
};

template <typename Handler>
bool TMainWindow::Run(Handler handler) {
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
