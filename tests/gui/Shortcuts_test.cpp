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
  ShortcutsTest() : MainWindowFixture(TPlugIns::Built) {}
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

// Each key pressed in the source, then with the focus in the Find box's text, a window of its own.
TEST_F(ShortcutsTest, MenuCommandsRunFromTheirKeysInTheSourceAndInTheFindBox) {
#ifdef _WIN32
  // Known failure under Wine, not yet diagnosed: in one run of the Windows GUI stage (five parts at
  // once, a loaded machine) it hung until the suite's time limit; alone it passes.
  GTEST_SKIP() << "known failure under Wine: hung once in the Windows GUI stage, not yet diagnosed";
#endif
  struct TCase {
    const char* Name;
    int Key;
    std::function<void()> Before;
    std::function<bool()> Ran;
    int Modifiers;
  };
  const TTempFolder folder("quorvel-keys-");
  const std::filesystem::path page = folder.Path() / "page.htm";
  std::ofstream(page, std::ios::binary) << "<p>page</p>";
  const TCase cases[] = {
      {"Ctrl+S asks for a name", 'S', [this] { User.FileAnswers.push_back({false, {}}); },
       [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_SAVE); }, wxMOD_CONTROL},
      // A saved page's Save asks nothing; Save As asks for a name all the same.
      {"Ctrl+Shift+S asks for a new name", 'S',
       [&] {
         Window->OpenFile(page);
         User.FileAnswers.push_back({false, {}});
       },
       [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_SAVE); },
       wxMOD_CONTROL | wxMOD_SHIFT},
      {"Ctrl+O shows the Open dialog", 'O', [this] { User.FileAnswers.push_back({false, {}}); },
       [this] { return User.FileDialogs.size() == 1 && (User.FileDialogs[0].Style & wxFD_OPEN); }, wxMOD_CONTROL},
      {"Ctrl+N asks about the changes", 'N',
       [this] {
         Type("<p>typed</p>");
         User.YesNoAnswers.push_back(IdNo);
       },
       [this] { return User.Questions.size() == 1 && Text() == Template; }, wxMOD_CONTROL},
      {"Ctrl+Q closes the window", 'Q',
       [this] {
         Window->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
           if (event.GetEventObject() == Window) Destroyed = true;
           event.Skip();
         });
       },
       [this] { return Destroyed; }, wxMOD_CONTROL},
      {"Ctrl+G asks for a line", 'G', [this] { User.ModalResults.push_back(wxID_CANCEL); },
       [this] { return User.ModalDialogs.size() == 1 && User.ModalDialogs[0] == "转到行"; }, wxMOD_CONTROL},
  };
  for (const bool inFindBox : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (inFindBox ? ", in the Find box" : ", in the source"));
      TearDown();
      User = TScriptedInteraction();
      SetUp();
      c.Before();
      if (inFindBox) {
        Choose(Window->FindItem);
        ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Window->FindDialog->FindText; }));
      }
      PressKey(c.Key, c.Modifiers);
      EXPECT_TRUE(WaitUntil(c.Ran));
    }
  }
}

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
