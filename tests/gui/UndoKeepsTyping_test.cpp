// 编辑 > 撤销 after typing: the snapshot comes back as before, and what was typed since the step
// is not lost: Ctrl+Z in the source control takes the page back, in one step, to what it held
// just before 撤销, byte for byte and in its encoding.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <cstdint>
#include <functional>

#include "MainWindowFixture.h"
#include "app/EncodingMenu.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"

namespace {

const char* const TypingKept = "已撤销插件的修改；之后输入的文字可用 Ctrl+Z 取回。";

class UndoKeepsTypingTest : public PageFolderFixture {
 protected:
  UndoKeepsTypingTest() : PageFolderFixture("quorvel-undo-typing-", TPlugIns::Built) {}
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
  std::string Hint() { return Window->StatusBar->GetStatusText(0).utf8_string(); }
  std::string EncodingField() { return Window->StatusBar->GetStatusText(1).utf8_string(); }
  std::string Shown() { return Window->SourceEditor->GetText().utf8_string(); }
  void Reopen(const std::string& name) {
    for (wxMenuItem* item : Window->EncodingMenu().ReopenMenu->GetMenuItems())
      if (item->GetItemLabelText().utf8_string() == name) return Choose(item);
    ADD_FAILURE() << name << " is not listed";
  }
  // Ctrl+Z pressed in the source control; the control's undo where keys cannot be sent.
  void PressUndoKey() {
#ifdef _WIN32
    // Keys sent as system input miss the window under Wine on a display without a window manager.
    Window->SourceEditor->Undo();
#else
    ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
    const std::uint64_t changes = Window->SourceEditor->ChangeCount();
    PressKey('Z', wxMOD_CONTROL);
    WaitUntil([&] { return Window->SourceEditor->ChangeCount() != changes; }, 2000);
#endif
  }
};

// True when a page in the document code page can hold utf8.
bool CodePagePagesHold(const std::string& utf8) {
  try {
    Utf8ToPage(utf8, TPageEncoding{});
    return true;
  } catch (const TUnrepresentableCharError&) {
    return false;
  }
}

// Each row opens a page, takes a step that the stack records, has the user type in two places (a
// key at the top, then text at the end, beyond U+FFFF where the encoding holds it), and chooses
// 撤销.
TEST_F(UndoKeepsTypingTest, CtrlZAfterUndoBringsBackWhatWasTypedByteForByte) {
  const std::string beyondBmp = "\xF0\xA0\xAE\xB7\xF0\x9F\x98\x80";  // U+20BB7 U+1F600
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Encoding;  // as the status bar shows it once the step is taken
    std::function<void()> Step;
    std::string Typed;
  } rows[] = {
      // An undecodable byte (0x80) is kept as itself. The page is in the system's GB code page,
      // whose pages hold characters beyond U+FFFF as GB18030 (on Windows through its 54936,
      // which Wine lacks: there they stay in 936, which has none).
      {"GB18030 page, plug-in step",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb18030\">\r\n<p>\xD6\xD0\x80</p>\r\n",
       DocumentCodePageName(), [this] { ChoosePlugIn(PlugInFile("Counter")); },
       CodePagePagesHold(beyondBmp) ? "打字 " + beyondBmp : std::string("打字 ")},
      {"UTF-8 page, plug-in step", "<meta charset=\"utf-8\">\r\n<p>中文</p>\r\n", "UTF-8",
       [this] { ChoosePlugIn(PlugInFile("Counter")); }, "打字 " + beyondBmp},
      // The step itself switched the encoding: Ctrl+Z brings back the text and the encoding.
      {"page reopened as Big5", "<p>\xA4\xA4\xA4\xE5</p>\r\n", "Big5", [this] { Reopen("Big5"); }, "文字"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Open(Write("page.htm", row.Bytes));
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    const std::string opened = Text();
    const std::string openedEncoding = EncodingField();
    const std::string openedShown = Shown();
    row.Step();
    ASSERT_TRUE(User.Messages.empty()) << User.Messages[0];
    ASSERT_EQ(EncodingField(), row.Encoding);
    const std::string stepped = Text();
    ASSERT_NE(Shown(), openedShown);

    Window->SourceEditor->GotoPos(0);
#ifndef _WIN32
    ASSERT_TRUE(FocusForKeys(Window->SourceEditor));
    PressKey('q');
    ASSERT_TRUE(WaitUntil([&] { return Text() != stepped; }));
#endif
    Type("\r\n<p>" + row.Typed + "</p>");
    const std::string typed = Text();
    ASSERT_NE(typed, stepped);

    Choose(Window->UndoItem);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(Text(), opened);
    EXPECT_EQ(EncodingField(), openedEncoding);
    EXPECT_EQ(Window->UndoStack().Count(), 0);
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Hint(), TypingKept);

    PressUndoKey();
    EXPECT_EQ(Text(), typed);
    EXPECT_EQ(EncodingField(), row.Encoding);
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    // One step further back is the typing, as before 撤销.
    Window->SourceEditor->Undo();
    Window->SourceEditor->Undo();
    EXPECT_EQ(Text(), stepped);
    // Redo goes forward through 撤销 again, encoding and all.
    while (Window->SourceEditor->CanRedo()) Window->SourceEditor->Redo();
    EXPECT_EQ(Text(), opened);
    EXPECT_EQ(EncodingField(), openedEncoding);
    Window->SourceEditor->MarkSaved();
    User.Messages.clear();
  }
}

// With nothing typed since the step, 撤销 replaces only the step's own result, which the plug-in
// gives again: the control has nothing to take back, and Ctrl+Z leaves the page as it is.
TEST_F(UndoKeepsTypingTest, WithoutTypingCtrlZAfterUndoChangesNothing) {
  Window->SourceEditor->SetWholeText(TPageText("<p>page</p>\r\n"));
  const std::string beforeStep = Text();
  const std::string hint = Hint();
  ChoosePlugIn(PlugInFile("Counter"));
  ASSERT_NE(Text(), beforeStep);
  Choose(Window->UndoItem);
  EXPECT_EQ(Text(), beforeStep);
  EXPECT_FALSE(Window->SourceEditor->CanUndo());
  EXPECT_EQ(Hint(), hint);
  PressUndoKey();
  EXPECT_EQ(Text(), beforeStep);
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
}

}  // namespace
