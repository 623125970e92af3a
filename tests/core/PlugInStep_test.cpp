// The plug-in step as one function: the new whole text and where the caret lands.
#include "plugins/PlugInStep.h"

#include <gtest/gtest.h>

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
