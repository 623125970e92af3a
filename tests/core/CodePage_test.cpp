// Document bytes to the editor's UTF-8 and back: known GB18030 texts, escaped bytes, and the
// lossless round trip of any byte string.
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// True when text is well-formed UTF-8 (no overlong form, surrogate or code point past U+10FFFF):
// what the editor widget demands of every text it is given.
bool IsWellFormedUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const std::size_t len = b < 0x80                 ? 1
                            : b >= 0xC2 && b <= 0xDF ? 2
                            : b >= 0xE0 && b <= 0xEF ? 3
                            : b >= 0xF0 && b <= 0xF4 ? 4
                                                     : 0;
    if (len == 0 || i + len > text.size()) return false;
    const unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = b & leadBits[len];
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Both directions on one document; a failure names the first byte that did not come back.
testing::AssertionResult RoundTrips(const std::string& document) {
  const std::string utf8 = DocumentToUtf8(document);
  const auto shown = [&] { return testing::PrintToString(document.substr(0, 16)); };
  if (!IsWellFormedUtf8(utf8)) return testing::AssertionFailure() << "ill-formed UTF-8 from " << shown();
  const std::string back = Utf8ToDocument(utf8);
  if (back == document) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < back.size() && at < document.size() && back[at] == document[at]) ++at;
  return testing::AssertionFailure() << shown() << " changed at byte " << at;
}

bool IsGb18030() { return DocumentCodePageName() == "GB18030"; }

struct TDocumentCase {
  const char* Name;
  std::string Document;
  std::string Utf8;
};

// Escapes are U+10FF00 + byte: F4 8F BC..BF followed by 80 | (byte & 3F).
const TDocumentCase Gb18030Cases[] = {
    {"Empty", "", ""},
    {"Ascii", "<p class=\"x\">a & b</p>\r\n", "<p class=\"x\">a & b</p>\r\n"},
    {"NulBytes", "a\0b\0"s, "a\0b\0"s},
    {"TwoByteChinese", "\xD6\xD0\xCE\xC4", "中文"},
    {"ChineseInMarkup", "<b>\xB2\xE5\xBC\xFE</b>", "<b>插件</b>"},
    {"EuroSign", "\xA2\xE3", "€"},
    {"FourByteBmp", "\x81\x30\x81\x30", "\u0080"},
    {"FourByteSupplementary", "\x94\x39\xFC\x36", "😀"},
    {"Byte80", "\x80", "\xF4\x8F\xBE\x80"},
    {"ByteFF", "a\xFFz", "a\xF4\x8F\xBF\xBFz"},
    {"LeadWithInvalidTrail", "\x81\x7F", "\xF4\x8F\xBE\x81\x7F"},
    {"LeadWithTrailFF", "\xD6\xFF", "\xF4\x8F\xBF\x96\xF4\x8F\xBF\xBF"},
    {"LeadAtEnd", "ab\xD6", "ab\xF4\x8F\xBF\x96"},
    {"TruncatedFourByte", "\x81\x30\x81", "\xF4\x8F\xBE\x81\x30\xF4\x8F\xBE\x81"},
    {"FourByteBetweenBmpAndSupplementary", "\x8F\x39\xFE\x39",
     "\xF4\x8F\xBE\x8F"
     "9\xF4\x8F\xBF\xBE"
     "9"},
    {"FourBytePastU10FFFF", "\xE3\x32\x9A\x36",
     "\xF4\x8F\xBF\xA3"
     "2\xF4\x8F\xBE\x9A"
     "6"},
    // U+10FF00 and U+10FFFF are valid GB18030 but would read back as escaped bytes: escaped.
    {"DecodesToFirstEscape", "\xE3\x32\x81\x30",
     "\xF4\x8F\xBF\xA3"
     "2\xF4\x8F\xBE\x81"
     "0"},
    {"DecodesToLastEscape", "\xE3\x32\x9A\x35",
     "\xF4\x8F\xBF\xA3"
     "2\xF4\x8F\xBE\x9A"
     "5"},
    {"LastSupplementaryBeforeEscapes", "\xE3\x31\xFE\x39", "\U0010FEFF"},
};

class CodePageTable : public testing::TestWithParam<TDocumentCase> {};

TEST_P(CodePageTable, DecodesAndEncodesBack) {
  if (!IsGb18030()) GTEST_SKIP() << "the table is for GB18030, this system uses " << DocumentCodePageName();
  const TDocumentCase& c = GetParam();
  EXPECT_EQ(DocumentToUtf8(c.Document), c.Utf8);
  EXPECT_EQ(Utf8ToDocument(c.Utf8), c.Document);
}

INSTANTIATE_TEST_SUITE_P(Gb18030, CodePageTable, testing::ValuesIn(Gb18030Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CodePage, EveryOneAndTwoByteSequenceRoundTrips) {
  for (unsigned a = 0; a < 256; ++a) {
    ASSERT_TRUE(RoundTrips(std::string(1, static_cast<char>(a))));
    for (unsigned b = 0; b < 256; ++b) ASSERT_TRUE(RoundTrips({static_cast<char>(a), static_cast<char>(b)}));
  }
}

// The whole four-byte BMP block of GB18030 (81 30 81 30 to 84 39 FE 39), each one with a byte of
// context on both sides.
TEST(CodePage, EveryFourByteBmpSequenceRoundTrips) {
  if (!IsGb18030()) GTEST_SKIP() << "four-byte sequences exist only in GB18030";
  for (unsigned b1 = 0x81; b1 <= 0x84; ++b1)
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4)
          ASSERT_TRUE(RoundTrips({'x', static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                                  static_cast<char>(b4), '\xD6'}));
}

TEST(CodePage, LargeRandomByteStringRoundTrips) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string document(1 << 20, '\0');
  for (char& c : document) c = static_cast<char>(byte(random));
  EXPECT_TRUE(RoundTrips(document));
  // Mostly lead bytes and digit trails, so that four-byte sequences and their broken forms abound.
  const char pieces[] = "\x81\x84\x90\xE3\xFE\x30\x39\x81\xFE\x35";
  std::uniform_int_distribution<int> piece(0, sizeof pieces - 2);
  for (char& c : document) c = pieces[piece(random)];
  EXPECT_TRUE(RoundTrips(document));
}

// What the editor hands over goes back out and reads in as the same text, so Save then Open
// shows every character the user typed; a character the code page lacks stops the save with an
// error that says where it is. (GB18030 as glibc 2.36 has it lacks a few private use characters
// whose two-byte codes moved to other characters in GB18030-2022.)
TEST(CodePage, EveryScalarValueSurvivesSaveAndOpenOrRaises) {
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp >= EscapeBase) continue;
    const std::string text = "ab" + Utf8Of(cp);
    std::string document;
    try {
      document = Utf8ToDocument(text);
    } catch (const TUnrepresentableCharError& e) {
      ASSERT_EQ(e.CodePoint, cp);
      ASSERT_EQ(e.Offset, 2u);
      ASSERT_NE(std::string(e.what()).find(DocumentCodePageName()), std::string::npos) << e.what();
      continue;
    }
    ASSERT_EQ(DocumentToUtf8(document), text) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

// Text that is not UTF-8 cannot come from the editor; should it arrive, its bytes are kept as
// they stand instead of being dropped, and the well-formed text around them is still converted.
TEST(CodePage, MalformedUtf8BytesPassThroughUnchanged) {
  const std::string malformed[] = {
      "\x80",              // continuation without a lead
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // surrogate U+D800
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE4\xB8",          // truncated at the end
      "\xE4\xB8z",         // truncated by an ASCII byte
      "\xF5\xFE\xFF",      // bytes that never occur in UTF-8
  };
  for (const std::string& bad : malformed) {
    EXPECT_EQ(Utf8ToDocument(bad), bad) << testing::PrintToString(bad);
    if (IsGb18030()) {
      EXPECT_EQ(Utf8ToDocument("中" + bad + "文"), "\xD6\xD0" + bad + "\xCE\xC4")
          << testing::PrintToString(bad);
    }
  }
}

}  // namespace
