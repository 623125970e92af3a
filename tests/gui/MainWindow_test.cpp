// The main window as built: its description, start-up state, hints, errors and Exit.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include "MainWindowFixture.h"
#include "platform/SystemPaths.h"
#include "text/CodePage.h"

namespace {

// Checks the main window against fixed expectations, driving it through the fixture: menu choices
// go through Choose, and the dialogs, errors and questions they lead to are read back from User.
// The first tests need only the window as built, while StartedWindow has the fixture build it with
// plug-ins before the start-up state is checked. Answers for dialogs must be queued in User before
// the menu item that asks for them is chosen. Label turns the toolkit's strings into UTF-8, so
// that they compare directly with the Chinese literals.
std::string Label(const wxString& text) { return std::string(text.utf8_str()); }

TEST_F(MainWindowFixture, DescriptionHasTitleMenusInOrderAndTabsAtTheBottom) {
  EXPECT_EQ(Label(Window->GetTitle()), "无标题 - Quorvel");
  wxMenuBar* bar = Window->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  const char* menus[] = {"文件(&F)", "编辑(&E)", "插件(&P)", "帮助(&H)"};
  // GetMenuLabel keeps the & that marks the access key, so a changed access letter fails here as
  // well as a changed caption.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Label(bar->GetMenuLabel(i)), menus[i]);

  // Each item's caption and the shortcut the menu shows beside it (empty: none).
  using TCaptions = std::vector<std::pair<std::string, std::string>>;
  // The plug-in menu has no row here; only its place and label in the bar are checked above.
  const std::vector<std::pair<wxMenu*, TCaptions>> items = {
      {Window->FileMenu, {{"新建(&N)", "Ctrl+N"}, {"打开(&O)", "Ctrl+O"}, {"保存(&S)", "Ctrl+S"}, {"另存为(&A)...", "Ctrl+Shift+S"},
                          {"编码(&E)", ""}, {"退出(&X)", "Ctrl+Q"}}},
      {Window->EditMenu,
       {{"撤销(&C)", "Ctrl+Alt+Z"}, {"查找(&F)", "Ctrl+F"}, {"查找下一个(&N)", "F3"}, {"查找上一个(&V)", "Shift+F3"},
        {"替换(&R)", "Ctrl+H"}, {"转到行(&G)", "Ctrl+G"}}},
      {Window->HelpMenu, {{"关于(&A)", ""}, {"在线升级(&U)", ""}}},
  };
  for (const auto& [menu, captions] : items) {
    std::size_t position = 0;
    for (const auto& [caption, shortcut] : captions) {
      // Separators between groups of items are passed over.
      while (position < menu->GetMenuItemCount() && menu->FindItemByPosition(position)->IsSeparator()) ++position;
      // Stops the test when the menu runs out of items, since the next line would otherwise
      // dereference a null item.
      ASSERT_LT(position, menu->GetMenuItemCount()) << caption;
      const wxMenuItem* item = menu->FindItemByPosition(position++);
      // The label holds caption and shortcut with a tab between them, and BeforeFirst returns the
      // whole label when there is no tab, as for an item without a shortcut.
      EXPECT_EQ(Label(item->GetItemLabel().BeforeFirst('\t')), caption);
      EXPECT_TRUE(item->GetHelp().empty());
      // GetAccel returns a new object that the caller must delete, or null when the item has no
      // shortcut.
      const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
      ASSERT_EQ(accel != nullptr, !shortcut.empty()) << caption;
      if (!accel) continue;
      // Shortcuts are compared as parsed flags and key code, not as text: "Ctrl+Shift+S" must give
      // Ctrl and Shift together with the key S.
      wxAcceleratorEntry expected;
      ASSERT_TRUE(expected.FromString(shortcut));
      EXPECT_EQ(accel->GetFlags(), expected.GetFlags()) << caption;
      EXPECT_EQ(accel->GetKeyCode(), expected.GetKeyCode()) << caption;
    }
    // An item left over after the last expected caption, even a trailing separator, leaves
    // position short of the count and fails.
    EXPECT_EQ(position, menu->GetMenuItemCount());
  }
  EXPECT_EQ(Window->GetPosition(), wxPoint(177, 116));
  EXPECT_EQ(Window->GetSize(), wxSize(544, 380));
  // 11 pixels at 96 pixels per inch.
  EXPECT_DOUBLE_EQ(Window->GetFont().GetFractionalPointSize(), 8.25);
  // The editor control counts font size in hundredths of a point, so 8.25 points reads as 825.
  EXPECT_EQ(Window->SourceEditor->StyleGetSizeFractional(wxSTC_STYLE_DEFAULT), 825);
  EXPECT_TRUE(Window->Tabs->HasFlag(wxNB_BOTTOM));
  ASSERT_EQ(Window->Tabs->GetPageCount(), 2u);
  EXPECT_EQ(Label(Window->Tabs->GetPageText(0)), "HTML");
  EXPECT_EQ(Label(Window->Tabs->GetPageText(1)), "预览");
  // The hint, then the page's encoding (the template's, the document code page) and the caret's
  // place at the right.
  ASSERT_EQ(Window->StatusBar->GetFieldsCount(), 3);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText(1)), DocumentCodePageName());
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText(2)), "行 1，列 1");
}

TEST_F(MainWindowFixture, FileDialogsAreMadeWhenFirstShownAndThenKept) {
  EXPECT_EQ(Window->OpenFileDialog, nullptr);
  EXPECT_EQ(Window->SaveFileDialog, nullptr);
  // One answer for each of the four choices below: open, save, open, save.
  User.FileAnswers.assign(4, {false, ""});  // the user cancels every dialog
  Choose(Window->OpenItem);
  ASSERT_NE(Window->OpenFileDialog, nullptr);
  const wxFileDialog* open = Window->OpenFileDialog.get();
  EXPECT_EQ(Window->SaveFileDialog, nullptr);
  Choose(Window->SaveItem);
  ASSERT_NE(Window->SaveFileDialog, nullptr);
  const wxFileDialog* save = Window->SaveFileDialog.get();
  Choose(Window->OpenItem);
  Choose(Window->SaveItem);
  // The same addresses after the second round show that the dialogs were reused, not made again.
  EXPECT_EQ(Window->OpenFileDialog.get(), open);
  EXPECT_EQ(Window->SaveFileDialog.get(), save);
  EXPECT_TRUE(open->HasFlag(wxFD_OPEN));
  EXPECT_TRUE(save->HasFlag(wxFD_SAVE));
  // Pages of both extensions at first, every file on request; each dialog has its title.
  for (const wxFileDialog* dialog : {open, save})
    EXPECT_EQ(Label(dialog->GetWildcard()), "网页文件 (*.htm;*.html)|*.htm;*.html|所有文件|" + Label(wxFileSelectorDefaultWildcardStr));
  // The title a file dialog is made with: the system dialog of Windows has no window to read it
  // from before it shows.
  EXPECT_EQ(Label(open->GetMessage()), "打开网页");
  EXPECT_EQ(Label(save->GetMessage()), "保存网页");
  EXPECT_EQ(User.FileDialogs.size(), 4u);
}

// The window as the editor starts it, scanning the plug-in folder beside the program.
class StartedWindow : public MainWindowFixture {
 protected:
  StartedWindow() : MainWindowFixture(TPlugIns::Built) {}
};

TEST_F(StartedWindow, ShowsTemplateWithUndoGreyedAndStatusBlank) {
  const std::string expected =
      "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";
  EXPECT_EQ(Window->NewPageTemplate.GetText(), expected);
  // The count includes two bytes for each of the eight CR LF line ends, so 131 other characters
  // and 16 make 147.
  EXPECT_EQ(Window->NewPageTemplate.GetText().size(), 147u);
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, expected);
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  for (auto* item : {Window->NewItem, Window->OpenItem, Window->SaveItem, Window->ExitItem, Window->AboutItem, Window->UpgradeItem})
    EXPECT_TRUE(item->IsEnabled());
  EXPECT_EQ(Window->Tabs->GetSelection(), 0);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "");
  EXPECT_TRUE(Window->FileName().empty());
  EXPECT_FALSE(Window->SourceEditor->GetModified());
#ifdef _WIN32
  // The expected folder ends with a separator.
  EXPECT_EQ(Window->PlugInDir(), PathToUtf8(GetExecutablePath().parent_path()) + "\\PlugIns\\");
#else
  EXPECT_EQ(Window->PlugInDir(), GetExecutablePath().parent_path().string() + "/PlugIns/");
#endif
}

TEST_F(MainWindowFixture, HighlightedHintShowsItsLongPartAndBlanksAfter) {
  // With a bar in the text only the part after it is shown; the third call below has no bar and
  // shows whole.
  Window->DoGiveHelp(wxString::FromUTF8("短|插入一个表格"), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "插入一个表格");
  Window->DoGiveHelp(wxString::FromUTF8(""), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "");
  Window->DoGiveHelp(wxString::FromUTF8("整段说明"), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "整段说明");
  // The false flag blanks the field even though the text passed is not empty.
  Window->DoGiveHelp(wxString::FromUTF8("整段说明"), false);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "");
}

TEST_F(MainWindowFixture, ErrorLeavingAHandlerIsReportedAndTheProgramGoesOn) {
  // Run catches the exception and returns false; the message reported gains a full stop that the
  // thrown text lacks.
  EXPECT_FALSE(Window->Run([] { throw std::runtime_error("Cannot open clipboard"); }));
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_EQ(User.Errors[0].Text, "Cannot open clipboard.");
  EXPECT_EQ(User.Errors[0].Caption, "quorvel_gui_tests");
  EXPECT_FALSE(WindowClosed());
}

TEST_F(MainWindowFixture, ExitWithoutChangesClosesWithoutAQuestion) {
  Choose(Window->ExitItem);
  EXPECT_TRUE(WindowClosed());
  // The page is still unmodified, so no question about saving may come up before the window
  // closes.
  EXPECT_TRUE(User.Questions.empty());
}

}  // namespace
