// Hostile plug-ins through the real window: the page, the selection, Undo and the modified flag
// stay as they were, the user is told, and the next plug-in works; the "still running" box.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#ifdef _WIN32
#include <wx/msw/wrapwin.h>  // windows.h as the toolkit includes it
#endif

#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "ProcessState.h"
#include "app/PlugInWait.h"
#include "ui/AskYesNo.h"

namespace {

// Crashes and stops come in a plain message box, contract breaches in the error report.
struct THostileRow {
  std::string PlugIn;
  std::string Message;
  bool InErrorReport = false;
  const char* Environment = nullptr;
};

// Sets a variable of the environment the plug-in hosts inherit, or removes it.
void SetVariable(const char* name, bool set) {
#ifdef _WIN32
  _putenv_s(name, set ? "1" : "");
#else
  if (set) setenv(name, "1", 1);
  else unsetenv(name);
#endif
}

std::string Crashed(const std::string& name) { return "插件“" + name + "”运行时出错，文档没有改变。"; }

class PlugInHostsTest : public MainWindowFixture {
 protected:
  PlugInHostsTest() : MainWindowFixture(TPlugIns::Built) {}
  // What a user sees of the document and of Undo.
  struct TState {
    std::string Text;
    int SelectionStart, SelectionEnd;
    bool Modified, UndoEnabled;
    int UndoCount;
    std::string UndoTop;
    bool operator==(const TState&) const = default;
  };
  TState State() {
    const TUndoStack& undo = Window->UndoStack();
    return {Window->SourceEditor->GetWholeText().Bytes, Window->SourceEditor->GetSelectionStart(),
            Window->SourceEditor->GetSelectionEnd(), Window->SourceEditor->GetModified(), Window->UndoItem->IsEnabled(),
            undo.Count(), undo.IsEmpty() ? std::string() : undo.Top().Text.Bytes};
  }
  // A page with one plug-in step on the stack and part of it selected.
  void Prepare() {
    Window->SourceEditor->SetWholeText(TPageText("<p>\xb2\xe2\xca\xd4 one</p>\r\n<p>two</p>\r\n"));
    Window->SourceEditor->SetSelection(3, 7);
    ChoosePlugIn(PlugInFile("Counter"));
    Window->SourceEditor->SetSelection(2, 9);
  }
};

TEST_F(PlugInHostsTest, HostilePlugInCostsOnlyItsCall) {
  const THostileRow rows[] = {
      {PlugInFile("NullDereference"), Crashed("NullDereference")},
      {PlugInFile("Abort"), Crashed("Abort")},
      {PlugInFile("ExitInCall"), Crashed("ExitInCall")},
      {PlugInFile("ExitAtLoad"), Crashed("ExitAtLoad"), false, "QUORVEL_TEST_EXIT_AT_LOAD"},
      {PlugInFile("StackOverflow"), Crashed("StackOverflow")},
      {PlugInFile("WildWrite"), Crashed("WildWrite")},
#ifndef _WIN32
      {PlugInFile("CloseAllFiles"), Crashed("CloseAllFiles")},
#endif
      {PlugInFile("NoNulPiece"), "插件“NoNulPiece”返回的文本没有结束符，结果已丢弃", true},
  };
  for (const THostileRow& row : rows) {
    SCOPED_TRACE(row.PlugIn);
    Prepare();
    const TState before = State();
    ASSERT_GE(before.UndoCount, 1);
    User.Errors.clear();
    User.Messages.clear();
    if (row.Environment != nullptr) SetVariable(row.Environment, true);
    ChoosePlugIn(row.PlugIn);
    if (row.Environment != nullptr) SetVariable(row.Environment, false);
    EXPECT_EQ(State(), before);
    const std::vector<std::string> expected{row.Message};
    if (row.InErrorReport) {
      ASSERT_EQ(User.Errors.size(), 1u);
      EXPECT_EQ(User.Errors[0].Text, row.Message + ".");  // the report's full stop
    } else {
      EXPECT_EQ(User.Messages, expected);
      EXPECT_TRUE(User.Errors.empty());
    }
    ChoosePlugIn(PlugInFile("Echo"));
    EXPECT_NE(State().Text, before.Text);
    EXPECT_EQ(State().UndoTop, before.Text);
  }
}

TEST_F(PlugInHostsTest, PlugInThatForksOrPrintsWorks) {
#ifdef _WIN32
  for (const std::string& plugIn : {PlugInFile("Prints")}) {
#else
  for (const std::string& plugIn : {PlugInFile("Prints"), PlugInFile("ForkChild")}) {
#endif
    Window->SourceEditor->SetWholeText(TPageText(""));
    ChoosePlugIn(plugIn);
    EXPECT_TRUE(User.Errors.empty());
    EXPECT_TRUE(User.Messages.empty());
    EXPECT_NE(Window->SourceEditor->GetWholeText().Bytes, "");
  }
}

// Answers the box each time it shows, in turn with the buttons given (the last one again when
// they run out; none: it only looks), and keeps what the box said and when it showed after Begin.
class TBoxAnswerer : public wxTimer {
 public:
  explicit TBoxAnswerer(std::vector<int> buttons) : FButtons(std::move(buttons)) {}
  void Begin() {
    FStart = std::chrono::steady_clock::now();
    Start(50);
  }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* box = dynamic_cast<wxDialog*>(window);
      if (box == nullptr || !box->IsShown() || box->FindWindow(wxID_STOP) == nullptr) continue;
      // A box just answered stays up until the waiter takes the answer (停止插件 closes it only
      // when the call has ended): seen again soon after, on a loaded machine, it is the same
      // showing. One still up well after its answer is one that came back at once (or never
      // went): it counts again, so that the test fails on the times rather than hanging with
      // nobody to answer the box.
      const auto now = std::chrono::steady_clock::now();
      if (FAnswered && now - FAnsweredAt < SameShowing) return;
      FAnswered = true;
      FAnsweredAt = now;
      for (wxWindow* child : box->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) Said = std::string(text->GetLabel().utf8_str());
      ShownAfter.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStart));
      if (FButtons.empty()) return;
      const int id = FButtons[std::min(ShownAfter.size(), FButtons.size()) - 1];
      auto* button = dynamic_cast<wxButton*>(box->FindWindow(id));
      ASSERT_NE(button, nullptr);
      wxCommandEvent click(wxEVT_BUTTON, id);
      click.SetEventObject(button);
      button->ProcessWindowEvent(click);
      return;
    }
    FAnswered = false;
  }
  std::string Said;
  std::vector<std::chrono::milliseconds> ShownAfter;  // when each box showed

 private:
  std::vector<int> FButtons;
  std::chrono::steady_clock::time_point FStart;
  // How long a box that was answered may stay up and still be the showing that was answered:
  // well below the time the box stays away after 继续等待.
  static constexpr std::chrono::milliseconds SameShowing{3000};
  bool FAnswered = false;  // the box showing now has been answered, at FAnsweredAt
  std::chrono::steady_clock::time_point FAnsweredAt;
};

// The box comes only after the call has run 2 s; "继续等待" closes it and lets the call go on
// (the box comes again later), "停止插件" ends it with the page as it was.
TEST_F(PlugInHostsTest, EndlessPlugInIsStoppedThroughTheBoxAndNothingChanges) {
  using namespace std::chrono_literals;
  Prepare();
  const TState before = State();
  TBoxAnswerer answerer({wxID_CANCEL, wxID_STOP});  // 继续等待, then 停止插件
  answerer.Begin();
  ChoosePlugIn(PlugInFile("EndlessLoop"));
  answerer.Stop();
  EXPECT_EQ(answerer.Said, "插件“EndlessLoop”仍在运行。");
  ASSERT_EQ(answerer.ShownAfter.size(), 2u);
  EXPECT_GE(answerer.ShownAfter[0], 2000ms) << "the box came before the call had run 2 s";
  EXPECT_GE(answerer.ShownAfter[1] - answerer.ShownAfter[0], 4000ms) << "继续等待 did not keep the box away";
  EXPECT_EQ(State(), before);
  EXPECT_EQ(User.Messages, std::vector<std::string>{"插件“EndlessLoop”已被停止，文档没有改变。"});
  for (wxWindow* window : wxTopLevelWindows) EXPECT_FALSE(dynamic_cast<wxDialog*>(window) && window->IsShown());
  ChoosePlugIn(PlugInFile("Counter"));
  EXPECT_EQ(Window->UndoStack().Count(), 2);
}

#ifndef _WIN32
// Runs the window's events for a while, as its message loop would while the user does nothing.
void RunEventsFor(std::chrono::milliseconds time) {
  const std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
  const wxEventLoopActivator active(loop.get());
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    loop->YieldFor(wxEVT_CATEGORY_ALL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A host that dies between calls is reaped while the window idles, not only at the next choice.
TEST_F(PlugInHostsTest, HostThatDiesBetweenCallsIsReapedWhileTheWindowIdles) {
  Window->SourceEditor->SetWholeText(TPageText(""));
  ChoosePlugIn(PlugInFile("ForkChild"));  // writes the process number of a child it leaves running
  const long child = std::stol(Window->SourceEditor->GetWholeText().Bytes);
  const long host = ParentOf(child);
  ASSERT_EQ(ParentOf(host), static_cast<long>(getpid()));
  kill(static_cast<pid_t>(host), SIGKILL);
  RunEventsFor(std::chrono::milliseconds(800));
  EXPECT_EQ(StateOf(host), '?') << "host " << host << " is still there";
}

// Processes this one started that are still running, as /proc lists them.
std::vector<long> RunningChildren() {
  std::vector<long> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(name);
    if (StateOf(pid) != '?' && StateOf(pid) != 'Z' && ParentOf(pid) == static_cast<long>(getpid()))
      children.push_back(pid);
  }
  return children;
}

// A host whose plug-in broke the contract in a reply it sent whole stays for the next call; when
// it dies later it must be reaped while the window idles, as after a call that went well.
TEST_F(PlugInHostsTest, HostKeptAfterAContractBreachIsReapedWhenItDiesLater) {
  Window->SourceEditor->SetWholeText(TPageText("<p>one</p>\r\n"));
  const std::vector<long> before = RunningChildren();
  ChoosePlugIn(PlugInFile("OverrunHtml"));  // its result is refused with a message; its host stays
  std::vector<long> started;
  for (const long pid : RunningChildren())
    if (std::find(before.begin(), before.end(), pid) == before.end()) started.push_back(pid);
  ASSERT_EQ(started.size(), 1U);
  kill(static_cast<pid_t>(started[0]), SIGKILL);
  RunEventsFor(std::chrono::milliseconds(800));
  EXPECT_EQ(StateOf(started[0]), '?') << "host " << started[0] << " is still there";
}
#endif  // _WIN32

// Text or files dropped on the editor during a call are refused; outside a call they go in.
class TDropper : public wxTimer {
 public:
  explicit TDropper(wxWindow* editor) : FEditor(editor) {}
  void Notify() override {
    Stop();
    Result = Drop(FEditor);
  }
  static wxDragResult Drop(wxWindow* editor) {
    wxStyledTextEvent drop(wxEVT_STC_DO_DROP, editor->GetId());
    drop.SetEventObject(editor);
    drop.SetDragResult(wxDragCopy);
    drop.SetDragText("file:///tmp/dropped.htm");
    editor->ProcessWindowEvent(drop);
    return drop.GetDragResult();
  }
  wxDragResult Result = wxDragError;

 private:
  wxWindow* FEditor;
};

TEST_F(PlugInHostsTest, DropOnTheEditorIsRefusedWhileACallRuns) {
  Prepare();
  const TState before = State();
  TDropper dropper(Window->SourceEditor);
  dropper.Start(300);
  TBoxAnswerer stopper({wxID_STOP});
  stopper.Begin();
  ChoosePlugIn(PlugInFile("EndlessLoop"));
  stopper.Stop();
  EXPECT_EQ(dropper.Result, wxDragNone);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(TDropper::Drop(Window->SourceEditor), wxDragCopy);
}

}  // namespace

namespace {

// A plug-in waiting in a window of its own is not hung: no box, and its result goes in.
TEST_F(PlugInHostsTest, NoBoxWhileThePlugInShowsAWindowOfItsOwn) {
  if (Window->PlugInList().end() == std::find_if(Window->PlugInList().begin(), Window->PlugInList().end(),
                                               [](const TPlugInInfo& p) { return p.FileName == PlugInFile("OwnWindow"); }))
    GTEST_SKIP() << "built without X11";
  Window->Show();
  Window->SourceEditor->SetWholeText(TPageText(""));
  TBoxAnswerer watcher({});
  watcher.Begin();
  ChoosePlugIn(PlugInFile("OwnWindow"));
  watcher.Stop();
  EXPECT_EQ(watcher.Said, "");
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, "own window\r\n");
  EXPECT_TRUE(User.Messages.empty());
}

// A plug-in hanging in a window of its own gets no box by itself; a close of the main window
// brings it at once, "停止插件" ends the call with the page as it was, and the close goes on.
TEST_F(PlugInHostsTest, CloseOffersToStopAPlugInHangingInItsOwnWindow) {
  if (Window->PlugInList().end() == std::find_if(Window->PlugInList().begin(), Window->PlugInList().end(),
                                               [](const TPlugInInfo& p) { return p.FileName == PlugInFile("OwnWindow"); }))
    GTEST_SKIP() << "built without X11";
  Window->Show();
  Window->SourceEditor->SetWholeText(TPageText("hang"));
  Window->SourceEditor->SelectAll();
  const TState before = State();
  TBoxAnswerer stopper({wxID_STOP});
  stopper.Begin();
  // The close comes after the box would have been due for a plug-in without a window.
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    Window->GetEventHandler()->QueueEvent(new wxCloseEvent(wxEVT_CLOSE_WINDOW, Window->GetId()));
  });
  closer.StartOnce(3000);
  ChoosePlugIn(PlugInFile("OwnWindow"));
  stopper.Stop();
  ASSERT_EQ(stopper.ShownAfter.size(), 1u);
  EXPECT_GE(stopper.ShownAfter[0], std::chrono::milliseconds(3000));
  EXPECT_EQ(stopper.Said, "插件“OwnWindow”仍在运行。");
  EXPECT_EQ(State(), before);
  // The close asked for during the call is carried out now.
  ASSERT_FALSE(WindowClosed());
  if (Window->SourceEditor->GetModified()) User.YesNoAnswers.push_back(IdNo);
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(WindowClosed());
}

}  // namespace

#ifdef _WIN32
namespace {

// A plug-in waiting in its own message box, owned by the handle it was given: the box's owner is
// the main window, which it keeps disabled (modal to it), no "still running" box comes while it is
// up, and once the user closes it the step completes and the window takes input again.
TEST_F(PlugInHostsTest, MessageBoxOwnedByTheMainWindowHoldsOffTheBoxAndTheStepCompletes) {
  Window->Show();
  Window->SourceEditor->SetWholeText(TPageText(""));
  HWND owner = nullptr;
  wxLongLong seenAt = 0;
  bool closed = false, waitBoxWhileUp = false, ownerEnabledWhileUp = false;
  wxTimer user;
  user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    HWND box = FindWindowW(L"#32770", L"OwnerBox");
    if (closed || box == nullptr || !IsWindowVisible(box)) return;
    if (seenAt == 0) {
      seenAt = wxGetLocalTimeMillis();
      owner = GetWindow(box, GW_OWNER);
    } else if (wxGetLocalTimeMillis() - seenAt > 500 && IsWindowEnabled(Window->GetHWND())) {
      ownerEnabledWhileUp = true;
    }
    // A box that came before the plug-in's own (a host slow to start, on a loaded machine) goes
    // at the wait's next look, a fifth of a second later; from then on none may show.
    if (wxGetLocalTimeMillis() - seenAt > 1000)
      for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxDialog*>(window) != nullptr && window->IsShown()) waitBoxWhileUp = true;
    if (wxGetLocalTimeMillis() - seenAt > 2600) {
      // Up well past the 2 s after which a call showing nothing of its own gets the box.
      PostMessageW(box, WM_CLOSE, 0, 0);
      closed = true;
    }
  });
  user.Start(50);
  ChoosePlugIn(PlugInFile("OwnerBox"));
  user.Stop();
  ASSERT_TRUE(closed) << "the plug-in's box never showed";
  EXPECT_EQ(owner, Window->GetHWND());
  EXPECT_FALSE(waitBoxWhileUp);
  EXPECT_FALSE(ownerEnabledWhileUp);
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, "owner box\r\n");
  EXPECT_TRUE(IsWindowEnabled(Window->GetHWND()));
  EXPECT_TRUE(User.Messages.empty());
}

}  // namespace
#endif  // _WIN32
