// The main window as built: its description, start-up state, hints, errors and Exit.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include "FormFixture.h"
#include "platform/CodePage.h"
#include "common/uCommon.h"
#include "platform/SystemPaths.h"

namespace {

// The captions are compared as UTF-8 bytes, the form in which the expected strings of this file
// are written.
std::string Label(const wxString& text) { return std::string(text.utf8_str()); }

TEST_F(FormFixture, DescriptionHasTitleMenusInOrderAndTabsAtTheBottom) {
  EXPECT_EQ(Label(Form->GetTitle()), "Quorvel");
  wxMenuBar* bar = Form->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  const char* menus[] = {"文件(&F)", "编辑(&E)", "插件", "帮助(&H)"};
  // The menu bar's label keeps its & mark, so the access keys are compared along with the words.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Label(bar->GetMenuLabel(i)), menus[i]);

  const std::vector<std::pair<wxMenu*, std::vector<std::string>>> items = {
      {Form->N1, {"新建(&N)", "打开(&O)", "保存(&S)", "退出(&X)"}},
      {Form->E1, {"撤销(&C)"}},
      {Form->H1, {"关于(&A)", "在线升级(&U)"}},
  };
  for (const auto& [menu, captions] : items) {
    // An assertion, because the loop below looks up an item at each expected position and must not
    // run past the menu's end.
    ASSERT_EQ(menu->GetMenuItemCount(), captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
      const wxMenuItem* item = menu->FindItemByPosition(i);
      EXPECT_EQ(Label(item->GetItemLabel()), captions[i]);
      EXPECT_TRUE(item->GetHelp().empty());
      // A null accelerator means that the caption carries no shortcut key.
      EXPECT_FALSE(item->GetAccel());
    }
  }
  EXPECT_EQ(Form->GetPosition(), wxPoint(177, 116));
  EXPECT_EQ(Form->GetSize(), wxSize(544, 380));
  // 11 pixels at 96 pixels per inch.
  EXPECT_DOUBLE_EQ(Form->GetFont().GetFractionalPointSize(), 8.25);
  // The control counts its font size in hundredths of a point, so 825 is the same 8.25 points as
  // the form's font.
  EXPECT_EQ(Form->RichEditHTML->StyleGetSizeFractional(wxSTC_STYLE_DEFAULT), 825);
  EXPECT_TRUE(Form->PageCtrl->HasFlag(wxNB_BOTTOM));
  ASSERT_EQ(Form->PageCtrl->GetPageCount(), 2u);
  EXPECT_EQ(Label(Form->PageCtrl->GetPageText(0)), "HTML");
  EXPECT_EQ(Label(Form->PageCtrl->GetPageText(1)), "预览");
  // The hint, and the page's encoding at the right: the template's, the document code page.
  ASSERT_EQ(Form->StatusBar->GetFieldsCount(), 2);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText(1)), DocumentCodePageName());
}

TEST_F(FormFixture, FileDialogsAreMadeWhenFirstShownAndThenKept) {
  EXPECT_EQ(Form->OpenDlg, nullptr);
  EXPECT_EQ(Form->SaveDlg, nullptr);
  // One answer for each of the four Choose calls below. Cancelling keeps the document out of the
  // test: nothing is opened or written.
  User.FileAnswers.assign(4, {false, ""});  // the user cancels every dialog
  Choose(Form->N2);
  ASSERT_NE(Form->OpenDlg, nullptr);
  // The raw pointer is kept only to compare identity after the second round; the form still owns
  // the dialog.
  const wxFileDialog* open = Form->OpenDlg.get();
  // Open must not create the save dialog along the way; each is made by its own command.
  EXPECT_EQ(Form->SaveDlg, nullptr);
  Choose(Form->S1);
  ASSERT_NE(Form->SaveDlg, nullptr);
  const wxFileDialog* save = Form->SaveDlg.get();
  Choose(Form->N2);
  Choose(Form->S1);
  EXPECT_EQ(Form->OpenDlg.get(), open);
  EXPECT_EQ(Form->SaveDlg.get(), save);
  EXPECT_TRUE(open->HasFlag(wxFD_OPEN));
  EXPECT_TRUE(save->HasFlag(wxFD_SAVE));
  for (const wxFileDialog* dialog : {open, save})
    EXPECT_EQ(Label(dialog->GetWildcard()), "*.htm|*.htm|*.html|*.html");
  // Four showings came from two dialog objects, so keeping a dialog does not stop it from being
  // shown again.
  EXPECT_EQ(User.FileDialogs.size(), 4u);
}

TEST_F(FormFixture, StartUpShowsTemplateWithUndoGreyedAndStatusBlank) {
  const std::string expected =
      "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";
  EXPECT_EQ(Form->SCDoc.GetText(), expected);
  // The count includes both bytes of every line break and the space behind the body tag: the head
  // part up to its closing tag takes 120 bytes, the rest 27.
  EXPECT_EQ(Form->SCDoc.GetText().size(), 147u);
  // The document object and the editor control are read separately, since a start that filled only
  // one of them would pass the check on the other.
  EXPECT_EQ(Form->RichEditHTML->GetWholeText().Bytes, expected);
  EXPECT_FALSE(Form->MMUndo->IsEnabled());
  for (auto* item : {Form->N3, Form->N2, Form->S1, Form->X1, Form->A1, Form->N4})
    EXPECT_TRUE(item->IsEnabled());
  EXPECT_EQ(Form->PageCtrl->GetSelection(), 0);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText()), "");
  EXPECT_TRUE(Form->FileName().empty());
  // Loading the template must not count as a change of the user's; the Exit test below relies on
  // this to close without a question.
  EXPECT_FALSE(Form->RichEditHTML->GetModified());
#ifdef _WIN32
  // The folder ends in a separator, so a file name can be appended to it directly.
  EXPECT_EQ(Form->PlugInDir(), PathToUtf8(GetExecutablePath().parent_path()) + "\\PlugIns\\");
#else
  EXPECT_EQ(Form->PlugInDir(), GetExecutablePath().parent_path().string() + "/PlugIns/");
#endif
}

TEST_F(FormFixture, HighlightedHintShowsItsLongPartAndBlanksAfter) {
  // Text before the bar is dropped and the part behind it shown; a hint without a bar, as in the
  // third call, is shown whole.
  Form->DoGiveHelp(wxString::FromUTF8("短|插入一个表格"), true);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText()), "插入一个表格");
  Form->DoGiveHelp(wxString::FromUTF8(""), true);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText()), "");
  Form->DoGiveHelp(wxString::FromUTF8("整段说明"), true);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText()), "整段说明");
  // With the flag false the field goes blank even though the text passed is not empty.
  Form->DoGiveHelp(wxString::FromUTF8("整段说明"), false);
  EXPECT_EQ(Label(Form->StatusBar->GetStatusText()), "");
}

TEST_F(FormFixture, ErrorLeavingAHandlerIsReportedAndTheProgramGoesOn) {
  // Run catches what the callable throws and returns false, so the exception does not reach the
  // test.
  EXPECT_FALSE(Form->Run([] { throw std::runtime_error("Cannot open clipboard"); }));
  ASSERT_EQ(User.Errors.size(), 1u);
  // The report adds the full stop that the exception's text lacks.
  EXPECT_EQ(User.Errors[0].Text, "Cannot open clipboard.");
  EXPECT_EQ(User.Errors[0].Caption, "quorvel_gui_tests");
  EXPECT_FALSE(WindowClosed());
}

// The fixture's form still holds the untouched template, so there is nothing to save. A question
// would have been recorded in User.Questions.
TEST_F(FormFixture, ExitWithoutChangesClosesWithoutAQuestion) {
  Choose(Form->X1);
  EXPECT_TRUE(WindowClosed());
  EXPECT_TRUE(User.Questions.empty());
}

}  // namespace
