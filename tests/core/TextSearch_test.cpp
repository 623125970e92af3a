// The regular-expression search over UTF-8 lines: byte places of characters, both directions,
// case, whole words, groups in the replacement, and patterns that do not compile.
#include <gtest/gtest.h>

#include "text/TextSearch.h"

namespace {

using TRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// Every match forward from the start, and every match backward from the end.
TRanges Forward(const TRegexSearch& search, std::string_view text) {
  TRanges found;
  for (std::size_t from = 0;;) {
    const auto match = search.FindForward(text, from, text.size());
    if (!match) return found;
    found.emplace_back(match->Start, match->End);
    from = match->End > match->Start ? match->End : match->End + 1;
  }
}

TRanges Backward(const TRegexSearch& search, std::string_view text) {
  TRanges found;
  for (std::size_t from = text.size();;) {
    const auto match = search.FindBackward(text, from, 0);
    if (!match) return found;
    found.insert(found.begin(), {match->Start, match->End});
    from = match->Start;
  }
}

TEST(TextSearch, FindsCharactersAtTheirBytePlacesBothWays) {
  struct TCase {
    const char* Name;
    std::string Pattern;
    bool MatchCase, WholeWord;
    std::string Text;
    TRanges Matches;
  };
  std::vector<TCase> cases = {
      {"characters, not bytes", "你.", true, false, "a你好b\r\n你x", {{1, 7}, {10, 14}}},
      {"case beyond ASCII", "café ω ж ａ", false, false, "Café Ω Ж Ａ CAFÉ ω ж ａ", {{0, 15}, {16, 31}}},
      {"case kept", "café", true, false, "Café CAFÉ café", {{12, 17}}},
      {"anchors per line", "^a|b$", true, false, "ab\r\nab\nba\rb", {{0, 1}, {1, 2}, {4, 5}, {5, 6}, {10, 11}}},
      {"no match across a line break", "a\\s+b", true, false, "a\r\nb a  b", {{5, 9}}},
      {"whole words", "\\w+at", true, true, "cat catalog bat_at", {{0, 3}, {12, 18}}},
      // An edge that is no word's character may touch a word, as the plain search takes it.
      {"whole words of markup", "<p>|\\.5", true, true, "<p>x</p> <p>y x.5 .55", {{0, 3}, {9, 12}, {15, 17}}},
      {"empty matches", "x*", true, false, "ax\r\n", {{0, 0}, {1, 2}, {2, 2}}},
      {"a damaged byte is one character", "a.b", true, false, "a\xff" "b", {{0, 3}}},
      {"one character beyond the basic plane to a dot", ".|\\w", true, false, "😀x𠀀", {{0, 4}, {4, 5}, {5, 9}}},
  };
  // Characters beyond the basic plane, which are two wide characters where those have 16 bits
  // (Windows): each is one character to the pattern all the same.
  cases.push_back({"a character beyond the basic plane repeated", "😀+", true, false, "a😀😀b", {{1, 9}}});
  cases.push_back({"any character beyond the basic plane", "a.b|^.$|[^x]y", true, false, "a😀b\n😀\n😀y", {{0, 6}, {7, 11}, {12, 17}}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRegexSearch search(c.Pattern, c.MatchCase, c.WholeWord);
    if (std::string(c.Name) != "empty matches") {
      EXPECT_EQ(Backward(search, c.Text), c.Matches);
    }
    EXPECT_EQ(Forward(search, c.Text), c.Matches);
  }
}

TEST(TextSearch, PatternForUtf16TakesACharacterBeyondTheBasicPlaneWhole) {
  // Text in UTF-16 units, as wide text is on Windows, made here on every system: "😀" and "😁"
  // are a pair of halves each.
  const auto pair = [](char32_t c) {
    return std::wstring{wchar_t(0xD800 + ((c - 0x10000) >> 10)), wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
  };
  const std::wstring grin = pair(0x1F600), beam = pair(0x1F601), han = pair(0x20000), han2 = pair(0x20001);
  struct TCase {
    const char* Name;
    std::wstring Pattern, Text;
    std::vector<std::pair<long, long>> Matches;  // start and length, in units
  } cases[] = {
      {"any character", L"a.b", L"a" + grin + L"b", {{0, 4}}},
      {"any character, never a half", L"^..$", grin, {}},
      {"one any character", L"^.$", grin, {{0, 2}}},
      {"negated class", L"[^x]", L"x" + grin, {{1, 2}}},
      {"negated class naming one", L"[^" + grin + L"]", grin + beam, {{2, 2}}},
      {"class naming one", L"[" + grin + L"y]", L"y" + beam + grin, {{0, 1}, {3, 2}}},
      {"not a digit, not a space", L"\\D\\S", grin + beam, {{0, 4}}},
      {"repeated", grin + L"{2}", grin + grin, {{0, 4}}},
      {"escaped and repeated", L"\\" + grin + L"+", grin + grin, {{0, 4}}},
      {"other parts kept", L"(a|[b-c])\\.[^]", L"c.x", {{0, 3}}},
      // Every character beyond the basic plane is a word's, never a digit or a space.
      {"word character", L"^\\w$", grin, {{0, 2}}},
      {"class with a word character", L"[\\w]", grin, {{0, 2}}},
      {"negated class with a word character", L"[^\\w\\s]", grin + L" x", {}},
      {"negated class of spaces", L"[^\\S]", L" " + grin, {{0, 1}}},
      // A range that reaches beyond the basic plane takes what lies between its ends only.
      {"range from the basic plane", L"[a-" + grin + L"]", beam + grin + L"b", {{2, 2}, {4, 1}}},
      {"range between two", L"[" + grin + L"-" + beam + L"]x", L"x" + beam + L"x", {{1, 3}}},
      {"range across halves", L"[" + grin + L"-" + han + L"]", L"b" + han2 + han + grin, {{3, 2}, {5, 2}}},
      {"negated range", L"[^" + grin + L"-" + han + L"]", han + han2 + grin, {{2, 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::basic_regex<wchar_t, TSearchTraits> regex(PatternForUtf16(c.Pattern), std::regex_constants::ECMAScript);
    std::vector<std::pair<long, long>> found;
    using TIterator = std::regex_iterator<std::wstring::const_iterator, wchar_t, TSearchTraits>;
    for (auto it = TIterator(c.Text.begin(), c.Text.end(), regex); it != TIterator(); ++it)
      found.emplace_back(it->position(), it->length());
    EXPECT_EQ(found, c.Matches);
  }
}

TEST(TextSearch, RangeLimitsWhereAMatchMayStart) {
  const TRegexSearch search("ab", true, false);
  const std::string text = "ab ab ab";
  EXPECT_EQ(search.FindForward(text, 1, 8)->Start, 3u);
  EXPECT_FALSE(search.FindForward(text, 1, 3));  // one starting at 3 is outside [1, 3)
  EXPECT_EQ(search.FindBackward(text, 6, 0)->Start, 3u);
  EXPECT_FALSE(search.FindBackward(text, 3, 1));
  EXPECT_FALSE(search.FindForward(text, 8, 8));
  // One past the end takes in an empty match at the end of a last line without a break, both
  // ways; a final break makes no line after it.
  const TRegexSearch end("$", true, false);
  EXPECT_EQ(end.FindForward("ab\ncd", 3, 6)->Start, 5u);
  EXPECT_EQ(end.FindBackward("ab\ncd", 6, 0)->Start, 5u);
  EXPECT_EQ(end.FindBackward("ab\ncd", 5, 0)->Start, 2u);
  EXPECT_EQ(end.FindBackward("ab\n", 4, 0)->Start, 2u);
}

// Replace All searches a long line in short stretches, one object for the whole walk: each
// search from a later place, with a stretch's end as the limit, must find what searches without
// a limit find.
TEST(TextSearch, SearchesInStretchesFindWhatOneSearchFinds) {
  const std::string text = "ab xab b\xC3\xA9" "ab a abab  x\r\nab ba";
  const auto walk = [&](const char* pattern, std::size_t stretch) {
    const TRegexSearch search(pattern, true, false);
    TRanges found;
    for (std::size_t from = 0; from <= text.size();) {
      const std::size_t to = std::min(from + stretch, text.size() + 1);
      const auto match = search.FindForward(text, from, to);
      if (!match) {
        from = to;
        continue;
      }
      EXPECT_GE(match->Start, from);
      found.emplace_back(match->Start, match->End);
      from = match->End > match->Start ? match->End : match->End + 1;
    }
    return found;
  };
  for (const char* pattern : {"ab", "^a|b$", "\\bab", "a(?!b)", "b*", "x\\s*\\S", "(a)\\1?b"}) {
    SCOPED_TRACE(pattern);
    const TRanges expected = walk(pattern, text.size() + 1);
    EXPECT_FALSE(expected.empty());
    for (const std::size_t stretch : {1u, 2u, 3u, 7u}) EXPECT_EQ(walk(pattern, stretch), expected) << stretch;
  }
}

TEST(TextSearch, ReplacementNamesTheGroups) {
  const std::string text = "<td class=x>中文</td>";
  const TRegexSearch search("<(\\w+) class=(\\w)>(.*)</\\1>(z)?", true, false);
  const auto match = search.FindForward(text, 0, text.size());
  ASSERT_TRUE(match);
  struct TCase {
    std::string Replacement, Result;
  } cases[] = {
      {"<$1>$3</$1>", "<td>中文</td>"},
      {"\\2:\\3", "x:中文"},
      {"[$&]", "[" + text + "]"},
      {"$$1 \\\\1 $4$9", "$1 \\1 "},  // signs kept, unmatched and missing groups empty
      {"end$", "end$"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TRegexSearch::Expand(text, *match, c.Replacement), c.Result) << c.Replacement;
}

TEST(TextSearch, PatternThatDoesNotCompileSaysWhich) {
  // As whole words too, where the pattern goes inside a group: ")|(" must not close it.
  for (const char* pattern : {"(a", "[b", "a{2,1}", "*", "a)|(b"}) {
    for (const bool wholeWord : {false, true}) {
      try {
        TRegexSearch search(pattern, true, wholeWord);
        ADD_FAILURE() << pattern << (wholeWord ? " as whole words" : "") << " compiled";
      } catch (const TBadPatternError& error) {
        EXPECT_NE(std::string(error.what()).find(std::string("“") + pattern + "”"), std::string::npos) << error.what();
      }
    }
  }
}

}  // namespace
