// The base element in the preview's copy of a page, and the places the preview shows itself.
#include <gtest/gtest.h>

#include "common/PreviewPage.h"

namespace {

const std::string Base = "<base href=\"file:///site/\">";

TEST(PreviewPage, BaseGoesWhereRelativePlacesAfterItSeeIt) {
  struct TCase {
    const char* Name;
    std::string Page, Preview;
  } cases[] = {
      {"after the head", "<html><head><title>t</title>", "<html><head>" + Base + "<title>t</title>"},
      {"head with attributes, any case", "<HTML>\r\n<HEAD lang=zh>\r\n<LINK>", "<HTML>\r\n<HEAD lang=zh>" + Base + "\r\n<LINK>"},
      {"after the charset declaration",
       "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n</head>",
       "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + Base +
           "\r\n</head>"},
      {"a meta without charset is passed", "<head><meta name=x><meta charset=utf-8><link>",
       "<head><meta name=x><meta charset=utf-8>" + Base + "<link>"},
      {"a meta in the body is not the head's", "<head></head><body><meta charset=x>",
       "<head>" + Base + "</head><body><meta charset=x>"},
      {"header is not head", "<html><header>", "<html>" + Base + "<header>"},
      {"no head", "<!DOCTYPE html>\n<p>x", "<!DOCTYPE html>" + Base + "\n<p>x"},
      {"no tags", "plain", Base + "plain"},
      {"byte-order mark", "\xEF\xBB\xBFplain", "\xEF\xBB\xBF" + Base + "plain"},
      {"own base kept", "<head><BASE target=_top>", "<head><BASE target=_top>"},
      {"multi-byte text kept", "<head>\x81<\xe9\xa2\x84", "<head>" + Base + "\x81<\xe9\xa2\x84"},
      {"unended head tag", "<head", Base + "<head"},
      {"empty", "", Base},
  };
  for (const TCase& c : cases) EXPECT_EQ(WithPreviewBase(c.Page, "file:///site/"), c.Preview) << c.Name;
}

TEST(PreviewPage, PreviewShowsItsFileAndBlankOnly) {
  const std::string preview = "file:///tmp/tmp42.htm";
  EXPECT_TRUE(PreviewShowsUrl(preview, preview));
  EXPECT_TRUE(PreviewShowsUrl(preview + "#top", preview));
  EXPECT_TRUE(PreviewShowsUrl("about:blank", preview));
  EXPECT_FALSE(PreviewShowsUrl("file:///site/other.htm", preview));
  EXPECT_FALSE(PreviewShowsUrl("file:///tmp/tmp42.html", preview));
  EXPECT_FALSE(PreviewShowsUrl("https://example.org/", preview));
  EXPECT_FALSE(PreviewShowsUrl("mailto:a@b", preview));
}

}  // namespace
