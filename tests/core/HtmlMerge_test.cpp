// The merge of a plug-in's pieces: marker search, replace-all and the three merge steps.
#include "ReferenceMerge.h"
#include "plugins/HtmlMerge.h"

#include <gtest/gtest.h>

#include <random>

#include "text/TextLines.h"
#include "undo/UndoStack.h"

namespace {

// The search is case-sensitive and works on counted bytes: "</BODY>" does not match "</body>", a
// NUL inside "<bo\0dy" breaks the match, and a NUL in front of "<body" does not end the search.
TEST(Contains, MatchesBytesExactly) {
  const struct {
    // Views with an explicit length let a row carry a NUL; built from the bare literal, the text
    // would stop at it.
    std::string_view Text, Marker;
    bool Found;
  } cases[] = {
      {"<body>", "<body", true},
      {"x</body>", "</body>", true},
      {"</BODY>", "</body>", false},
      {"</bod", "</body>", false},
      {"", "<body", false},
      {std::string_view("<bo\0dy", 6), "<body", false},
      {std::string_view("a\0<body", 7), "<body", true},
      {"a</head>b</head>", "</head>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Contains(c.Text, c.Marker), c.Found) << c.Text << " / " << c.Marker;
}

// After a match the search goes on behind the bytes it consumed. In "aaa" with marker "aa" the
// match at 0 becomes "b" and only the last "a" is left, so the result is "ba".
TEST(ReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  const struct {
    std::string Text, Marker, Replacement, Result;
  } cases[] = {
      {"aXbXc", "X", "YY", "aYYbYYc"},
      {"XaX", "X", "", "a"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"ab", "a", "aa", "aab"},  // inserted text is never searched again
      {"<body><body>", "<body", "<body x", "<body x><body x>"},
      {"none here", "<body", "?", "none here"},
      {"", "X", "Y", ""},
      {std::string("a\0X\0", 4), "X", std::string(1, '\0'), std::string("a\0\0\0", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.Text, c.Marker, c.Replacement), c.Result) << c.Text;
}

// The members stand in the order in which MergePieces takes its arguments, with the expected text
// last; the rows are filled by position, so reordering the strings would still compile and test
// something else.
struct TMergeCase {
  const char* Name;
  std::string Text, BodyTail, BodyAttributes, HeadTail, Result;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of a
  // dump of its bytes.
  friend void PrintTo(const TMergeCase& c, std::ostream* os) { *os << c.Name; }
};

const std::string Page = "<html><head></head>\r\n<body>\r\n</body></html>\r\n";

// The rows fix the order body tail, attributes, head tail. With "<body></body>", tail
// "<body></head>", attributes "x" and head tail "S", the first step gives
// "<body><body></head></body>", the second puts " x" behind both openings, and the third finds the
// "</head>" that came with the tail. In any other order the tail's own markers would miss a piece.
const TMergeCase MergeCases[] = {
    {"EmptyPiecesChangeNothing", Page, "", "", "", Page},
    {"BodyTailInFrontOfTheMarker", Page, "<hr>\r\n", "", "",
     "<html><head></head>\r\n<body>\r\n<hr>\r\n</body></html>\r\n"},
    {"BodyTailInFrontOfEachMarker", "a</body>b</body>", "T", "", "", "aT</body>bT</body>"},
    {"BodyTailAppendedWithoutMarker", "<p>x</p>\r\n", "<hr>\r\n", "", "", "<p>x</p>\r\n<hr>\r\n"},
    {"BodyTailThatIsTheMarkerIsInsertedOnce", "a</body>", "</body>", "", "", "a</body></body>"},
    {"AttributesBehindEveryBodyOpening", "<body>\r\n<body\r\n<bodyguard>", "", "id=1", "",
     "<body id=1>\r\n<body id=1\r\n<body id=1guard>"},
    {"AttributesNotSearchedAgain", "<body>", "", "a='<body'", "", "<body a='<body'>"},
    {"AttributesWithoutMarkerDropped", "<p></p>", "", "id=1", "", "<p></p>"},
    {"HeadTailInFrontOfEachMarker", "</head>x</head>", "", "", "S", "S</head>xS</head>"},
    {"HeadTailWithoutMarkerDropped", "<body></body>", "", "", "S", "<body></body>"},
    {"UpperCaseTagsGetOnlyTheBodyTailAtTheEnd", "<HTML><HEAD></HEAD><BODY></BODY></HTML>\r\n", "T\r\n",
     "id=1", "S", "<HTML><HEAD></HEAD><BODY></BODY></HTML>\r\nT\r\n"},
    {"BodyTailReceivesAttributesAndHeadTail", "<body></body>", "<body></head>", "x", "S",
     "<body x><body x>S</head></body>"},
    {"FragmentAlreadyInTheTextReceivesPieces", "<body><i></head></i></body>", "", "", "S",
     "<body><i>S</head></i></body>"},
    {"LineBreaksInPiecesKeptAsTheyAre", "<head></head><body></body>", "a\rb\n", "c\r\nd", "e\n",
     "<head>e\n</head><body c\r\nd>a\rb\n</body>"},
};

// An empty fixture that only carries the row. The plain TEST cases below share the name but do not
// derive from it.
class MergeTest : public testing::TestWithParam<TMergeCase> {};

TEST_P(MergeTest, StepsInOrder) {
  const TMergeCase& c = GetParam();
  EXPECT_EQ(MergePieces(c.Text, c.BodyTail, c.BodyAttributes, c.HeadTail), c.Result);
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MergeTest, testing::ValuesIn(MergeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Pages, selections and fragments made of markers, their pieces and stray bytes, so that markers
// are cut by the selection's edges and made up across them. The pieces are ones that can take
// part in no marker, which the merge puts in by a shorter way, and ones that can, which it
// streams: both ways must give the text of plain find-and-insert and the same caret.
TEST(MergeTest, AtSelectionAsFindAndInsertWithTheSameCaretEitherWay) {
  const std::string_view bits[] = {"<body", "</body>", "</head>", "<", "</", "<b", "<bo", "dy", "ody>", "y>",
                                   ">", "/", "b", "x", "\r\n", "</he", "ad>", "<body>"};
  // Some pieces complete a marker with the text beside them: a page ending in "<bo" and lacking
  // "</body>" gets the tail "dy>" appended, and the new "<body>" must then receive the attributes.
  const std::string_view pieces[] = {"", "<hr>\r\n", "id=1", "<style>p{}</style>", "T", "<bo", "dy>", "</",
                                     "</head>", "<body", "y", "ad"};
  // The fixed seed gives the same rounds on each run, so a failure can be repeated.
  std::mt19937 random(24);
  const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  // Joins zero to the given number of bits, so empty pages and empty fragments occur too.
  const auto make = [&](std::size_t most) {
    std::string made;
    for (std::size_t n = random() % (most + 1); n > 0; --n) made += pick(bits);
    return made;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string page = make(8), fragment = make(2);
    // The added 1 allows an offset at the very end of the page and keeps the modulus from being
    // zero when the page is empty.
    std::size_t start = random() % (page.size() + 1), end = random() % (page.size() + 1);
    if (start > end) std::swap(start, end);
    const std::string_view bodyTail = pick(pieces), attributes = pick(pieces), headTail = pick(pieces);
    const TMergedPage merged = MergeAtSelection(page, start, end, fragment, bodyTail, attributes, headTail);
    const TMergedPage streamed =
        MergeAtSelectionStreamed(page, start, end, fragment, bodyTail, attributes, headTail);
    // The expected text starts from the page with the selection already replaced, so markers
    // formed across the fragment's edges count as well.
    const std::string joined = page.substr(0, start) + fragment + page.substr(end);
    SCOPED_TRACE(testing::Message() << "page " << joined << ", caret " << start + fragment.size() << ", pieces "
                                    << bodyTail << " / " << attributes << " / " << headTail);
    ASSERT_EQ(merged.Text, ReferenceMerge(joined, bodyTail, attributes, headTail));
    ASSERT_EQ(streamed.Text, merged.Text);
    // The reference is compared for its text alone; the caret is checked by holding the two ways
    // against each other.
    ASSERT_EQ(streamed.Caret, merged.Caret);
  }
}

// The new-document template, a plug-in's pieces with nothing selected, and Undo.
TEST(MergeTest, WorkedExampleOnTheTemplateAndUndo) {
  const std::string page =
      JoinLines({"<html>", "<head>", "<title>Untitled</title>",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "</head>",
                 "<body> ", "</body>", "</html>"});
  // The page goes on the stack before the merge, and the last check expects Pop to return exactly
  // those bytes.
  TUndoStack undo;
  undo.Push(TSnapshot{TPageText(page), {}});
  const std::string merged =
      MergePieces(page, "<p>footer</p>\r\n", "bgcolor=\"#FFFFE0\"", "<style>p{}</style>\n");
  // The editor splits the merged text into lines and gives it back with CR LF after each.
  EXPECT_EQ(SplitLines(merged),
            TStringList({"<html>", "<head>", "<title>Untitled</title>",
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
                         "<style>p{}</style>", "</head>", "<body bgcolor=\"#FFFFE0\"> ", "<p>footer</p>",
                         "</body>", "</html>"}));
  // The style piece ends in a bare LF, which comes out here as CR LF; the blank behind the body
  // tag stays.
  EXPECT_EQ(CanonicalWholeText(merged),
            "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
            "<style>p{}</style>\r\n</head>\r\n<body bgcolor=\"#FFFFE0\"> "
            "\r\n<p>footer</p>\r\n</body>\r\n</html>\r\n");
  EXPECT_EQ(undo.Pop().Text.Bytes, page);
}

}  // namespace
