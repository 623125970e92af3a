// The editor's partial replacement: whatever part differs, it must leave the control exactly as
// a whole-text set would, cutting only between characters.
#include "app/SourceEditor.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>

#include "text/CodePage.h"

namespace {

struct TReplaceCase {
  const char* Name;
  std::string Before, After;  // document bytes (GB18030)
};

const TReplaceCase ReplaceCases[] = {
    {"Same", "<p>a</p>\r\n", "<p>a</p>\r\n"},
    {"AppendAtEnd", "<body>\r\n</body>\r\n", "<body>\r\n</body>\r\n<!-- x -->\r\n"},
    {"InsertAtStart", "<p>a</p>\r\n", "<html>\r\n<p>a</p>\r\n"},
    {"ChangeInTheMiddle", "<head>\r\n</head>\r\n<body> \r\n",
     "<head>\r\n<style></style>\r\n</head>\r\n<body x> \r\n"},
    {"EverythingGoes", "<p>a</p>\r\n", ""},
    {"FromEmpty", "", "<p>a</p>\r\n"},
    {"RepeatedTextAmbiguousCut", "aaaa\r\n", "aaaaaa\r\n"},
    // 中 and 丰 share their first two UTF-8 bytes; 中 and 席 their last two.
    {"SharedLeadBytes", "x\xD6\xD0y\r\n", "x\xB7\xE1y\r\n"},
    {"SharedTrailBytes", "x\xD6\xD0y\r\n", "x\xCF\xAFy\r\n"},
    {"InvalidBytesCarriedAsEscapes", "a\x80z\r\n", "a\x81z\r\n"},
    {"LineBreaksBecomeCrLf", "a\r\nb\r\n", "a\nb\rc"},
    {"SplitACrLfPair", "a\r\nb\r\n", "a\r\n\r\nb\r\n"},
};

class ReplaceTest : public testing::TestWithParam<TReplaceCase> {
 protected:
  void SetUp() override { Frame = new wxFrame(nullptr, wxID_ANY, "editor"); }
  void TearDown() override { Frame->Destroy(); }
  TSourceEditor* NewEditor() { return new TSourceEditor(Frame, Frame->GetFont()); }
  static std::string Raw(const TSourceEditor& editor) {
    return std::string(editor.GetCharacterPointer(), editor.GetLength());
  }
  wxFrame* Frame = nullptr;
};

TEST_P(ReplaceTest, EndsAsAWholeTextSetWould) {
  const TReplaceCase& c = GetParam();
  TSourceEditor* replaced = NewEditor();
  replaced->SetWholeText(TPageText(c.Before));
  replaced->AddText("typed");  // a change of the user's, which the replacement takes along
  replaced->ReplaceChangedPart(TPageText(c.After));
  TSourceEditor* set = NewEditor();
  set->SetWholeText(TPageText(c.After));

  EXPECT_EQ(Raw(*replaced), Raw(*set));
  EXPECT_EQ(replaced->GetWholeText().Bytes, set->GetWholeText().Bytes);
  EXPECT_EQ(replaced->GetLineCount(), set->GetLineCount());
  EXPECT_FALSE(replaced->GetModified());
  EXPECT_FALSE(replaced->CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceTest, testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The caret marked '|' in UTF-8 texts: where it stands before the replacement and where it must
// stand after it, beside the same character.
struct TCaretCase {
  const char* Name;
  std::string Before, After;
};

const TCaretCase CaretCases[] = {
    {"BeforeTheChangeStays", "a|bc\r\n", "a|bcX\r\n"},
    {"BehindTheChangeMovesWithItsCharacter", "中|文\r\n", "X中|文\r\n"},
    {"InsideTheChangeGoesToItsEnd", "ab|cd\r\n", "aXY|d\r\n"},
    {"BehindAGrownMultiByteText", "<p>中文</p>|\r\n", "<head>页面</head>\r\n<p>中文</p>|\r\n"},
    {"BehindAShrunkText", "一二三四|五\r\n", "一|五\r\n"},
};

class CaretTest : public ReplaceTest {};

TEST_F(CaretTest, CarriedThroughTheReplacement) {
  for (const TCaretCase& c : CaretCases) {
    SCOPED_TRACE(c.Name);
    std::string before = c.Before, after = c.After;
    const std::size_t caretBefore = before.find('|'), caretAfter = after.find('|');
    before.erase(caretBefore, 1);
    after.erase(caretAfter, 1);
    TSourceEditor* editor = NewEditor();
    editor->SetWholeText(TPageText(Utf8ToDocument(before)));
    editor->GotoPos(static_cast<int>(caretBefore));
    editor->ReplaceChangedPart(TPageText(Utf8ToDocument(after)));
    EXPECT_EQ(Raw(*editor), after);
    EXPECT_EQ(editor->GetCurrentPos(), static_cast<int>(caretAfter));
    EXPECT_TRUE(editor->GetSelectionEmpty());
  }
}

}  // namespace
