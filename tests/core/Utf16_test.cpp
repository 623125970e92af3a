// UTF-16 pages: which files are taken as UTF-16, their text for the editor, the exact bytes
// they are saved back as, and the pieces plug-ins get in the code page.
#include "text/Utf16.h"

#include <gtest/gtest.h>

#include <string>

#include "ErrorOf.h"
#include "text/CodePageCodec.h"
#include "text/PageEncoding.h"

void PrintTo(const TPageEncoding& encoding, std::ostream* out);

namespace {

using namespace std::string_literals;

// The bytes of text in UTF-16 of order, without a mark.
std::string Units(std::u16string_view text, TByteOrder order) {
  std::string out;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += order == TByteOrder::Little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}
std::string Le(std::u16string_view text) { return Units(text, TByteOrder::Little); }
std::string Be(std::u16string_view text) { return Units(text, TByteOrder::Big); }

std::string Escape(unsigned char b) {
  std::string out;
  out += '\xF4';
  out += '\x8F';
  out += static_cast<char>(0xBC + (b >> 6));
  out += static_cast<char>(0x80 | (b & 0x3F));
  return out;
}

const TPageEncoding LeMarked{TPageEncoding::Utf16Le, {}, true};
const TPageEncoding BeMarked{TPageEncoding::Utf16Be, {}, true};
const TPageEncoding LeBare{TPageEncoding::Utf16Le, {}, false};
const TPageEncoding BeBare{TPageEncoding::Utf16Be, {}, false};

struct TFileCase {
  const char* Name;
  std::string File;
  TPageEncoding Encoding;
  const char* Shown;
  std::string Text;  // the page's text: what the editor holds
};

// Every file here opens as its text and is saved back as the same bytes.
TEST(Utf16Pages, OpenAsTheirTextAndSaveBackTheSameBytes) {
  const TFileCase cases[] = {
      // As Windows Notepad saves "Unicode": a mark, CR LF.
      {"NotepadLe", "\xFF\xFE" + Le(u"<p>你好</p>\r\n"), LeMarked, "UTF-16 LE", "<p>你好</p>\r\n"},
      {"NotepadBe", "\xFE\xFF" + Be(u"<p>你好</p>\r\n"), BeMarked, "UTF-16 BE", "<p>你好</p>\r\n"},
      // A declaration inside does not count against the mark.
      {"MarkWinsOverDeclaration", "\xFF\xFE" + Le(u"<meta charset=big5>好"), LeMarked, "UTF-16 LE",
       "<meta charset=big5>好"},
      {"MarkOnly", "\xFF\xFE", LeMarked, "UTF-16 LE", ""},
      // Without a mark when ASCII code units leave no doubt.
      {"BareLe", Le(u"<html><body>中文</body></html>"), LeBare, "UTF-16 LE",
       "<html><body>中文</body></html>"},
      {"BareBe", Be(u"\r\n<p>中文</p>"), BeBare, "UTF-16 BE", "\r\n<p>中文</p>"},
      {"BareShort", Le(u"<p>中"), LeBare, "UTF-16 LE", "<p>中"},
      // Without a mark, starting with text: its line breaks as whole code units leave no doubt.
      // Read as bytes, Save would tear 0D 00 0A 00 apart. 一 (U+4E00) holds a zero byte too.
      {"BareLeStartingWithText", Le(u"你好\r\n<p>一</p>\r\n"), LeBare, "UTF-16 LE", "你好\r\n<p>一</p>\r\n"},
      {"BareBeOddLength", Be(u"一\r\n") + "x", BeBare, "UTF-16 BE", "一\r\n" + Escape('x')},
      // A character past the BMP, as a surrogate pair.
      {"SurrogatePair", "\xFF\xFE" + Le(u"<p>\U00020000</p>"), LeMarked, "UTF-16 LE", "<p>\U00020000</p>"},
      // Code units that are no character survive as escapes: a lone surrogate, an odd last byte.
      {"LoneSurrogate", "\xFF\xFE" + Le(u"<p>") + "\x00\xD8"s + Le(u"x"), LeMarked, "UTF-16 LE",
       "<p>" + Escape(0x00) + Escape(0xD8) + "x"},
      {"OddLastByte", "\xFE\xFF" + Be(u"<p>") + "\x41", BeMarked, "UTF-16 BE", "<p>" + Escape(0x41)},
      // A UTF-16 file that starts with a NUL character carries UTF-32's mark: read as UTF-16, as
      // browsers read it, unless all of it is UTF-32.
      {"NulAfterTheMark", "\xFF\xFE\0\0"s + Le(u"<p>"), LeMarked, "UTF-16 LE", "\0<p>"s},
      {"NulAfterTheMarkNoUtf32Character", "\xFF\xFE\0\0"s + Le(u"<p"), LeMarked, "UTF-16 LE", "\0<p"s},
      // A character in the escape range is escaped too, byte by byte, so it cannot read back as
      // the byte an escape stands for.
      {"EscapeRangeCharacter", "\xFF\xFE" + Le(u"<p>\U0010FF41"), LeMarked, "UTF-16 LE",
       "<p>" + Escape(0xFF) + Escape(0xDB) + Escape(0x41) + Escape(0xDF)},
  };
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPageEncoding encoding = DetectPageEncoding(c.File);
    ASSERT_EQ(encoding, c.Encoding);
    EXPECT_EQ(EncodingDisplayName(encoding), c.Shown);
    const TPageText page = FileToPageText(TFileText(c.File), encoding);
    EXPECT_EQ(page.Bytes, c.Text);
    const std::string utf8 = PageToUtf8(page, encoding);
    EXPECT_EQ(utf8, c.Text);
    EXPECT_EQ(PageTextToFile(Utf8ToPage(utf8, encoding), encoding).Bytes, c.File);
  }
}

// Files that are not taken as UTF-16: the zero bytes do not stand where UTF-16 of ASCII puts them.
TEST(Utf16Pages, OnlyBytesThatLeaveNoDoubtAreTakenForUtf16WithoutAMark) {
  const struct {
    const char* Name;
    std::string File;
  } cases[] = {
      {"StartsWithALetter", Le(u"abc<p>")},
      {"NotAsciiInTheSecondUnit", Le(u"<中文</p>")},
      {"OddLength", Le(u"<p>a</p>") + "x"},
      {"TooShort", Le(u"<")},
      {"ZeroByteLater", "<p>" + Le(u"abc")},
      {"CodePageBytes", "<p>\xD6\xD0\xCE\xC4</p>"},
      // A line feed before zero bytes that pad a page in a byte encoding: zero code units.
      {"ZeroPaddingAfterAPage", "<p>\xD6\xD0</p>\r\n" + std::string(6, '\0')},
  };
  for (const auto& c : cases) {
    const TPageEncoding encoding = DetectPageEncoding(c.File);
    EXPECT_FALSE(IsWideEncoding(encoding)) << c.Name << ": " << EncodingDisplayName(encoding);
  }
}

TEST(Utf16Pages, Utf32IsRefusedWithAClearMessage) {
  const struct {
    std::string File;
    const char* Named;
  } cases[] = {
      {"\xFF\xFE\0\0<\0\0\0"s, "UTF-32 LE"},
      {"\0\0\xFE\xFF\0\0\0<"s, "UTF-32 BE"},
      // Without a mark: line feeds as whole UTF-32 code units, which Save would tear apart.
      {"<\0\0\0\r\0\0\0\n\0\0\0"s, "UTF-32 LE"},
      {"\0\0\0<\0\0\0\r\0\0\0\n"s, "UTF-32 BE"},
  };
  for (const auto& c : cases) {
    const std::string message = ErrorOf<TUnsupportedEncodingError>([&] { DetectPageEncoding(c.File); });
    EXPECT_NE(message.find(c.Named), std::string::npos) << message;
    EXPECT_NE(message.find("文件没有改变"), std::string::npos) << message;
  }
}

// The line rule and the merge run on the page's text; only the file is UTF-16.
TEST(Utf16Pages, TextWithLineBreaksGoesBackAsUtf16LineBreaks) {
  EXPECT_EQ(PageTextToFile(TPageText("a\r\nb\r\n"), LeMarked).Bytes, "\xFF\xFE" + Le(u"a\r\nb\r\n"));
  EXPECT_EQ(PageTextToFile(TPageText("a\r\nb"), BeBare).Bytes, Be(u"a\r\nb"));
  // Bytes that are not well-formed UTF-8 have no UTF-16 code units: Save names their place.
  try {
    PageTextToFile(TPageText("ab\xC3("), LeMarked);
    ADD_FAILURE() << "bytes without a character were written";
  } catch (const TUnrepresentableCharError& e) {
    EXPECT_EQ(e.Offset, 2u);
    EXPECT_EQ(e.Encoding, "UTF-16 LE");
  }
}

// Plug-ins read and write the code page; what they return goes back in UTF-16.
TEST(Utf16Pages, PlugInPiecesInTheCodePage) {
  const std::string name = DocumentCodePageName();
  if (name != "GB18030" && name != "CP936") GTEST_SKIP() << "the rows hold Chinese text; the code page is " << name;
  for (const TPageEncoding& encoding : {LeMarked, BeBare}) {
    SCOPED_TRACE(EncodingDisplayName(encoding));
    EXPECT_EQ(PageToCodePage(TPageText("<p>你好</p>"), encoding).Bytes, "<p>\xC4\xE3\xBA\xC3</p>");
    EXPECT_EQ(CodePageToPage(TCodePageText("<b>\xC4\xE3</b>"), encoding).Bytes, "<b>你</b>");
    // An escape is a byte of the file without a character: it cannot go to a plug-in.
    try {
      PageToCodePage(TPageText("ab" + Escape(0xD8)), encoding);
      ADD_FAILURE() << "an escaped byte was handed over";
    } catch (const TNotInCodePageError& e) {
      EXPECT_EQ(e.Offset, 2u);
    }
    // A stray byte of the plug-in's (no character in GB18030 nor in code page 936) would stand
    // alone in the UTF-16 file: refused.
    const std::string message = ErrorOf([&] { CodePageToPage(TCodePageText("<b>\xFF</b>"), encoding); });
    EXPECT_NE(message.find(EncodingDisplayName(encoding)), std::string::npos) << message;
  }
}

}  // namespace
