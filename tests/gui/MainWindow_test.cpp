// The main window as built: its description, start-up state, hints, errors and Exit.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include "MainWindowFixture.h"
#include "platform/SystemPaths.h"
#include "text/CodePage.h"

namespace {

std::string Label(const wxString& text) { return std::string(text.utf8_str()); }

TEST_F(MainWindowFixture, DescriptionHasTitleMenusInOrderAndTabsAtTheBottom) {
  EXPECT_EQ(Label(Window->GetTitle()), "Quorvel");
  wxMenuBar* bar = Window->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  const char* menus[] = {"文件(&F)", "编辑(&E)", "插件", "帮助(&H)"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Label(bar->GetMenuLabel(i)), menus[i]);

  const std::vector<std::pair<wxMenu*, std::vector<std::string>>> items = {
      {Window->FileMenu, {"新建(&N)", "打开(&O)", "保存(&S)", "退出(&X)"}},
      {Window->EditMenu, {"撤销(&C)"}},
      {Window->HelpMenu, {"关于(&A)", "在线升级(&U)"}},
  };
  for (const auto& [menu, captions] : items) {
    ASSERT_EQ(menu->GetMenuItemCount(), captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
      const wxMenuItem* item = menu->FindItemByPosition(i);
      EXPECT_EQ(Label(item->GetItemLabel()), captions[i]);
      EXPECT_TRUE(item->GetHelp().empty());
      EXPECT_FALSE(item->GetAccel());
    }
  }
  EXPECT_EQ(Window->GetPosition(), wxPoint(177, 116));
  EXPECT_EQ(Window->GetSize(), wxSize(544, 380));
  // 11 pixels at 96 pixels per inch.
  EXPECT_DOUBLE_EQ(Window->GetFont().GetFractionalPointSize(), 8.25);
  EXPECT_EQ(Window->SourceEditor->StyleGetSizeFractional(wxSTC_STYLE_DEFAULT), 825);
  EXPECT_TRUE(Window->Tabs->HasFlag(wxNB_BOTTOM));
  ASSERT_EQ(Window->Tabs->GetPageCount(), 2u);
  EXPECT_EQ(Label(Window->Tabs->GetPageText(0)), "HTML");
  EXPECT_EQ(Label(Window->Tabs->GetPageText(1)), "预览");
  // The hint, and the page's encoding at the right: the template's, the document code page.
  ASSERT_EQ(Window->StatusBar->GetFieldsCount(), 2);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText(1)), DocumentCodePageName());
}

TEST_F(MainWindowFixture, FileDialogsAreMadeWhenFirstShownAndThenKept) {
  EXPECT_EQ(Window->OpenFileDialog, nullptr);
  EXPECT_EQ(Window->SaveFileDialog, nullptr);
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
  EXPECT_EQ(Window->OpenFileDialog.get(), open);
  EXPECT_EQ(Window->SaveFileDialog.get(), save);
  EXPECT_TRUE(open->HasFlag(wxFD_OPEN));
  EXPECT_TRUE(save->HasFlag(wxFD_SAVE));
  for (const wxFileDialog* dialog : {open, save})
    EXPECT_EQ(Label(dialog->GetWildcard()), "*.htm|*.htm|*.html|*.html");
  EXPECT_EQ(User.FileDialogs.size(), 4u);
}

TEST_F(MainWindowFixture, StartUpShowsTemplateWithUndoGreyedAndStatusBlank) {
  const std::string expected =
      "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";
  EXPECT_EQ(Window->NewPageTemplate.GetText(), expected);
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
  EXPECT_EQ(Window->PlugInDir(), PathToUtf8(GetExecutablePath().parent_path()) + "\\PlugIns\\");
#else
  EXPECT_EQ(Window->PlugInDir(), GetExecutablePath().parent_path().string() + "/PlugIns/");
#endif
}

TEST_F(MainWindowFixture, HighlightedHintShowsItsLongPartAndBlanksAfter) {
  Window->DoGiveHelp(wxString::FromUTF8("短|插入一个表格"), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "插入一个表格");
  Window->DoGiveHelp(wxString::FromUTF8(""), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "");
  Window->DoGiveHelp(wxString::FromUTF8("整段说明"), true);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "整段说明");
  Window->DoGiveHelp(wxString::FromUTF8("整段说明"), false);
  EXPECT_EQ(Label(Window->StatusBar->GetStatusText()), "");
}

TEST_F(MainWindowFixture, ErrorLeavingAHandlerIsReportedAndTheProgramGoesOn) {
  EXPECT_FALSE(Window->Run([] { throw std::runtime_error("Cannot open clipboard"); }));
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_EQ(User.Errors[0].Text, "Cannot open clipboard.");
  EXPECT_EQ(User.Errors[0].Caption, "quorvel_gui_tests");
  EXPECT_FALSE(WindowClosed());
}

TEST_F(MainWindowFixture, ExitWithoutChangesClosesWithoutAQuestion) {
  Choose(Window->ExitItem);
  EXPECT_TRUE(WindowClosed());
  EXPECT_TRUE(User.Questions.empty());
}

}  // namespace
