// The parts in which two texts differ: replacing them makes the old text into the new one, byte for
// byte, and changes far apart on a large page stay small edits.
#include "undo/ChangedParts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Apply(std::string old, std::string_view now, const std::vector<TTextEdit>& edits) {
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
    old.replace(edit->From, edit->Length, now.substr(edit->NewFrom, edit->NewLength));
  return old;
}

bool InsideCharacter(std::string_view s, std::size_t at) {
  return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

// Every edit in order, apart, and on whole characters of both texts.
void ExpectWellFormed(std::string_view old, std::string_view now, const std::vector<TTextEdit>& edits) {
  std::size_t oldDone = 0;
  for (const TTextEdit& edit : edits) {
    if (&edit != &edits.front()) {
      EXPECT_GT(edit.From, oldDone);
    }
    for (std::size_t at : {edit.From, edit.From + edit.Length}) EXPECT_FALSE(InsideCharacter(old, at)) << at;
    for (std::size_t at : {edit.NewFrom, edit.NewFrom + edit.NewLength}) EXPECT_FALSE(InsideCharacter(now, at)) << at;
    oldDone = edit.From + edit.Length;
  }
}

// A UTF-8 page of size bytes that does not repeat itself, Chinese and characters beyond U+FFFF
// among its letters.
std::string RandomPage(std::size_t size, unsigned seed) {
  static const char* const Pieces[] = {"a", "b", "<p>", "\r\n", "中", "文", "\xF0\xA0\xAE\xB7", "z", "7", " "};
  std::mt19937 random(seed);
  std::string page;
  while (page.size() < size) page += Pieces[random() % 10];
  return page;
}

TEST(ChangedParts, SmallTextsGiveTheOneChangedPartOnWholeCharacters) {
  const struct {
    std::string Old, Now;
    std::vector<TTextEdit> Edits;
  } rows[] = {
      {"", "", {}},
      {"same", "same", {}},
      {"", "new", {{0, 0, 0, 3}}},
      {"old", "", {{0, 3, 0, 0}}},
      {"<p>a</p>", "<p>ab</p>", {{4, 0, 4, 1}}},
      // 中 E4 B8 AD and 丰 E4 B8 B0 share two bytes: the edit takes the whole character.
      {"x中y", "x丰y", {{1, 3, 1, 3}}},
      // 𠮷 F0 A0 AE B7 and 𠮶 F0 A0 AE B6 differ in their last byte only.
      {"\xF0\xA0\xAE\xB7!", "\xF0\xA0\xAE\xB6!", {{0, 4, 0, 4}}},
      // Two changes close together are one edit.
      {"ab----cd", "aXb----cYd", {{1, 6, 1, 8}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Old + " -> " + row.Now);
    const std::vector<TTextEdit> edits = ChangedParts(row.Old, row.Now);
    EXPECT_EQ(edits, row.Edits);
    EXPECT_EQ(Apply(row.Old, row.Now, edits), row.Now);
  }
}

// A large page changed at its top and at its end, or with a block moved, in the ways the page
// and a snapshot of it differ after a plug-in step and typing.
TEST(ChangedParts, ChangesFarApartOnALargePageStaySmall) {
  const std::string page = RandomPage(4 << 20, 7);
  const std::size_t middle = page.size() / 2;
  const struct {
    const char* Name;
    std::string Now;
    std::size_t MostChanged;  // the bytes the edits may replace, old and new together
  } rows[] = {
      {"typed at the top, footer at the end", "typed 𠮷" + page.substr(0, page.size() - 10) + "<footer/>" + page.substr(page.size() - 10), 200 * 1024},
      {"bytes taken out at the top and the end, a word put in the middle",
       page.substr(0, 100) + page.substr(200, middle) + "中间" + page.substr(200 + middle, page.size() - 300 - middle) + "end",
       400 * 1024},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::vector<TTextEdit> edits = ChangedParts(page, row.Now);
    EXPECT_EQ(Apply(page, row.Now, edits), row.Now);
    ExpectWellFormed(page, row.Now, edits);
    std::size_t changed = 0;
    for (const TTextEdit& edit : edits) changed += edit.Length + edit.NewLength;
    EXPECT_LT(changed, row.MostChanged);
  }
}

// A page of one line repeated: whatever the chunks match, the edits make the new text exactly.
TEST(ChangedParts, RepeatedContentStillComesOutExact) {
  std::string page;
  while (page.size() < (2 << 20)) page += "<tr><td>同一行</td></tr>\r\n";
  std::string now = page;
  now.insert(now.size() / 3, "<tr><td>新</td></tr>\r\n");
  now.erase(10, 30);
  now += "结尾";
  const std::vector<TTextEdit> edits = ChangedParts(page, now);
  EXPECT_EQ(Apply(page, now, edits), now);
  ExpectWellFormed(page, now, edits);
}

}  // namespace
