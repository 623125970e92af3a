// The window's title, the caret's place and the names Save proposes and completes.
#include <gtest/gtest.h>

#include "common/EditorTexts.h"
#include "platform/SystemPaths.h"

namespace {

std::filesystem::path P(const std::string& utf8) { return PathFromUtf8(utf8); }

TEST(EditorTexts, TitleNamesThePageAndMarksItWhileModified) {
  const std::string folder = PathToUtf8(std::filesystem::temp_directory_path() / "站点" / "");
  struct TCase {
    std::string File;
    bool Modified;
    std::string Title;
  } cases[] = {
      {"", false, "无标题 - Quorvel"},
      {"", true, "无标题* - Quorvel"},
      {folder + "首页.htm", false, "首页.htm - Quorvel"},
      {folder + "首页.htm", true, "首页.htm* - Quorvel"},
      {folder + "a b.html", true, "a b.html* - Quorvel"},
      // A name that is no text, or holds a line break, still reads as one line of text.
      {folder + "a\tb\x7f.htm", false, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD.htm - Quorvel"},
#ifndef _WIN32
      {folder + "caf\xe9.htm", false, "caf\xEF\xBF\xBD.htm - Quorvel"},
#endif
  };
  for (const TCase& c : cases) EXPECT_EQ(WindowTitleOf(P(c.File), c.Modified), c.Title) << c.File;
}

TEST(EditorTexts, CaretPlaceCountsFromOne) {
  EXPECT_EQ(CaretPlaceText(1, 1), "行 1，列 1");
  EXPECT_EQ(CaretPlaceText(120345, 17), "行 120345，列 17");
}

TEST(EditorTexts, SaveProposesThePagesNameOrANewOne) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  EXPECT_EQ(ProposedSaveName({}), P("新网页.htm"));
  EXPECT_EQ(ProposedSaveName(folder / P("首页.html")), P("首页.html"));
}

TEST(EditorTexts, SaveAddsHtmOnlyWhenNoExtensionWasTyped) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "v1.2";
  struct TCase {
    std::string Typed, Saved;
  } cases[] = {
      {"首页", "首页.htm"},   {"首页.htm", "首页.htm"}, {"index.html", "index.html"},
      {"notes.txt", "notes.txt"}, {"page.", "page.htm"},  {".htaccess", ".htaccess.htm"},
  };
  // A dot in the folder's name is no extension of the file's.
  for (const TCase& c : cases) EXPECT_EQ(WithPageExtension(folder / P(c.Typed)), folder / P(c.Saved)) << c.Typed;
}

}  // namespace
