// The base element in the preview's copy of a page, and the places the preview shows itself.
#include <gtest/gtest.h>

#include "common/PreviewPage.h"

namespace {

// The address inside this tag has to be the one the table test below passes to WithPreviewBase,
// since the expected pages are built from this string.
const std::string Base = "<base href=\"file:///site/\">";

// The base goes right behind the head's start tag, unless a charset declaration follows with
// nothing but titles and other metas before it; then it goes behind that declaration. A stylesheet
// link in front of the declaration ends that search, because the link itself needs the base before
// it. Without a head the place is behind the doctype or html tag, and without tags it is the very
// start, though still behind a byte-order mark.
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
      {"title and metas before the declaration", "<head><title>a<link>b</title>\r\n<meta name=x><meta charset=gb2312><link>",
       "<head><title>a<link>b</title>\r\n<meta name=x><meta charset=gb2312>" + Base + "<link>"},
      {"a stylesheet before the declaration", "<head><link href=a.css><meta charset=utf-8>",
       "<head>" + Base + "<link href=a.css><meta charset=utf-8>"},
      {"no head, a declaration", "<!-- c --><!DOCTYPE html><meta charset=utf-8><p>", "<!-- c --><!DOCTYPE html><meta charset=utf-8>" + Base + "<p>"},
      {"a head after the body began is none", "<p>a</p><head>", Base + "<p>a</p><head>"},
      {"own base without an address", "<head><BASE target=_top>", "<head>" + Base + "<BASE target=_top>"},
      {"multi-byte text kept", "<head>\x81<\xe9\xa2\x84", "<head>" + Base + "\x81<\xe9\xa2\x84"},
      {"unended head tag", "<head", Base + "<head"},
      {"empty", "", Base},
  };
  for (const TCase& c : cases) EXPECT_EQ(WithPreviewBase(c.Page, "file:///site/"), c.Preview) << c.Name;
}

// A page's own base element decides, as it does for the saved file: one with an address of its
// own stays; a relative one is resolved against the saved page, since the copy lies elsewhere.
TEST(PreviewPage, PagesOwnBaseIsResolvedAgainstThePage) {
  // The page lies one folder below site so that each kind of relative address gives a different
  // result. From /site/a/, "img/" becomes /site/a/img/, "../b/./c/" becomes /site/b/c/ and
  // "/root/" drops both folders. "#top" and an empty href keep the file name too.
  const std::string page = "file:///site/a/page.htm";
  struct TCase {
    std::string Page, Preview;
  } cases[] = {
      {"<head><base href=\"https://example.org/x/\">", "<head><base href=\"https://example.org/x/\">"},
      {"<head><base href=\"img/\"><img src=a.png>", "<head><base href=\"file:///site/a/img/\"><img src=a.png>"},
      {"<head><BASE target=_blank HREF='../b/./c/'>", "<head><BASE target=_blank HREF=\"file:///site/b/c/\">"},
      {"<head><base href=/root/ target=x>", "<head><base href=\"file:///root/\" target=x>"},
      {"<head><base href=\"#top\">", "<head><base href=\"file:///site/a/page.htm#top\">"},
      {"<head><base href>", "<head><base href=\"file:///site/a/page.htm\">"},
      {"<script>'<base href=x>'</script><base target=y>", "<base href=\"file:///site/a/page.htm\"><script>'<base href=x>'</script><base target=y>"},
  };
  // The page itself labels a failure here, as these cases have no names.
  for (const TCase& c : cases) EXPECT_EQ(WithPreviewBase(c.Page, page), c.Preview) << c.Page;
  // On Windows the drive letter stays.
  EXPECT_EQ(WithPreviewBase("<base href=\"/x/\">", "file:///C:/d/p.htm"), "<base href=\"file:///C:/x/\">");
}

// InPagePlace answers with the preview's address plus the link's fragment when the link leads to
// the saved page, and with an empty string when it leads anywhere else.
TEST(PreviewPage, LinkToTheSavedPageStaysInThePreview) {
  const std::string page = "file:///site/page.htm", preview = "file:///tmp/tmp42.htm";
  EXPECT_EQ(InPagePlace(page + "#end", page, preview), preview + "#end");
  // The fragment the preview currently shows is dropped, not carried over to a link that has none.
  EXPECT_EQ(InPagePlace(page, page, preview + "#top"), preview);
  EXPECT_EQ(InPagePlace("file:///site/other.htm#end", page, preview), "");
  // The page's folder is not the page, even though its address is a prefix of the page's.
  EXPECT_EQ(InPagePlace("file:///site/#end", page, preview), "");
  // With an empty page address no link counts as leading to the page.
  EXPECT_EQ(InPagePlace(page + "#end", "", preview), "");
  // The same page however its address escapes its characters, as a link spells its name.
  const std::string named = "file:///site/%E9%A6%96%E9%A1%B5%20%282%29.htm";
  // Hex digits differ in case and the parentheses are escaped on one side only, yet both spellings
  // decode to the same bytes.
  EXPECT_EQ(InPagePlace("file:///site/%e9%a6%96%e9%a1%b5%20(2).htm#end", named, preview), preview + "#end");
  EXPECT_EQ(InPagePlace("file:///site/%E9%A6%96%E9%A1%B5%20(3).htm#end", named, preview), "");
  // "%2." is no complete escape, so its percent sign stands for itself, while "%25" decodes to a
  // percent sign: both names come out as page%2.htm.
  EXPECT_EQ(InPagePlace("file:///site/page%2.htm#end", "file:///site/page%252.htm", preview), preview + "#end");
  // The page's name in other letters' case: the same file where file names ignore case (Windows,
  // letters beyond ASCII too), another one elsewhere.
  const std::string windowsPage = "file:///C:/Site/%C3%89t%C3%A9.htm";
  // Drive letter, folder, name and extension all differ in case, and the escaped É and é have
  // changed places.
  const std::string sameFile = InPagePlace("file:///c:/site/%C3%A9T%C3%89.HTM#end", windowsPage, preview);
#ifdef _WIN32
  EXPECT_EQ(sameFile, preview + "#end");
  EXPECT_TRUE(PreviewShowsUrl("FILE:///c:/TMP/TMP42.HTM#top", "file:///C:/tmp/tmp42.htm"));
#else
  EXPECT_EQ(sameFile, "");
#endif
  // Ignoring case must not go as far as ignoring accents: Ete is another name than Été on either
  // kind of system.
  EXPECT_EQ(InPagePlace("file:///C:/Site/Ete.htm#end", windowsPage, preview), "");
}

// Fragments are left out of the comparison on both sides, so moving within the preview is still
// showing it.
TEST(PreviewPage, PreviewShowsItsFileAndBlankOnly) {
  const std::string preview = "file:///tmp/tmp42.htm";
  EXPECT_TRUE(PreviewShowsUrl(preview, preview));
  EXPECT_TRUE(PreviewShowsUrl(preview + "#top", preview));
  EXPECT_TRUE(PreviewShowsUrl(preview, preview + "#top"));
  EXPECT_TRUE(PreviewShowsUrl("about:blank", preview));
  EXPECT_FALSE(PreviewShowsUrl("file:///site/other.htm", preview));
  // The preview's address is a prefix of this one, so comparing only the beginning would wrongly
  // accept it.
  EXPECT_FALSE(PreviewShowsUrl("file:///tmp/tmp42.html", preview));
  EXPECT_FALSE(PreviewShowsUrl("https://example.org/", preview));
  EXPECT_FALSE(PreviewShowsUrl("mailto:a@b", preview));
}

}  // namespace
