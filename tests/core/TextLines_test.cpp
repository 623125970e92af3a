// Whole-text rules: splitting at every kind of line break and joining with CR LF.
#include <gtest/gtest.h>

#include "text/TextLines.h"

namespace {

// Runs each row of a table through four whole-text functions, giving the split lines and two CR LF
// forms. The forms differ at the end: Whole closes the last line with a break, while File adds
// none, so "abc" becomes "abc\r\n" in one and stays "abc" in the other.
struct TLinesCase {
  const char* Name;
  std::string Text;
  TStringList Lines;
  std::string Whole;   // JoinLines(SplitLines(Text))
  std::string File;    // LineBreaksToCrLf(Text)
};

// In "a\n\rb" the LF ends "a" and the CR ends an empty line, giving three lines. The row with a
// NUL passes explicit lengths, since a plain literal would stop at it.
const TLinesCase LinesCases[] = {
    {"Empty", "", {}, "", ""},
    {"OneLineNoBreak", "abc", {"abc"}, "abc\r\n", "abc"},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n", "a\r\nb\r\n"},
    {"LoneLf", "a\nb", {"a", "b"}, "a\r\nb\r\n", "a\r\nb"},
    {"LoneCr", "a\rb\r", {"a", "b"}, "a\r\nb\r\n", "a\r\nb\r\n"},
    {"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n", "a\r\n\r\nb"},
    {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd"},
    {"EmptyLastLine", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n", "a\r\n\r\n"},
    {"OnlyBreak", "\r\n", {""}, "\r\n", "\r\n"},
    {"KeepsBlanksAndNul", std::string(" x \0y\t\n", 7), {std::string(" x \0y\t", 6)},
     std::string(" x \0y\t\r\n", 8), std::string(" x \0y\t\r\n", 8)},
};

class LinesTest : public testing::TestWithParam<TLinesCase> {};

TEST_P(LinesTest, SplitJoinAndFileForm) {
  const TLinesCase& c = GetParam();
  EXPECT_EQ(SplitLines(c.Text), c.Lines);
  // Joins the expected lines, not the split's result, so a split error does not show up here too.
  EXPECT_EQ(JoinLines(c.Lines), c.Whole);
  EXPECT_EQ(CanonicalWholeText(c.Text), c.Whole);
  EXPECT_EQ(LineBreaksToCrLf(c.Text), c.File);
}

INSTANTIATE_TEST_SUITE_P(Table, LinesTest, testing::ValuesIn(LinesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
