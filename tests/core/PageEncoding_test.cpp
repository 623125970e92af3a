// A page's own encoding: pages of every kind open to the right text, save back byte for byte and
// take a typed character where their encoding holds it; the pieces plug-ins see.
#include "text/PageEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ErrorOf.h"
#include "plugins/PlugInStep.h"

void PrintTo(const TPageEncoding& encoding, std::ostream* out) { *out << EncodingDisplayName(encoding); }

namespace {

using namespace std::string_literals;

// The rows that hold GB2312/GBK pages expect the document code page to be a Chinese one: one
// that reads D6 D0 as 中.
bool CodePageIsGb() { return DocumentToUtf8("\xD6\xD0") == "中"; }

// The name the status bar gives such a code page: the system's ANSI code page 936 on Windows.
#ifdef _WIN32
const char* const GbShown = "CP936";
#else
const char* const GbShown = "GB18030";
#endif

const TPageEncoding Utf8Page{TPageEncoding::Utf8, {}};
const TPageEncoding Utf8BomPage{TPageEncoding::Utf8Bom, {}};

const std::string MetaUtf8 = "<meta charset=\"utf-8\">\r\n";
const std::string Escape(unsigned char b) {  // what a byte that is no character opens as
  return {'\xF4', '\x8F', static_cast<char>(0xBC + (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
}

struct TCorpusCase {
  const char* Name;
  std::string Page;
  TPageEncoding Encoding;
  const char* Shown;                 // the display name
  std::string Text;                  // what the editor holds
  std::optional<std::string> Typed;  // the bytes "你" is saved as; nothing where it cannot be
  bool InGbCodePage = false;         // the row expects GB18030 (or CP936) as the document code page
};

std::vector<TCorpusCase> CorpusCases() {
  const std::string gbMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
  return {
      {"Utf8Declared", MetaUtf8 + "UTF-8 页面：你好", Utf8Page, "UTF-8", MetaUtf8 + "UTF-8 页面：你好", "你"},
      {"Utf8Undeclared", "<p>UTF-8 页面：你好</p>", Utf8Page, "UTF-8", "<p>UTF-8 页面：你好</p>", "你"},
      {"Utf8BomDeclared", "\xEF\xBB\xBF" + MetaUtf8 + "你好", Utf8BomPage, "UTF-8 BOM", MetaUtf8 + "你好",
       "你"},
      {"Utf8BomUndeclared", "\xEF\xBB\xBF<p>abc</p>", Utf8BomPage, "UTF-8 BOM", "<p>abc</p>", "你"},
      // A byte-order mark wins over any declaration.
      {"Utf8BomDeclaringBig5", "\xEF\xBB\xBF<meta charset=big5>好", Utf8BomPage, "UTF-8 BOM",
       "<meta charset=big5>好", "你"},
      {"Gb2312Declared", gbMeta + "\xD6\xD0\xCE\xC4", TPageEncoding{}, GbShown, gbMeta + "中文", "\xC4\xE3",
       true},
      {"GbkDeclaredInContentType", "<META HTTP-EQUIV=content-type CONTENT='text/html;charset=GBK'>\xD6\xD0",
       TPageEncoding{}, GbShown, "<META HTTP-EQUIV=content-type CONTENT='text/html;charset=GBK'>中",
       "\xC4\xE3", true},
      {"Big5", "<meta charset=\"big5\"><p>\xA4\xA4\xA4\xE5</p>", TPageEncoding::OfCharset("Big5"), "Big5",
       "<meta charset=\"big5\"><p>中文</p>", "\xA7\x41"},
      // Browsers read ISO-8859-1 as windows-1252; a Chinese character cannot be saved there.
      {"Iso88591", "<meta charset=\"ISO-8859-1\">caf\xE9", TPageEncoding::OfCharset("windows-1252"),
       "windows-1252", "<meta charset=\"ISO-8859-1\">café", std::nullopt},
      // The declaration wins over the bytes: GB18030 bytes in a page declaring UTF-8 open as
      // escapes and are written back as they were.
      {"Utf8DeclaredGbBytes", MetaUtf8 + "\xD6\xD0\xCE\xC4!", Utf8Page, "UTF-8",
       MetaUtf8 + Escape(0xD6) + Escape(0xD0) + Escape(0xCE) + Escape(0xC4) + "!", "你"},
      // An unknown charset counts as no declaration: the bytes decide.
      {"UnknownCharsetGbBytes", "<meta charset=\"x-klingon\">\xD6\xD0", TPageEncoding{}, GbShown,
       "<meta charset=\"x-klingon\">中", "\xC4\xE3", true},
      {"UnknownCharsetUtf8Bytes", "<meta charset=\"x-klingon\">中", Utf8Page, "UTF-8",
       "<meta charset=\"x-klingon\">中", "你"},
      // A declaration after a long licence comment in the head.
      {"LateDeclaration", "<head><!--" + std::string(2000, '-') + "-->\r\n<meta charset=\"big5\"><p>\xA4\xA4",
       TPageEncoding::OfCharset("Big5"), "Big5", "<head><!--" + std::string(2000, '-') + "-->\r\n<meta charset=\"big5\"><p>中",
       "\xA7\x41"},
      {"AsciiOnly", "<p>plain</p>\r\n", TPageEncoding{}, GbShown, "<p>plain</p>\r\n", "\xC4\xE3", true},
      {"Empty", "", TPageEncoding{}, GbShown, "", "\xC4\xE3", true},
  };
}

class PageCorpus : public testing::TestWithParam<TCorpusCase> {};

TEST_P(PageCorpus, OpensSavesBackAndTakesATypedCharacter) {
  const TCorpusCase& c = GetParam();
  if (c.InGbCodePage && !CodePageIsGb())
    GTEST_SKIP() << "the document code page is " << DocumentCodePageName();
  const TPageText page(c.Page);
  const TPageEncoding encoding = DetectPageEncoding(page.View());
  ASSERT_EQ(encoding, c.Encoding) << EncodingDisplayName(encoding);
  EXPECT_EQ(EncodingDisplayName(encoding), c.Shown);
  const std::string text = PageToUtf8(page, encoding);
  EXPECT_EQ(text, c.Text);
  EXPECT_EQ(Utf8ToPage(text, encoding), page);
  if (c.Typed) {
    EXPECT_EQ(Utf8ToPage(text + "你", encoding).Bytes, c.Page + *c.Typed);
  } else {
    const std::string message = ErrorOf([&] { Utf8ToPage(text + "\n你", encoding); });
    EXPECT_NE(message.find(EncodingDisplayName(encoding)), std::string::npos) << message;
    try {
      Utf8ToPage(text + "\n你", encoding);
    } catch (const TUnrepresentableCharError& e) {
      EXPECT_EQ(e.Offset, text.size() + 1);
      EXPECT_EQ(e.CodePoint, U'你');
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCorpus, testing::ValuesIn(CorpusCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Any bytes at all come back from the editor's text as they were, in every encoding.
TEST(PageEncoding, AnyBytesSurviveInEveryEncoding) {
  const TPageEncoding encodings[] = {TPageEncoding{},
                                     Utf8Page,
                                     Utf8BomPage,
                                     TPageEncoding::OfCharset("Big5"),
                                     TPageEncoding::OfCharset("Shift_JIS"),
                                     TPageEncoding::OfCharset("EUC-KR"),
                                     TPageEncoding::OfCharset("windows-1252"),
                                     TPageEncoding::OfCharset("KOI8-R")};
  std::string all;
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; b += 3) all += {static_cast<char>(a), static_cast<char>(b)};
  // Characters of the escape range in UTF-8 must not read back as escaped bytes.
  all += "\xF4\x8F\xBF\xBF\xF4\x8F\xBC\x80";
  for (const TPageEncoding& encoding : encodings) {
    const std::string page = encoding.Kind == TPageEncoding::Utf8Bom ? "\xEF\xBB\xBF" + all : all;
    EXPECT_EQ(Utf8ToPage(PageToUtf8(TPageText(page), encoding), encoding).Bytes, page)
        << EncodingDisplayName(encoding);
  }
}

TEST(PageEncoding, DeclaredCharsetsReadAsThePlatformConverterDoes) {
  struct TRow {
    const char* Charset;
    std::string Bytes;
    std::string Text;
  };
  const TRow rows[] = {
      {"Shift_JIS", "\x82\xB1\x82\xF1\x5C\x7E", "こん\\~"},
      // Of the two codes of 鉸, the one the converter writes (the IBM row, not the NEC one).
      {"Shift_JIS", "\xFB\xCE", "鉸"},
      {"EUC-KR", "\xC7\xD1\xB1\xDB", "한글"},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
      {"windows-1252", "\x80\x9F", "€Ÿ"},
  };
  for (const TRow& row : rows) {
    const TPageEncoding encoding = TPageEncoding::OfCharset(row.Charset);
    EXPECT_EQ(PageToUtf8(TPageText(row.Bytes), encoding), row.Text) << row.Charset;
    EXPECT_EQ(Utf8ToPage(row.Text, encoding).Bytes, row.Bytes) << row.Charset;
  }
}

// The multi-byte encodings as browsers read them: the NEC and IBM rows of Shift_JIS, the HKSCS
// rows of Big5, JIS X 0212 and the NEC row of EUC-JP open as characters, save back byte for byte,
// and a plug-in that wraps the selected character in <b> gets and gives back whole characters.
TEST(PageEncoding, MultiByteFamiliesAsBrowsersReadThem) {
  struct TRow {
    const char* Charset;
    std::string Body;      // the page after its declaration
    std::string Shown;     // the body as the editor shows it
    const char* Selected;  // the character the plug-in wraps; nothing when the body holds escapes
    std::string Wrapped;   // the body after the step
  };
  const TRow rows[] = {
      // Each of three characters in the code the page uses, not the one the converter writes.
      {"shift_jis", "<p>\x87\x9A\xED\x40\xFA\x4A</p>\r\n", "<p>∵纊Ⅰ</p>\r\n", "纊",
       "<p>\x87\x9A<b>\xED\x40</b>\xFA\x4A</p>\r\n"},
      {"shift_jis", "<p>\x81\xE6\xFA\x5C</p>\r\n", "<p>∵纊</p>\r\n", "∵", "<p><b>\x81\xE6</b>\xFA\x5C</p>\r\n"},
      // A second code of a character already met stays as the bytes it is.
      {"shift_jis", "<p>\x87\x9A\x81\xE6</p>\r\n", "<p>∵" + Escape(0x81) + Escape(0xE6) + "</p>\r\n", nullptr, ""},
      {"big5", "<p>\x88\x40\xA4\xA4</p>\r\n", "<p>㇀中</p>\r\n", "中", "<p>\x88\x40<b>\xA4\xA4</b></p>\r\n"},
      {"big5", "<p>\x88\x62\x88\x40</p>\r\n", "<p>Ê̄㇀</p>\r\n", "Ê̄", "<p><b>\x88\x62</b>\x88\x40</p>\r\n"},
      {"euc-jp", "<p>\x8F\xB0\xA1\xB0\xA1</p>\r\n", "<p>丂亜</p>\r\n", "亜", "<p>\x8F\xB0\xA1<b>\xB0\xA1</b></p>\r\n"},
      {"euc-jp", "<p>\xAD\xA1\x8F\xB0\xA1</p>\r\n", "<p>①丂</p>\r\n", "丂", "<p>\xAD\xA1<b>\x8F\xB0\xA1</b></p>\r\n"},
      // Bytes that are no character stay escapes: a lead byte at the end, a JIS X 0212 gap.
      {"euc-jp", "<p>\x8F\xA1\xA1\xB0</p>\r\n",
       "<p>" + Escape(0x8F) + "　" + Escape(0xB0) + "</p>\r\n", nullptr, ""},
  };
  for (const TRow& row : rows) {
    const std::string meta = "<meta charset=\""s + row.Charset + "\">";
    const std::string page = meta + row.Body;
    SCOPED_TRACE(page);
    const TPageEncoding encoding = DetectPageEncoding(page);
    ASSERT_EQ(encoding.Kind, TPageEncoding::Charset);
    const std::string shown = PageToUtf8(TPageText(page), encoding);
    EXPECT_EQ(Utf8ToPage(shown, encoding).Bytes, page);
#ifdef _WIN32
    // Windows' code page 950 has no HKSCS rows and 20932 no JIS X 0212 nor NEC row: those read
    // as other characters there, and save back as they were.
    if (std::string_view(row.Charset) == "big5" || std::string_view(row.Charset) == "euc-jp") continue;
#endif
    EXPECT_EQ(shown, meta + row.Shown);
    if (row.Selected == nullptr) continue;
    const std::size_t at = shown.find(row.Selected);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = Utf8ToPage(shown.substr(0, at), encoding).size();
    const std::size_t end = start + Utf8ToPage(row.Selected, encoding).size();
    if (!CodePageIsGb()) continue;
    const TCodePageText selection = PageToCodePage(TPageText(page.substr(start, end - start)), encoding);
    const TPageText fragment = CodePageToPage(TCodePageText("<b>" + selection.Bytes + "</b>"), encoding);
    const TPlugInStep step = ComputePlugInStep(TPageText(page), {start, end}, {fragment, {}, {}, {}});
    EXPECT_EQ(step.Text.Bytes, meta + row.Wrapped);
    // A character typed where the page's own code of it stands is written in that code.
    EXPECT_EQ(Utf8ToPage(row.Selected, encoding).Bytes, page.substr(start, end - start));
  }
}

// Reading a page's bytes again in another encoding neither takes nor adds a byte-order mark, and
// keeps the codes the page uses.
TEST(PageEncoding, ReopenedInAnotherEncodingTheBytesStayTheSame) {
  const TPageEncoding utf16Le{TPageEncoding::Utf16Le, {}, true};
  const struct {
    TPageEncoding Chosen;
    std::string File;
    TPageEncoding::TKind Kind;
    bool Marked;
  } rows[] = {
      {Utf8BomPage, "<p>\xC3\xA9</p>", TPageEncoding::Utf8, false},
      {Utf8Page, "\xEF\xBB\xBF<p>\xC3\xA9</p>", TPageEncoding::Utf8Bom, false},
      {utf16Le, "<\0p\0"s, TPageEncoding::Utf16Le, false},
      {utf16Le, "\xFF\xFE<\0p\0"s, TPageEncoding::Utf16Le, true},
      {TPageEncoding{TPageEncoding::Utf16Be, {}, true}, "\0<\0p"s, TPageEncoding::Utf16Be, false},
      {TPageEncoding::OfCharset("Shift_JIS"), "<p>\x87\x9A</p>", TPageEncoding::Charset, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.File);
    const TPageEncoding encoding = EncodingToReopen(row.Chosen, row.File);
    EXPECT_EQ(encoding.Kind, row.Kind);
    EXPECT_EQ(encoding.Marked, row.Marked);
    const TPageText page = FileToPageText(TFileText(row.File), encoding);
    EXPECT_EQ(PageTextToFile(Utf8ToPage(PageToUtf8(page, encoding), encoding), encoding).Bytes, row.File);
  }
  EXPECT_EQ(PageToUtf8(TPageText("<p>\x87\x9A</p>"), EncodingToReopen(TPageEncoding::OfCharset("Shift_JIS"), "<p>\x87\x9A</p>")),
            "<p>∵</p>");
}

// Plug-ins read and write the document code page whatever the page's encoding.
TEST(PageEncoding, PiecesForPlugInsInTheCodePage) {
  if (!CodePageIsGb())
    GTEST_SKIP() << "the rows hold Chinese text; the code page is " << DocumentCodePageName();
  EXPECT_EQ(PageToCodePage(TPageText("<p>你好</p>"), Utf8Page).Bytes, "<p>\xC4\xE3\xBA\xC3</p>");
  EXPECT_EQ(CodePageToPage(TCodePageText("<b>\xC4\xE3</b>"), Utf8Page).Bytes, "<b>你</b>");
  EXPECT_EQ(CodePageToPage(TCodePageText("<b>\xC4\xE3</b>"), Utf8BomPage).Bytes, "<b>你</b>");
  EXPECT_EQ(PageToCodePage(TPageText("caf\xE9"), TPageEncoding::OfCharset("windows-1252")).Bytes,
            "caf\xA8\xA6");
  // A page in the code page is handed over as it is, invalid bytes and all.
  EXPECT_EQ(PageToCodePage(TPageText("\x80\xD6"), TPageEncoding{}).Bytes, "\x80\xD6");
  EXPECT_EQ(CodePageToPage(TCodePageText("\x80\xD6"), TPageEncoding{}).Bytes, "\x80\xD6");
  // A stray byte that stays a stray byte in the code page goes over and back unchanged.
  EXPECT_EQ(PageToCodePage(TPageText("a\xFF"), Utf8Page).Bytes, "a\xFF");
  EXPECT_EQ(CodePageToPage(TCodePageText("a\xFF"), Utf8Page).Bytes, "a\xFF");
}

TEST(PageEncoding, PiecesTheCodePageCannotCarryAreRefused) {
  if (!CodePageIsGb())
    GTEST_SKIP() << "the rows hold Chinese text; the code page is " << DocumentCodePageName();
  // A stray byte of a UTF-8 page that would join the next byte into a character of the code page.
  try {
    PageToCodePage(TPageText("ab\xD6\xD0"), Utf8Page);
    ADD_FAILURE() << "a selection that would come back changed was handed over";
  } catch (const TNotInCodePageError& e) {
    EXPECT_EQ(e.Offset, 2u);
  }
  // Stray bytes of an EUC-JP page that join into a character of the code page EUC-JP lacks.
  try {
    PageToCodePage(TPageText("<p>\xA4\xB3\x8F\xA1\xA1\x8E\xB1</p>"), TPageEncoding::OfCharset("EUC-JP"));
    ADD_FAILURE() << "a selection that would not come back was handed over";
  } catch (const TNotInCodePageError& e) {
    EXPECT_EQ(e.Offset, 5u);
  }
  if (DocumentCodePageName() == "GB18030") {
    // U+E81E is one of the few characters glibc's GB18030 has no bytes for.
    try {
      PageToCodePage(TPageText("ab\uE81E"), Utf8Page);
      ADD_FAILURE() << "a character the code page lacks was handed over";
    } catch (const TNotInCodePageError& e) {
      EXPECT_EQ(e.Offset, 2u);
    }
  }
  // A character of the page the plug-in's code page lacks cannot go to it; one the page lacks
  // cannot come back.
  const std::string message =
      ErrorOf([] { CodePageToPage(TCodePageText("\xC4\xE3"), TPageEncoding::OfCharset("windows-1252")); });
  EXPECT_NE(message.find("windows-1252"), std::string::npos) << message;
}

}  // namespace

namespace {

// Save asks when the page's declaration names another encoding than the page's: these rows say
// when it does and which encoding it offers.
TEST(PageEncoding, DeclarationContradictedBySaving) {
  const std::string gbMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
  const TPageEncoding big5 = TPageEncoding::OfCharset("Big5");
  const struct {
    const char* Name;
    std::string Text;
    TPageEncoding Encoding;
    std::optional<TPageEncoding> Offered;
  } rows[] = {
      {"TemplateInTheCodePage", "<html>\r\n<head>\r\n" + gbMeta + "\r\n</head>", TPageEncoding{}, std::nullopt},
      {"Utf8DeclaredInTheCodePage", "<head><meta charset=\"utf-8\"><p>中文", TPageEncoding{}, Utf8Page},
      {"Big5DeclaredInUtf8", "<meta charset=big5>", Utf8Page, big5},
      {"Utf8DeclaredInUtf8", "<meta charset=UTF-8>", Utf8Page, std::nullopt},
      {"Big5DeclaredInBig5", "<meta charset=big5>", big5, std::nullopt},
      // Offered as Open reads such a page: in a code page other than a Chinese one, as GB18030
      // where the system converts it (Wine here does not), else not at all.
      {"GbDeclaredInBig5", gbMeta, big5,
       CodePageIsGb() ? std::optional<TPageEncoding>(TPageEncoding{})
       : DetectPageEncoding(gbMeta) == TPageEncoding::OfCharset("GB18030")
           ? std::optional<TPageEncoding>(TPageEncoding::OfCharset("GB18030"))
           : std::nullopt},
      {"Latin1DeclaredInTheCodePage", "<meta charset=iso-8859-1>", TPageEncoding{},
       TPageEncoding::OfCharset("windows-1252")},
      // A declaration after a long comment counts as at Open.
      {"LateDeclaration", "<head><!--" + std::string(2000, '-') + "--><meta charset=utf-8>", TPageEncoding{},
       Utf8Page},
      {"NoDeclaration", "<p>中文</p>", TPageEncoding{}, std::nullopt},
      {"UnknownCharset", "<meta charset=x-klingon>", TPageEncoding{}, std::nullopt},
      // The byte-order mark decides for browsers: no declaration contradicts it.
      {"MarkedUtf8", "<meta charset=big5>", Utf8BomPage, std::nullopt},
      {"Utf16", "<meta charset=big5>", TPageEncoding{TPageEncoding::Utf16Le, {}, true}, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ContradictedDeclaration(row.Text, row.Encoding), row.Offered) << row.Name;
}

}  // namespace
