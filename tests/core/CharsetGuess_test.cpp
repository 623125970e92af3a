// The guess of an undeclared page's encoding: the labelled corpus opens as its text and saves back
// byte for byte, and Chinese pages in the code page stay there however short they are.
#include "text/CharsetGuess.h"

#include <gtest/gtest.h>

#include "EncodingCorpus.h"
#include "text/PageEncoding.h"

void PrintTo(const TPageEncoding& encoding, std::ostream* out);

namespace {

const std::vector<TCorpusPage>& Corpus() {
  static const std::vector<TCorpusPage> corpus = MakeEncodingCorpus(QUORVEL_CORPUS_DIR);
  return corpus;
}

bool CodePageIsGb() {
  const std::string name = DocumentCodePageName();
  return name == "GB18030" || name == "CP936";
}

TEST(CharsetGuess, EveryCorpusPageSavesBackByteForByte) {
  ASSERT_GE(Corpus().size(), 40u) << "the corpus in " << QUORVEL_CORPUS_DIR << " is missing";
  for (const TCorpusPage& page : Corpus()) {
    const TPageEncoding found = DetectPageEncoding(page.Bytes);
    EXPECT_EQ(Utf8ToPage(PageToUtf8(TPageText(page.Bytes), found), found).Bytes, page.Bytes) << page.Name;
  }
}

// Each whole sample opens as its text: in its encoding, or in one with the same bytes for it
// (most Greek is the same in ISO-8859-7 and windows-1253).
TEST(CharsetGuess, WholeSamplesOpenAsTheirText) {
  if (!HasCharsetDetector()) GTEST_SKIP() << "no detector in this build: undeclared pages open in the code page";
  if (!CodePageIsGb()) GTEST_SKIP() << "the GB rows expect a Chinese code page";
  int whole = 0;
  for (const TCorpusPage& page : Corpus()) {
    if (!page.Name.ends_with(" whole")) continue;
    ++whole;
    const TPageEncoding found = DetectPageEncoding(page.Bytes);
    EXPECT_EQ(PageToUtf8(TPageText(page.Bytes), found), PageToUtf8(TPageText(page.Bytes), page.Encoding))
        << page.Name << " opened as " << EncodingDisplayName(found);
  }
  EXPECT_GE(whole, 15);
}

// The detector names windows-1252 for a few Chinese characters it does not recognise: such pages
// stay in the code page, as every undeclared page did before there was a detector.
TEST(CharsetGuess, ShortChinesePagesStayInTheCodePage) {
  if (!CodePageIsGb()) GTEST_SKIP() << "the rows hold Chinese text; the code page is " << DocumentCodePageName();
  for (const char* text : {"你好", "公司简介", "网站首页", "版权所有", "<title>我的主页</title>", "价格：100元"}) {
    const std::string page = Utf8ToDocument(std::string("<html><body>") + text + "</body></html>");
    EXPECT_EQ(DetectPageEncoding(page), TPageEncoding{}) << text;
  }
}

// The detector is asked only after the marks, the declaration and the UTF-8 rule.
TEST(CharsetGuess, DeclarationAndUtf8ComeFirst) {
  const std::string shiftJis = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x41\x90\xA2\x8A\x45";
  EXPECT_EQ(DetectPageEncoding("<meta charset=big5><p>" + shiftJis), TPageEncoding::OfCharset("Big5"));
  EXPECT_EQ(DetectPageEncoding("<p>こんにちは、世界</p>"), (TPageEncoding{TPageEncoding::Utf8, {}}));
  EXPECT_EQ(CharsetGuess("<p>plain ASCII</p>"), nullptr);
}

// A UTF-8 page with a stray byte of another encoding (a windows-1252 letter pasted in) stays
// UTF-8, the byte an escape: read in the code page or windows-1252 it showed as mojibake, and
// Chinese typed into it was stored in that encoding inside a UTF-8 page.
TEST(CharsetGuess, Utf8PageWithAStrayByteStaysUtf8) {
  const std::string paragraph = "<p>这是一个中文网页，里面有汉字和标点符号。</p>\r\n";
  const struct {
    const char* Name;
    std::string File;
  } cases[] = {
      {"StrayAtTheEnd", paragraph + "caf\xE9\r\n"},
      {"StrayAtTheStart", "\x96" + paragraph},
  };
  const TPageEncoding utf8{TPageEncoding::Utf8, {}};
  for (const auto& c : cases) {
    EXPECT_EQ(DetectPageEncoding(c.File), utf8) << c.Name;
    EXPECT_EQ(Utf8ToPage(PageToUtf8(TPageText(c.File), utf8), utf8).Bytes, c.File) << c.Name;
  }
}

TEST(CharsetGuess, SampleStartsPastAsciiAndEndsAfterALineBreak) {
  EXPECT_EQ(CharsetGuessSample("<p>abc</p>"), "");
  EXPECT_EQ(CharsetGuessSample("<p>\xA4\xA4</p>"), "\xA4\xA4</p>");
  const std::string big = "<p>\xA4\xA4\n" + std::string(CharsetGuessLength, 'x');
  EXPECT_EQ(CharsetGuessSample(big), "\xA4\xA4\n");
}

}  // namespace
