// Editing a large page while the source editor still lays it out in idle time: typing, a plug-in
// step, Undo, Save, Open and Close in the middle of the layout keep the text, the caret and the
// modified flag as they are on a page laid out to its end.
#include <wx/app.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <wx/event.h>
#include <wx/textctrl.h>

#include "MainWindowFixture.h"
#include "app/FindReplace.h"
#include "TempFolder.h"
#include "platform/TextFile.h"

namespace {

// A page of many lines that wrap to several rows, with the line break given; the text is ASCII
// with GB2312 characters (the page declares nothing, so it opens in the document code page).
std::string LargePage(const std::string& lineBreak, int lines) {
  std::string line = "<p>";
  while (line.size() < 300) line += "\xD6\xD0\xCE\xC4 words and more ";
  line += "</p>";
  std::string page = "<html>" + lineBreak + "<body>" + lineBreak;
  for (int i = 0; i < lines; ++i) page += line + lineBreak;
  return page + "</body>" + lineBreak + "</html>" + lineBreak;
}


// Equal texts, or where they first differ (the texts are too long to print whole).
testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const auto around = [at](const std::string& s) {
    const std::size_t from = at < 20 ? 0 : at - 20;
    return testing::PrintToString(s.substr(from, 40));
  };
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
                                     << at << ": " << around(actual) << " against " << around(expected);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class LargePageEditingTest : public MainWindowFixture {
 protected:
  LargePageEditingTest() : MainWindowFixture(TPlugIns::Built) {}
  static constexpr int Lines = 20000;

  void SetUp() override {
    MainWindowFixture::SetUp();
    Window->Show();
    Window->SendSizeEvent();
  }
  void Open(const std::filesystem::path& path) {
    User.FileAnswers.push_back({true, path});
    Choose(Window->OpenItem);
  }
  // Runs one idle slice of the layout; fails when the layout is done after it, as then the test
  // would show nothing about a half laid-out page.
  void RunOneSlice() { ASSERT_TRUE(wxTheApp->ProcessIdle()) << "the layout ended too soon"; }
  // True while the page's last lines still take a row each on the screen, its first ones already
  // the several rows they wrap to. (WrapCount would lay a line out on the spot; the display rows
  // are what the layout has done.)
  bool HalfLaidOut() {
    TSourceEditor& editor = *Window->SourceEditor;
    const int last = editor.GetLineCount() - 4;
    return editor.VisibleFromDocLine(12) - editor.VisibleFromDocLine(2) > 10 &&
           editor.VisibleFromDocLine(last) - editor.VisibleFromDocLine(last - 10) == 10;
  }
  void RunUntilIdle() {
    for (int i = 0; i < 100000; ++i) {
      wxTheApp->ProcessPendingEvents();
      if (!wxTheApp->ProcessIdle()) return;
    }
    FAIL() << "the layout never ended";
  }
  // Runs the event loop until the editor's waiting jump is made.
  void RunUntilJumped() {
    for (int i = 0; i < 100000 && Window->SourceEditor->JumpWaiting(); ++i) {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
    EXPECT_FALSE(Window->SourceEditor->JumpWaiting()) << "the jump was never made";
  }
  void PressKey(int key, int modifiers) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetEventObject(Window->SourceEditor);
    Window->SourceEditor->GetEventHandler()->ProcessEvent(event);
  }
  std::string Text() { return Window->SourceEditor->GetFileText().Bytes; }
  long Caret() { return Window->SourceEditor->GetCurrentPos(); }

  TTempFolder Folder{"quorvel-large-"};
};

// Each line break a page can have: the editor holds them as they are, Save writes CR LF.
TEST_F(LargePageEditingTest, TypingStepUndoAndSaveDuringTheLayoutKeepTextCaretAndFlag) {
  for (const std::string lineBreak : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::Message() << "line break " << (lineBreak == "\r\n" ? "CR LF" : lineBreak == "\n" ? "LF" : "CR"));
    const std::filesystem::path path = Folder.Path() / "large.htm";
    const std::string page = LargePage(lineBreak, Lines);
    std::ofstream(path, std::ios::binary) << page;
    Open(path);
    ASSERT_FALSE(Window->SourceEditor->GetModified());
    RunOneSlice();
    ASSERT_TRUE(HalfLaidOut());

    // Typing at the start.
    Window->SourceEditor->SetEmptySelection(Window->SourceEditor->PositionFromLine(2));
    Window->SourceEditor->AddText(wxString::FromUTF8("尾"));
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    std::string typed = Replace(page, lineBreak, "\r\n");
    typed.insert(std::string("<html>\r\n<body>\r\n").size(), "\xCE\xB2");
    EXPECT_TRUE(Same(Text(), typed));
    RunOneSlice();

    // A step at a caret in the middle, then its Undo, each with the layout between.
    const long middle = Window->SourceEditor->PositionFromLine(Lines / 2);
    Window->SourceEditor->SetEmptySelection(middle);
    ASSERT_TRUE(HalfLaidOut());
    ChoosePlugIn(PlugInFile("Counter"));
    const std::string stepped = Text();
    // The fragment (the plug-in's count) went in at the caret, and the caret stands right after it.
    std::size_t lineStart = 0;
    for (int i = 0; i < Lines / 2; ++i) lineStart = typed.find("\r\n", lineStart) + 2;
    ASSERT_GT(stepped.size(), typed.size()) << "the step changed nothing";
    const std::string fragment = stepped.substr(lineStart, stepped.size() - typed.size());
    EXPECT_EQ(fragment.find_first_not_of("0123456789"), std::string::npos) << fragment;
    EXPECT_TRUE(Same(stepped, typed.substr(0, lineStart) + fragment + typed.substr(lineStart)));
    EXPECT_EQ(Caret(), Window->SourceEditor->PositionFromLine(Lines / 2) + static_cast<long>(fragment.size()));
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    RunOneSlice();
    ASSERT_TRUE(HalfLaidOut());
    Choose(Window->UndoItem);
    ASSERT_TRUE(HalfLaidOut());
    EXPECT_TRUE(Same(Text(), typed));
    EXPECT_EQ(Caret(), Window->SourceEditor->PositionFromLine(Lines / 2));

    // Save before the layout is done writes the whole text, and the flag clears.
    User.FileAnswers.push_back({true, path});
    Choose(Window->SaveItem);
    EXPECT_TRUE(Same(LoadFileBytes(path), typed));
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    EXPECT_TRUE(User.Errors.empty());
    EXPECT_TRUE(User.Messages.empty());
    // The next round opens its page with this one's layout still running; nothing is asked, as
    // the document is saved.
  }
}

// The moves a reader makes on a large page (home, page by page), plug-in steps near the end, at
// the top and in the middle and their Undos, each with the layout running between them; then the
// jumps to the end (the scroll bar dragged to its end, Ctrl+End, Go to line), which wait for the
// layout, and the whole page selected and deleted: the text, the caret, the modified flag and the Undo item are right.
TEST_F(LargePageEditingTest, MovesStepsUndosAndDeletingAllDuringTheLayout) {
  const std::filesystem::path path = Folder.Path() / "large.htm";
  const std::string page = LargePage("\r\n", Lines);
  std::ofstream(path, std::ios::binary) << page;
  Open(path);
  TSourceEditor& editor = *Window->SourceEditor;
  RunOneSlice();
  ASSERT_TRUE(HalfLaidOut());
  bool modified = false;
  const auto unchanged = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(Same(Text(), page));
    EXPECT_EQ(editor.GetModified(), modified);
    EXPECT_FALSE(Window->UndoItem->IsEnabled());
  };
  editor.DocumentStart();  // Ctrl+Home
  EXPECT_EQ(Caret(), 0);
  EXPECT_EQ(editor.GetFirstVisibleLine(), 0);
  unchanged("Ctrl+Home");
  for (int i = 0; i < 20; ++i) editor.PageDown();  // Page Down held
  EXPECT_GT(editor.GetCurrentLine(), 20);
  unchanged("Page Down");
  RunOneSlice();
  ASSERT_TRUE(HalfLaidOut());

  // Three steps near the end, at the top and in the middle, then their Undos newest first.
  std::vector<std::string> texts{page};
  std::vector<long> carets;
  for (const int line : {Lines - 101, 1, Lines / 2}) {
    editor.SetEmptySelection(editor.PositionFromLine(line));
    carets.push_back(Caret());
    ChoosePlugIn(PlugInFile("Counter"));
    texts.push_back(Text());
    ASSERT_GT(texts.back().size(), texts[texts.size() - 2].size()) << "the step changed nothing";
    EXPECT_EQ(Caret(), carets.back() + static_cast<long>(texts.back().size() - texts[texts.size() - 2].size()));
    EXPECT_TRUE(editor.GetModified());
    EXPECT_TRUE(Window->UndoItem->IsEnabled());
    RunOneSlice();
  }
  for (std::size_t undo = carets.size(); undo-- > 0;) {
    // The caret stays beside the same character: behind the fragment taken out, it moves back.
    const long before = Caret();
    const auto grown = static_cast<long>(texts[undo + 1].size() - texts[undo].size());
    Choose(Window->UndoItem);
    EXPECT_TRUE(Same(Text(), texts[undo]));
    EXPECT_EQ(Caret(), before >= carets[undo] + grown ? before - grown : std::min(before, carets[undo]));
    EXPECT_TRUE(editor.GetModified());
    EXPECT_EQ(Window->UndoItem->IsEnabled(), undo > 0);
    RunOneSlice();
  }
  EXPECT_EQ(Window->UndoStack().Count(), 0);
  ASSERT_TRUE(HalfLaidOut());
  modified = true;  // as the Undos left it

  // The jumps to the end wait for the layout rather than make the control do it all at once:
  // the scroll bar dragged to its end waits for the lines it shows to be coloured, Ctrl+End and
  // Go to line for the lines up to theirs to be laid out. A key drops a waiting jump, a later
  // jump takes its place, and one the layout has reached is made at once.
  editor.DocumentStart();
  wxScrollWinEvent drag(wxEVT_SCROLLWIN_THUMBTRACK, editor.GetScrollRange(wxVERTICAL), wxVERTICAL);
  editor.GetEventHandler()->ProcessEvent(drag);  // the scroll bar dragged to its end
  EXPECT_TRUE(editor.JumpWaiting());
  EXPECT_EQ(editor.GetFirstVisibleLine(), 0);
  RunUntilJumped();
  EXPECT_GT(editor.DocLineFromVisible(editor.GetFirstVisibleLine()), Lines - 100);
  EXPECT_EQ(Caret(), 0);  // scrolling leaves the caret where it was
  unchanged("scroll bar drag");

  PressKey(WXK_END, wxMOD_CONTROL);
  EXPECT_TRUE(editor.JumpWaiting());
  EXPECT_EQ(Caret(), 0);
  RunOneSlice();  // the window answers events meanwhile
  EXPECT_TRUE(editor.JumpWaiting());
  EXPECT_EQ(Caret(), 0);
  PressKey(WXK_RIGHT, wxMOD_NONE);
  EXPECT_FALSE(editor.JumpWaiting());
  EXPECT_EQ(Caret(), 1);
  PressKey(WXK_END, wxMOD_CONTROL);
  EXPECT_TRUE(editor.JumpWaiting());
  const int target = Lines - 100;
  User.DialogActions.push_back(
      [&](wxDialog& dialog) { dynamic_cast<TGoToLineDialog&>(dialog).LineText->ChangeValue(std::to_string(target)); });
  User.ModalResults.push_back(wxID_OK);
  Choose(Window->GoToLineItem);
  EXPECT_TRUE(editor.JumpWaiting());
  EXPECT_EQ(Caret(), 1);
  RunUntilJumped();
  EXPECT_EQ(Caret(), editor.PositionFromLine(target - 1));
  unchanged("Go to line");
  RunUntilIdle();
  PressKey(WXK_END, wxMOD_CONTROL);
  EXPECT_FALSE(editor.JumpWaiting());
  EXPECT_EQ(Caret(), editor.GetLength());
  EXPECT_GT(editor.GetFirstVisibleLine(), 0);
  unchanged("Ctrl+End");

  // A step, then all of the page selected and deleted; Undo brings the page from before the step.
  editor.SetEmptySelection(editor.PositionFromLine(3));
  ChoosePlugIn(PlugInFile("Counter"));
  editor.SelectAll();
  editor.Clear();  // Delete
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Caret(), 0);
  EXPECT_TRUE(editor.GetModified());
  EXPECT_TRUE(Window->UndoItem->IsEnabled());
  Choose(Window->UndoItem);
  EXPECT_TRUE(Same(Text(), page));
  EXPECT_EQ(Caret(), 0);
  EXPECT_TRUE(editor.GetModified());
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  RunUntilIdle();
  EXPECT_TRUE(User.Errors.empty());
}

// Another page opened, a new document, or the window closed while the layout runs: nothing is
// left running for the page that went, and the new one is laid out to its end.
TEST_F(LargePageEditingTest, SearchWhileAJumpWaitsKeepsItsMatch) {
  // Go to line far down waits for the layout; a search meanwhile shows its match, and the jump
  // made later must not take the caret away from it.
  const std::filesystem::path path = Folder.Path() / "large.htm";
  std::ofstream(path, std::ios::binary) << LargePage("\r\n", Lines);
  Open(path);
  RunOneSlice();
  ASSERT_TRUE(HalfLaidOut());
  TSourceEditor& editor = *Window->SourceEditor;
  User.DialogActions.push_back(
      [&](wxDialog& dialog) { dynamic_cast<TGoToLineDialog&>(dialog).LineText->ChangeValue(std::to_string(Lines)); });
  User.ModalResults.push_back(wxID_OK);
  Choose(Window->GoToLineItem);
  ASSERT_TRUE(editor.JumpWaiting());
  Choose(Window->FindItem);
  Window->FindDialog->FindText->ChangeValue("<body>");
  Choose(Window->FindNextItem);
  const long start = editor.PositionFromLine(1);
  EXPECT_EQ(editor.GetSelectionStart(), start);
  RunUntilIdle();
  EXPECT_EQ(editor.GetSelectionStart(), start);
  EXPECT_EQ(editor.GetSelectionEnd(), start + 6);
  EXPECT_EQ(editor.GetCurrentLine(), 1);
}

TEST_F(LargePageEditingTest, OpenAndCloseDuringTheLayout) {
  const std::filesystem::path first = Folder.Path() / "first.htm", second = Folder.Path() / "second.htm";
  std::ofstream(first, std::ios::binary) << LargePage("\r\n", Lines);
  std::ofstream(second, std::ios::binary) << LargePage("\n", Lines / 2);
  Open(first);
  RunOneSlice();
  Open(second);
  RunUntilIdle();
  TSourceEditor& editor = *Window->SourceEditor;
  // Every paragraph takes the rows it wraps to on the screen (WrapCount lays one out on the spot),
  // the five other lines one each.
  const int rows = editor.WrapCount(Lines / 4);
  EXPECT_GT(rows, 1);
  EXPECT_EQ(editor.VisibleFromDocLine(editor.GetLineCount()), Lines / 2 * rows + 5);
  EXPECT_TRUE(Same(Text(), Replace(LargePage("\n", Lines / 2), "\n", "\r\n")));

  // New in the middle of the layout: the template is all there is to lay out, and the idle work ends.
  Open(first);
  RunOneSlice();
  Choose(Window->NewItem);
  RunUntilIdle();
  EXPECT_TRUE(Same(Text(), Template));
  EXPECT_EQ(Window->SourceEditor->GetLineCount(), 9);

  Open(first);
  RunOneSlice();
  Window->Close();
  // The window goes at the next idle time, in the fixture's tear-down.
  EXPECT_TRUE(WindowClosed());
}

}  // namespace
