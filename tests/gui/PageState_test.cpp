// Where the user is: the title with the page's name and its modified mark, the note after Save,
// the caret's line and column in the status bar, and the line numbers in the margin.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <fstream>

#include "Keys.h"
#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "platform/SystemPaths.h"

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

class PageStateTest : public MainWindowFixture {
 protected:
  std::string Title() { return Utf8(Window->GetTitle()); }
  std::string Status(int field) { return Utf8(Window->StatusBar->GetStatusText(field)); }
  TTempFolder Folder{"quorvel-state-"};
};

TEST_F(PageStateTest, TitleNamesThePageAndMarksItUntilSaved) {
  EXPECT_EQ(Title(), "无标题 - Quorvel");
  Type("<p>one</p>");
  EXPECT_EQ(Title(), "无标题* - Quorvel");

  const std::filesystem::path page = Folder.Path() / PathFromUtf8("首页.htm");
  User.FileAnswers.push_back({true, page});
  Choose(Window->SaveItem);
  EXPECT_EQ(Title(), "首页.htm - Quorvel");
  EXPECT_EQ(Status(0), "已保存");

  Type("<p>two</p>");
  EXPECT_EQ(Title(), "首页.htm* - Quorvel");
  // The control's own undo back to the saved text takes the mark away again.
  Window->SourceEditor->Undo();
  EXPECT_EQ(Title(), "首页.htm - Quorvel");
  Window->SourceEditor->Redo();
  Choose(Window->SaveItem);
  EXPECT_EQ(Title(), "首页.htm - Quorvel");

  // Another page opened shows its own name; New shows none.
  const std::filesystem::path other = Folder.Path() / "other page.html";
  std::ofstream(other, std::ios::binary) << "<html></html>";
  User.FileAnswers.push_back({true, other});
  Choose(Window->OpenItem);
  EXPECT_EQ(Title(), "other page.html - Quorvel");
  Choose(Window->NewItem);
  EXPECT_EQ(Title(), "无标题 - Quorvel");
}

TEST_F(PageStateTest, StatusBarFollowsTheCaretsLineAndColumn) {
  ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
  TSourceEditor& editor = *Window->SourceEditor;
  editor.SetWholeText(TPageText("first\r\n\tsecond\r\nthird\r\n"));
  struct TCase {
    int Line, Offset;
    const char* Place;
  } cases[] = {
      {0, 0, "行 1，列 1"},
      {0, 3, "行 1，列 4"},
      {1, 1, "行 2，列 9"},  // after a tab of eight columns
      {2, 5, "行 3，列 6"},
      {3, 0, "行 4，列 1"},
  };
  for (const TCase& c : cases) {
    editor.GotoPos(editor.PositionFromLine(c.Line) + c.Offset);
    EXPECT_TRUE(WaitUntil([&] { return Status(2) == c.Place; })) << c.Place << " shown: " << Status(2);
  }
  // A key the user presses moves it too.
  PressKey(WXK_UP);
  EXPECT_TRUE(WaitUntil([&] { return Status(2) == "行 3，列 1"; })) << Status(2);
}

TEST_F(PageStateTest, LineNumberMarginFitsTheLastLinesNumber) {
  TSourceEditor& editor = *Window->SourceEditor;
  Window->Show();
  const auto widthOf = [&](const char* digits) { return editor.TextWidth(wxSTC_STYLE_LINENUMBER, digits); };
  EXPECT_EQ(editor.GetMarginType(0), wxSTC_MARGIN_NUMBER);
  EXPECT_GT(editor.GetMarginWidth(0), widthOf("999"));
  std::string lines;
  for (int i = 0; i < 123456; ++i) lines += "x\r\n";
  editor.SetWholeText(TPageText(lines));
  EXPECT_TRUE(WaitUntil([&] { return editor.GetMarginWidth(0) > widthOf("999999"); }));
  editor.SetWholeText(TPageText("x\r\n"));
  EXPECT_TRUE(WaitUntil([&] { return editor.GetMarginWidth(0) < widthOf("99999"); }));
}

}  // namespace
