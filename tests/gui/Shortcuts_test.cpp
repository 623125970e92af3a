// The menu commands' shortcuts pressed as keys in the source editor, and the control's own
// undo keeping Ctrl+Z.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <fstream>

#include "app/FindReplace.h"

#include "Keys.h"
#include "TempFolder.h"
#include "MainWindowFixture.h"
#include "RecordingBrowser.h"
#include "ui/AskYesNo.h"

namespace {

class ShortcutsTest : public MainWindowFixture {
 protected:
  explicit ShortcutsTest(TPlugIns plugIns = TPlugIns::Built) : MainWindowFixture(plugIns) {}
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
  }
  void TearDown() override {
    if (Destroyed) {
      // Closed by the test: the window is gone already.
      Destroyed = false;
      Window = nullptr;
      return;
    }
    Window->SourceEditor->MarkSaved();
    MainWindowFixture::TearDown();
  }
  bool Destroyed = false;
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
  // Runs the test plug-in Counter on the page, which pushes a step on the undo stack.
  void RunCounter() { ChoosePlugIn(PlugInFile("Counter")); }
};

// Each menu command's key pressed in the source, and again with the focus in the Find box's text
// (a window of its own). Every row is a test of its own: each builds a fresh window, which under
// Wine on a loaded machine takes seconds, so the rows together would outrun one test's time limit.
enum class TShortcut { Save, SaveAs, Open, New, Exit, GoToLine };
struct TShortcutCase {
  const char* Name;
  TShortcut Command;
};
const TShortcutCase ShortcutCases[] = {
    {"CtrlS_AsksForAName", TShortcut::Save},
    {"CtrlShiftS_AsksForANewName", TShortcut::SaveAs},
    {"CtrlO_ShowsTheOpenDialog", TShortcut::Open},
    {"CtrlN_AsksAboutTheChanges", TShortcut::New},
    {"CtrlQ_ClosesTheWindow", TShortcut::Exit},
    {"CtrlG_AsksForALine", TShortcut::GoToLine},
};

// Each case in the source and with the focus in the Find box (the second value).
// No plug-in folder: the window comes up without a scan.
class MenuShortcutTest : public ShortcutsTest,
                         public testing::WithParamInterface<std::tuple<TShortcutCase, bool>> {
 protected:
  MenuShortcutTest() : ShortcutsTest(TPlugIns::None) {}
};

TEST_P(MenuShortcutTest, RunsTheMenuCommand) {
  const auto& [c, inFindBox] = GetParam();
  const TTempFolder folder("quorvel-keys-");
  const std::filesystem::path page = folder.Path() / "page.htm";
  std::ofstream(page, std::ios::binary) << "<p>page</p>";
  int key = 0;
  int modifiers = wxMOD_CONTROL;
  std::function<bool()> ran;
  switch (c.Command) {
    case TShortcut::Save:
      User.FileAnswers.push_back({false, {}});
      key = 'S';
      ran = [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_SAVE); };
      break;
    case TShortcut::SaveAs:
      // A saved page's Save asks nothing; Save As asks for a name all the same.
      Window->OpenFile(page);
      User.FileAnswers.push_back({false, {}});
      key = 'S';
      modifiers |= wxMOD_SHIFT;
      ran = [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_SAVE); };
      break;
    case TShortcut::Open:
      User.FileAnswers.push_back({false, {}});
      key = 'O';
      ran = [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_OPEN); };
      break;
    case TShortcut::New:
      Type("<p>typed</p>");
      User.YesNoAnswers.push_back(IdNo);
      key = 'N';
      ran = [this] { return User.Questions.size() == 1 && Text() == Template; };
      break;
    case TShortcut::Exit:
      Window->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == Window) Destroyed = true;
        event.Skip();
      });
      key = 'Q';
      ran = [this] { return Destroyed; };
      break;
    case TShortcut::GoToLine:
      User.ModalResults.push_back(wxID_CANCEL);
      key = 'G';
      ran = [this] { return User.ModalDialogs.size() == 1 && User.ModalDialogs[0] == "转到行"; };
      break;
  }
  if (inFindBox) {
    Choose(Window->FindItem);
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Window->FindDialog->FindText; }));
  }
  PressKey(key, modifiers);
  EXPECT_TRUE(WaitUntil(ran));
}

INSTANTIATE_TEST_SUITE_P(Table, MenuShortcutTest, testing::Combine(testing::ValuesIn(ShortcutCases), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "_FromTheFindBox" : "");
                         });

TEST_F(ShortcutsTest, CtrlZTakesBackTypingAndCtrlAltZThePlugInStep) {
  const std::string before = Text();
  RunCounter();
  const std::string stepped = Text();
  ASSERT_NE(stepped, before);
  ASSERT_TRUE(Window->UndoItem->IsEnabled());

  // Typing is the control's to take back; the plug-in's step stays on its stack.
  Window->SourceEditor->EmptyUndoBuffer();
  Type("x");
  PressKey('Z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return Text() == stepped; }));
  EXPECT_TRUE(Window->UndoItem->IsEnabled());
  EXPECT_FALSE(Window->UndoStack().IsEmpty());

  PressKey('Z', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(WaitUntil([&] { return Text() == before; }));
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
}

TEST_F(ShortcutsTest, SearchCommandsRunFromTheirKeys) {
  Window->SourceEditor->SetWholeText(TPageText("<p>a</p>\r\n<p>b</p>\r\n"));
  Window->SourceEditor->GotoPos(0);
  PressKey('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return Window->FindDialog != nullptr && Window->FindDialog->IsShown(); }));
  EXPECT_EQ(Window->FindDialog->GetTitle(), wxString::FromUTF8("查找"));
  EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Window->FindDialog->FindText; }));
  // F3 in the box searches, as it does in the editor.
  Window->FindDialog->FindText->ChangeValue("<p>");
  PressKey(WXK_F3);
  EXPECT_TRUE(WaitUntil([&] { return Window->SourceEditor->GetSelectionStart() == 0 && Window->SourceEditor->GetSelectionEnd() == 3; }));
  Window->FindDialog->Hide();
  ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
  PressKey(WXK_F3);
  EXPECT_TRUE(WaitUntil([&] { return Window->SourceEditor->GetSelectionStart() == 10; }));
  PressKey(WXK_F3, wxMOD_SHIFT);
  EXPECT_TRUE(WaitUntil([&] { return Window->SourceEditor->GetSelectionStart() == 0; }));

  PressKey('H', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return Window->FindDialog->IsShown() && Window->FindDialog->GetTitle() == wxString::FromUTF8("替换"); }));
  Window->FindDialog->Hide();
  ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
  User.ModalResults.push_back(wxID_CANCEL);
  PressKey('G', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return User.ModalDialogs.size() == 1 && User.ModalDialogs[0] == "转到行"; }));
}

TEST_F(ShortcutsTest, TabIsTypedIntoTheSourceAndCtrlTabChangesTabs) {
  auto browser = std::make_unique<TRecordingBrowser>();
  TRecordingBrowser& urls = *browser;
  Window->SetPreviewBrowser(std::move(browser));
  TSourceEditor& editor = *Window->SourceEditor;
  editor.GotoPos(0);
  PressKey(WXK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return Text() == "\t" + Template; }));
  EXPECT_EQ(editor.GetCurrentPos(), 1);
  EXPECT_EQ(wxWindow::FindFocus(), &editor);
  EXPECT_EQ(Window->Tabs->GetSelection(), 0);

  // Shift+Tab takes the indent back, as in other source editors.
  PressKey(WXK_TAB, wxMOD_SHIFT);
  EXPECT_TRUE(WaitUntil([&] { return Text() == Template; }));

  PressKey(WXK_TAB, wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return Window->Tabs->GetSelection() == 1; }));
  EXPECT_EQ(Text(), Template);
  ASSERT_EQ(urls.Urls.size(), 1u);  // the tab change shows the preview
  Window->Tabs->SetFocus();
  PressKey(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(WaitUntil([&] { return Window->Tabs->GetSelection() == 0; }));
}

}  // namespace
