// 编辑 > 撤销 after typing: the snapshot comes back as before, and what was typed since the plug-in
// step is not lost: the control's own undo (Ctrl+Z) takes it back whole.
#include <wx/statusbr.h>

#include "MainWindowFixture.h"

namespace {

class UndoKeepsTypingTest : public MainWindowFixture {
 protected:
  UndoKeepsTypingTest() : MainWindowFixture(TPlugIns::Built) {}
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
  std::string Hint() { return std::string(Window->StatusBar->GetStatusText(0).utf8_str()); }
};

TEST_F(UndoKeepsTypingTest, TypingAfterAStepComesBackWithTheControlsUndo) {
  Window->SourceEditor->SetWholeText(TPageText("<p>page</p>\r\n"));
  const std::string beforeStep = Text();
  ChoosePlugIn(PlugInFile("Counter"));
  ASSERT_NE(Text(), beforeStep);
  Type("typed 中文\r\nand a second line");
  const std::string typed = Text();

  Choose(Window->UndoItem);
  EXPECT_EQ(Text(), beforeStep);
  EXPECT_EQ(Window->UndoStack().Count(), 0);
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  EXPECT_EQ(Hint(), "已撤销插件的修改；之后输入的文字可用 Ctrl+Z 取回。");

  ASSERT_TRUE(Window->SourceEditor->CanUndo());
  Window->SourceEditor->Undo();  // what Ctrl+Z runs in the control
  EXPECT_EQ(Text(), typed);
}

TEST_F(UndoKeepsTypingTest, WithoutTypingUndoLeavesTheControlNothingToTakeBack) {
  Window->SourceEditor->SetWholeText(TPageText("<p>page</p>\r\n"));
  const std::string beforeStep = Text();
  const std::string hint = Hint();
  ChoosePlugIn(PlugInFile("Counter"));
  Choose(Window->UndoItem);
  EXPECT_EQ(Text(), beforeStep);
  EXPECT_FALSE(Window->SourceEditor->CanUndo());
  EXPECT_EQ(Hint(), hint);
}

}  // namespace
