// Edges of the regular-expression search and of the preview copy's base element that the
// feature tests leave out: long lines, and pages whose head is not where it seems.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/PreviewPage.h"
#include "text/TextSearch.h"

namespace {

// A page with one long line, as minified pages and pages with an image inlined as base64 have.
// The search runs in a child process: a crash there fails this test instead of ending the run.
TEST(EditingEdges, RegexSearchOnALongLineDoesNotCrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the time limit's watcher is a second thread
  const std::string line = "<img src=\"data:image/png;base64," + std::string(200000, 'A') + "\">\r\n";
  struct TCase {
    const char* Pattern;
    std::size_t Length;  // of the match expected from the start
  } cases[] = {{"base64,.*\"", line.rfind('"') + 1 - line.find("base64,")}, {"A+", 200000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EXIT(
        {
          const TRegexSearch search(c.Pattern, true, false);
          const auto match = search.FindForward(line, 0, line.size());
          std::exit(match && match->End - match->Start == c.Length ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

// Whole word with a regular expression: a word of Chinese characters is found between spaces,
// as the plain search finds it, and "caf" is no whole word of "café".
TEST(EditingEdges, RegexWholeWordKnowsLettersBeyondAscii) {
  struct TCase {
    std::string Text, Pattern;
    bool Found;
  } cases[] = {{"用 中文 写", "中文", true}, {"a café b", "caf", false}, {"x Straße y", "Stra", false}};
  for (const TCase& c : cases) {
    const TRegexSearch search(c.Pattern, true, true);
    EXPECT_EQ(search.FindForward(c.Text, 0, c.Text.size()).has_value(), c.Found) << c.Text << " / " << c.Pattern;
  }
}

// The base element of the preview copy: a charset declaration a browser found in the first
// 1024 bytes stays there; the page's own base that has no address (or a relative one) still
// leaves its relative places resolving against its folder; a "<head>" in a script's text of a
// page without a head element is not taken for one.
TEST(EditingEdges, PreviewBaseKeepsDeclarationScriptsAndRelativePlaces) {
  // A folder of ten Chinese characters, each percent-encoded as nine bytes.
  std::string folder = "file:///home/user/";
  for (int i = 0; i < 10; ++i) folder += "%E7%BD%91";
  folder += "/";
  const std::string Meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
  const std::string description = "<meta name=\"description\" content=\"" + std::string(780, 'd') + "\">\r\n";
  // The program's own template's order: the title, then the declaration (here after a long
  // description, as many Chinese sites have it).
  const std::string declared = "<html>\r\n<head>\r\n<title>t</title>\r\n" + description + Meta + "\r\n</head>";
  ASSERT_LT(declared.find(Meta) + Meta.size(), 1024u);
  const std::string preview = WithPreviewBase(declared, folder);
  EXPECT_LE(preview.find(Meta) + Meta.size(), 1024u) << "declaration pushed to byte " << preview.find(Meta);

  // A base that only names a target: relative places would resolve against the temporary folder.
  const std::string targetOnly = WithPreviewBase("<head><base target=\"_blank\"></head><img src=\"a.png\">", folder);
  EXPECT_NE(targetOnly.find("href=\"" + folder), std::string::npos) << targetOnly;
  // A relative base: resolved against the temporary folder too.
  const std::string relative = WithPreviewBase("<head><base href=\"img/\"></head><img src=\"a.png\">", folder);
  EXPECT_NE(relative.find(folder), std::string::npos) << relative;

  // A page without a head element (which HTML allows) whose script writes one.
  const std::string script = "<script>var s = \"<head>\";</script>";
  const std::string scripted = WithPreviewBase("<!DOCTYPE html><title>t</title><p>x" + script, folder);
  EXPECT_NE(scripted.find(script), std::string::npos) << scripted;
}

}  // namespace
