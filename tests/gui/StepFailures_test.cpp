// Plug-in steps, Undo and Open that fail part-way: the control running out of memory, a refused
// step on a full undo stack. Each must leave the document, the undo stack and the file on disk
// as they were.
#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include <wx/menu.h>

#include "MainWindowFixture.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "ui/AskYesNo.h"

#ifndef _WIN32
// On Windows the toolkit is linked into the test program, so the control's allocations cannot be
// told apart from the others: the two out-of-memory cases run on POSIX only.
// Allocation failures inside the source control, as a 32-bit process or a machine without swap
// meets them on a large page: while armed, every allocation of at least FailControlFrom bytes
// that the control's own library asks for fails. Nothing else is affected.
namespace {

std::atomic<std::size_t> FailControlFrom{0};  // 0: disarmed

bool CalledFromControl(void* returnAddress) {
  Dl_info info;
  return dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "_stc") != nullptr;
}

void* Allocate(std::size_t size, void* caller) {
  const std::size_t from = FailControlFrom.load();
  if (from != 0 && size >= from && CalledFromControl(caller)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
#endif  // _WIN32

namespace {

#ifndef _WIN32
// Arms the failure for its lifetime.
struct TControlOutOfMemory {
  TControlOutOfMemory() { FailControlFrom = 1024 * 1024; }
  ~TControlOutOfMemory() { FailControlFrom = 0; }
};

// The selection that makes the Pieces test plug-in return these four pieces.
std::string Encode(const std::string& fragment, const std::string& bodyTail, const std::string& attributes,
                   const std::string& headTail) {
  return "\x7f" + fragment + "\x7f" + bodyTail + "\x7f" + attributes + "\x7f" + headTail + "\x7f";
}

// A page of a few megabytes: the user's work that a failing step must not take away.
std::string LargeBody() {
  std::string body;
  for (int i = 0; i < 200000; ++i) body += "<p>line " + std::to_string(i) + "</p>\r\n";
  return body;
}


#endif  // _WIN32

class StepFailuresTest : public MainWindowFixture {
 protected:
  StepFailuresTest() : MainWindowFixture(TPlugIns::Built) {}
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
};

#ifndef _WIN32
// The control cannot make room for the merged page. The step must happen whole or not at all:
// the page the user had stays, nothing is pushed, and the document is not passed off as saved.
TEST_F(StepFailuresTest, StepTheControlHasNoMemoryForLeavesThePageAsItWas) {
  const std::string encoded = Encode("", std::string(2000, 'T'), "", "");
  const std::string page = encoded + "<body>\r\n</body>\r\n" + LargeBody() + "</body>\r\n";
  Window->SourceEditor->SetWholeText(TPageText(page));
  Window->SourceEditor->MarkModified();  // the user's unsaved work
  Window->SourceEditor->SetSelection(0, static_cast<int>(encoded.size()));
  {
    const TControlOutOfMemory outOfMemory;
    ChoosePlugIn(PlugInFile("Pieces"));
  }
  EXPECT_EQ(User.Errors.size(), 1u);
  const std::string now = Text();
  EXPECT_EQ(now.size(), page.size()) << "the page lost " << (page.size() - std::min(page.size(), now.size()))
                                     << " bytes";
  EXPECT_TRUE(now == page) << "the page is not what it was before the failed step";
  EXPECT_TRUE(Window->SourceEditor->GetModified());
}

// Opening a page the control has no memory for: the open document and its file stay as they
// were. Saving afterwards must not write an emptied editor over the open file.
TEST_F(StepFailuresTest, OpenTheControlHasNoMemoryForKeepsTheOpenDocumentAndItsFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("quorvel-open-oom-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path mine = dir / "mine.htm", large = dir / "large.htm";
  std::ofstream(mine, std::ios::binary) << "<p>my page</p>\r\n";
  std::ofstream(large, std::ios::binary) << "<html><body>\r\n" << LargeBody() << "</body></html>\r\n";

  User.FileAnswers.push_back({true, mine});
  Choose(Window->OpenItem);
  ASSERT_EQ(Window->FileName(), mine);
  User.FileAnswers.push_back({true, large});
  {
    const TControlOutOfMemory outOfMemory;
    Choose(Window->OpenItem);
  }
  EXPECT_EQ(User.Errors.size(), 1u);
  const std::string shown = Window->SourceEditor->GetFileText().Bytes;
  const std::string name = PathToUtf8(Window->FileName());
  Choose(Window->SaveItem);  // Save, as the user does after an error
  EXPECT_EQ(LoadFileBytes(mine), "<p>my page</p>\r\n") << "editor showed \"" << shown.substr(0, 40)
                                                  << "\" under the name " << name;
  fs::remove_all(dir);
}

#endif  // _WIN32

// A step the editor refuses (too large) on a full undo stack: the stack must be as it was, all
// ten levels of it.
TEST_F(StepFailuresTest, RefusedStepOnAFullUndoStackKeepsEveryLevel) {
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i) {
    texts.push_back(Text());
    Window->SourceEditor->DocumentEnd();
    ChoosePlugIn(PlugInFile("Counter"));
  }
  ASSERT_EQ(Window->UndoStack().Count(), 10);
  Window->SourceEditor->SetTextLimit(static_cast<std::size_t>(Window->SourceEditor->GetLength()) + 10);
  ChoosePlugIn(PlugInFile("WorkedExample"));  // refused: adds far more than ten bytes
  ASSERT_EQ(User.Errors.size(), 1u);
  Window->SourceEditor->SetTextLimit(TSourceEditor::MaxTextBytes);
  EXPECT_EQ(Window->UndoStack().Count(), 10);
  for (int i = 9; i >= 0 && Window->UndoItem->IsEnabled(); --i) {
    Choose(Window->UndoItem);
    EXPECT_EQ(Text(), texts[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(Text(), texts[0]) << "Undo no longer reaches the text before the first step";
}

}  // namespace

#include "MessageBoxes.h"
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "ui/Interaction.h"

namespace {

// The scripted user, but messages go to the real box, whose modal loop runs pending work as
// any modal box does.
class TRealMessages : public TScriptedInteraction {
 public:
  bool* FormDeleted = nullptr;
  std::vector<bool> DeletedWhenMessageClosed;
  std::vector<std::size_t> QuestionsWhenMessageClosed;
  void ShowMessage(const std::string& text) override {
    Messages.push_back(text);
    TWxInteraction().ShowMessage(text);
    DeletedWhenMessageClosed.push_back(*FormDeleted);
    QuestionsWhenMessageClosed.push_back(Questions.size());
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    Errors.push_back({caption, text});
    TWxInteraction().ShowError(caption, text);
    DeletedWhenMessageClosed.push_back(*FormDeleted);
    QuestionsWhenMessageClosed.push_back(Questions.size());
  }
};

// The user types and closes the window while a plug-in runs. The close waits for the call, but
// must also wait for the command: here it runs inside the message the command shows after the
// call ("the document changed meanwhile"), asks its question and deletes the window while
// OnPlugIn is still on the stack.
// Closing while a plug-in runs, and the step is then refused (the page would be too large):
// nobody typed, yet the error box the command shows runs the close inside it.
void CloseDuringACallThatEndsInABox(bool typeDuringTheCall);

TEST(DeferredClose, RunsOnlyAfterThePlugInCommandHasReturned) { CloseDuringACallThatEndsInABox(true); }
TEST(DeferredClose, RunsOnlyAfterARefusedStepsErrorBox) { CloseDuringACallThatEndsInABox(false); }

void CloseDuringACallThatEndsInABox(bool typeDuringTheCall) {
  TRealMessages user;
  bool formDeleted = false;
  user.FormDeleted = &formDeleted;
  auto* window = new TMainWindow(user);
  WaitForPlugInMenu(*window);
  window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == window) formDeleted = true;
    event.Skip();
  });
  window->Show();
  window->SourceEditor->MarkSaved();
  user.YesNoAnswers.push_back(IdNo);  // the close's question: do not save

  if (!typeDuringTheCall)
    window->SourceEditor->SetTextLimit(static_cast<std::size_t>(window->SourceEditor->GetLength()) + 2);
  wxTheApp->CallAfter([window, typeDuringTheCall] {
    if (typeDuringTheCall) window->SourceEditor->AddText("typed");
    window->GetEventHandler()->QueueEvent(new wxCloseEvent(wxEVT_CLOSE_WINDOW, window->GetId()));
  });
  bool pressed = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (pressed || !FrontMessageBox()) return;
    pressed = true;
    wxUIActionSimulator().Char(WXK_RETURN);
  });
  timer.Start(300);
  const auto& list = window->PlugInList();
  std::size_t pump = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].FileName == PlugInFile("Pump")) pump = i;
  wxCommandEvent choice(wxEVT_MENU, reinterpret_cast<wxMenuItem*>(window->PlugInItems().at(pump))->GetId());
  choice.SetEventObject(window);
  window->ProcessWindowEvent(choice);
  timer.Stop();

  ASSERT_EQ(user.QuestionsWhenMessageClosed.size(), 1u);
  EXPECT_EQ(user.QuestionsWhenMessageClosed[0], 0u) << "the close's question came while the command ran";
  EXPECT_FALSE(user.DeletedWhenMessageClosed[0]) << "the window was deleted while the command ran";
  if (!formDeleted) {
    wxTheApp->ProcessPendingEvents();
    if (!formDeleted) {
      window->SourceEditor->MarkSaved();
      window->Destroy();
    }
  }
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

}  // namespace

#include <wx/notebook.h>

#include "RecordingBrowser.h"

namespace {

// The user turns to the preview tab while a plug-in runs: the tab shows, so the preview must
// show the page (now or once the call has returned), not whatever it showed before.
TEST_F(StepFailuresTest, PreviewTabChosenDuringACallShowsThePage) {
  auto browser = std::make_unique<TRecordingBrowser>();
  TRecordingBrowser& seen = *browser;
  Window->SetPreviewBrowser(std::move(browser));
  wxTheApp->CallAfter([this] { Window->Tabs->SetSelection(1); });
  ChoosePlugIn(PlugInFile("Pump"));
  wxTheApp->ProcessPendingEvents();
  ASSERT_EQ(Window->Tabs->GetSelection(), 1);
  EXPECT_FALSE(seen.Urls.empty()) << "the preview tab is showing, but the preview was never loaded";
  Window->Tabs->SetSelection(0);
}

}  // namespace
