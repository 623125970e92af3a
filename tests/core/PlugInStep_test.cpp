// The plug-in step as one function: the new whole text and where the caret lands.
#include "plugins/PlugInStep.h"

#include <gtest/gtest.h>

#include "text/CodePage.h"
#include "text/PageEncoding.h"
#include "text/TextLines.h"

namespace {

// A text with the caret written as '|' and the selection as '[' ... ']'.
struct TMarked {
  TPageText Text;
  TPageRange Range;
  std::size_t Caret = 0;
};

TMarked Unmark(std::string marked) {
  TMarked m;
  const std::size_t open = marked.find('['), close = marked.find(']');
  if (open != std::string::npos) {
    marked.erase(close, 1);
    marked.erase(open, 1);
    m.Range = {open, close - 1};
  }
  const std::size_t bar = marked.find('|');
  if (bar != std::string::npos) {
    marked.erase(bar, 1);
    m.Caret = bar;
  }
  m.Text = TPageText(marked);
  return m;
}

struct TStepCase {
  const char* Name;
  std::string Before;  // the selection in [ ]
  std::string Fragment, BodyTail, Attributes, HeadTail;
  std::string After;   // the caret as |
};

// "中" in GB18030 is D6 D0; "文" is CE C4. Both stand around the cuts so that a caret or a cut
// counted in the wrong place would split one of them.
const std::string Zhong = "\xD6\xD0", Wen = "\xCE\xC4";

const TStepCase StepCases[] = {
    {"EmptySelectionAtTheStart", "[]<head></head><body></body>\r\n", "<p>", "", "", "",
     "<p>|<head></head><body></body>\r\n"},
    {"SelectionInTheMiddle", "<body>" + Zhong + "[" + Wen + "]" + Zhong + "</body>\r\n", "<b>" + Wen + "</b>", "",
     "", "", "<body>" + Zhong + "<b>" + Wen + "</b>|" + Zhong + "</body>\r\n"},
    {"SelectionAtTheEnd", "<body></body>\r\n" + Zhong + "[" + Wen + "\r\n]", "x", "", "", "",
     "<body></body>\r\n" + Zhong + "x|\r\n"},
    {"SelectionCoveringAMarkerTakesItAway", "<html><head>[</head>]<body></body>", Wen, "", "", "<s/>",
     "<html><head>" + Wen + "|<body></body>\r\n"},
    {"SelectionHoldingCrLf", "a[b\r\nc]d\r\n", "X\r\nY", "", "", "", "aX\r\nY|d\r\n"},
    {"LoneBreaksBeforeTheCaretBecomeCrLf", "a\nb\r[c]\n", Zhong, "", "", "", "a\r\nb\r\n" + Zhong + "|\r\n"},
    {"FragmentEndingInCrBeforeLf", "a[b]\nc", "x\r", "", "", "", "ax\r\n|c\r\n"},
    {"InsertionsBeforeTheCaretMoveIt", "<head></head><body>[" + Zhong + "]</body>",
     Wen, "<t/>", "bgcolor=\"red\"", "<s/>", "<head><s/></head><body bgcolor=\"red\">" + Wen + "|<t/></body>\r\n"},
    {"InsertionsBehindTheCaretLeaveIt", "[]<head></head><body></body>", Zhong, "<t/>", "a", "<s/>",
     Zhong + "|<head><s/></head><body a><t/></body>\r\n"},
    {"BodyTailAppendedWhenThereIsNoBodyEnd", "<p>[x]</p>", "y", "<t/>", "", "", "<p>y|</p><t/>\r\n"},
    {"PiecesHoldingMarkersAreMergedAgain", "[]<head></head>", "</body>", "<i>", "", "",
     "<i></body>|<head></head>\r\n"},
    {"EmptyPageEmptyFragment", "[]", "", "", "", "", "|"},
    {"AttributesAtTheCaretGoBehindIt", "<body[x]>", "", "", "a", "", "<body| a>\r\n"},
    {"MarkersAcrossTheFragmentsEdges", "<bo[x]ad>", "dy></he", "T", "a", "S", "<body a>S</he|ad>T\r\n"},
};

class PlugInStepTest : public testing::TestWithParam<TStepCase> {};

TEST_P(PlugInStepTest, TextAndCaret) {
  const TStepCase& c = GetParam();
  const TMarked before = Unmark(c.Before);
  const TMarked after = Unmark(c.After);
  const TPlugInStep step = ComputePlugInStep(
      before.Text, before.Range,
      {TPageText(c.Fragment), TPageText(c.BodyTail), TPageText(c.Attributes), TPageText(c.HeadTail)});
  EXPECT_EQ(step.Text.Bytes, after.Text.Bytes);
  EXPECT_EQ(step.Caret, after.Caret);
}

INSTANTIATE_TEST_SUITE_P(Table, PlugInStepTest, testing::ValuesIn(StepCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlugInStep, ARangeOutsideTheTextChangesNothingAndThrows) {
  const TPageText text("abc");
  EXPECT_THROW(ComputePlugInStep(text, {2, 4}, {}), std::out_of_range);
  EXPECT_THROW(ComputePlugInStep(text, {2, 1}, {}), std::out_of_range);
  EXPECT_EQ(text.Bytes, "abc");
}

// A byte that is no character beside a piece must not join the piece's first or last character
// into another one (a stray GB18030 81 before 中 would read as 佒): such a step is refused, naming
// the line; a step that leaves the byte apart goes through and reads as the editor showed it.
TEST(PlugInStep, StrayBytesBesideAPieceNeverJoinItsCharacters) {
  // GB pages are in the document code page where that is a Chinese one; elsewhere its rows skip.
  const TPageEncoding gb{};
  const bool gbCodePage = DocumentCodePageName() == "GB18030" || DocumentCodePageName() == "CP936";
  const struct {
    const char* Name;
    TPageEncoding Encoding;
    std::string Before;  // page bytes, the selection in [ ]
    std::string Fragment, BodyTail;
    std::size_t RefusedLine;  // 0: the step goes through
  } rows[] = {
      {"gb lead byte before the fragment", gb, "<p>\x81[<i>x</i>]</p>", "\xD6\xD0", "", 1},
      {"gb lead byte ending the fragment", gb, "<p>a</p>\r\n<p>[<i>]x</p>", "\xD6\xD0\x81", "", 2},
      {"gb lead byte before the body tail", gb, "<body>[]\x81</body>", "", "\xD6\xD0", 1},
      {"shift_jis lead byte", TPageEncoding::OfCharset("Shift_JIS"), "<p>\x81[<i>x</i>]</p>", "\x92\x86", "",
       1},
      {"big5 lead byte", TPageEncoding::OfCharset("Big5"), "<p>\xA4[<i>x</i>]</p>", "\xA4\xA4", "", 1},
      {"euc-jp three-byte lead", TPageEncoding::OfCharset("EUC-JP"), "<p>\x8F[<i>x</i>]</p>", "\xB0\xA1", "",
       1},
      {"utf-8 lead byte", TPageEncoding{TPageEncoding::Utf8, {}}, "<p>\xE4[<i>x</i>]</p>", "\xB8\xAD", "", 1},
      {"gb lead byte before a tag", gb, "<p>\x81[<i>x</i>]</p>", "<b>\xD6\xD0</b>", "", 0},
      {"gb lead byte apart from the body tail", gb, "<body>[]\x81</body>", "", "<hr>", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    if (row.Encoding == gb && !gbCodePage) continue;
#ifdef _WIN32
    // Windows' code page 20932 reads no JIS X 0212: 8F B0 A1 is no character there.
    if (row.Encoding == TPageEncoding::OfCharset("EUC-JP")) continue;
#endif
    const std::size_t open = row.Before.find('['), close = row.Before.find(']');
    const std::string page = row.Before.substr(0, open) + row.Before.substr(open + 1, close - open - 1) +
                             row.Before.substr(close + 1);
    const TPageRange range{open, close - 1};
    const TPagePieces pieces{TPageText(row.Fragment), TPageText(row.BodyTail), {}, {}};
    const std::string shownBefore = PageToUtf8(TPageText(page.substr(0, open)), row.Encoding);
    const std::string shown = shownBefore + PageToUtf8(TPageText(page.substr(open)), row.Encoding);
    ASSERT_EQ(shown, PageToUtf8(TPageText(page), row.Encoding));
    const TPageRange shownRange{
        shownBefore.size(),
        shownBefore.size() + PageToUtf8(TPageText(page.substr(open, close - 1 - open)), row.Encoding).size()};
    const TPlugInStep step = ComputePlugInStep(TPageText(page), range, pieces);
    if (row.RefusedLine == 0) {
      EXPECT_NO_THROW(CheckStepReadsAsShown(step, shown, shownRange, pieces, row.Encoding));
      continue;
    }
    try {
      CheckStepReadsAsShown(step, shown, shownRange, pieces, row.Encoding);
      ADD_FAILURE() << "the step was not refused";
    } catch (const TStepJoinsCharactersError& error) {
      EXPECT_EQ(error.Line, row.RefusedLine);
    }
  }
}

TEST(TextLines, CanonicalOffsetAndLineBreaks) {
  const struct {
    std::string Text;
    std::size_t Offset, Canonical, Breaks;
  } cases[] = {
      {"a\nb", 2, 3, 1},       {"a\r\nb", 3, 3, 1}, {"a\rb\nc", 4, 6, 2}, {"a\r\nb", 2, 3, 1},
      {"\n\n\n", 3, 6, 3},     {"", 0, 0, 0},       {"abc", 1, 1, 0},     {"\r\r\n\n", 1, 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanonicalOffset(c.Text, c.Offset), c.Canonical) << c.Text;
    EXPECT_EQ(CountLineBreaks(c.Text), c.Breaks) << c.Text;
    // The offset lands on the same character in the canonical text.
    const std::string canonical = CanonicalWholeText(c.Text);
    if (c.Offset < c.Text.size() && c.Text[c.Offset] != '\n' && c.Text[c.Offset] != '\r') {
      EXPECT_EQ(canonical[CanonicalOffset(c.Text, c.Offset)], c.Text[c.Offset]) << c.Text;
    }
  }
}

}  // namespace
