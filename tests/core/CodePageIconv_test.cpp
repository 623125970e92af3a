// The document code page against the platform's own converter: every two-byte and four-byte
// GB18030 code and every character read and written as iconv reads and writes them.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "text/CodePage.h"

namespace {

// One iconv conversion of a whole input, or nothing when iconv refuses any part of it.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
  ~TConverter() { iconv_close(FHandle); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  std::optional<std::string> operator()(const std::string& input) {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    std::string in = input;
    char out[32];
    char* inPtr = in.data();
    char* outPtr = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
      return std::nullopt;
    return std::string(out, outPtr);
  }

 private:
  iconv_t FHandle;
};

std::string Utf8Of(char32_t cp) {
  static TConverter toUtf8("UTF-8", "UTF-32LE");
  const char bytes[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                         static_cast<char>((cp >> 16) & 0xFF), 0};
  return toUtf8(std::string(bytes, 4)).value();
}

bool IsEscapeUtf8(const std::string& utf8) {
  return utf8.size() >= 3 && utf8.compare(0, 3, "\xF4\x8F\xBC") >= 0 &&
         utf8.compare(0, 3, "\xF4\x8F\xBF") <= 0;
}

class CodePageAgainstIconv : public testing::Test {
 protected:
  void SetUp() override {
    if (DocumentCodePageName() != "GB18030")
      GTEST_SKIP() << "the document code page is " << DocumentCodePageName();
  }

  // Bytes iconv reads as one character that it writes back as the same bytes must open as that
  // character; any other bytes open as escapes, byte by byte.
  void ExpectReadAsIconvDoes(const std::string& bytes) {
    const std::optional<std::string> utf8 = FDecode(bytes);
    const bool character = utf8 && FEncode(*utf8) == bytes && !IsEscapeUtf8(*utf8);
    const std::string ours = DocumentToUtf8(bytes);
    if (character) {
      ASSERT_EQ(ours, *utf8) << testing::PrintToString(bytes);
    } else {
      ASSERT_TRUE(IsEscapeUtf8(ours))
          << testing::PrintToString(bytes) << " opens as " << testing::PrintToString(ours);
    }
  }

  TConverter FDecode{"UTF-8", "GB18030"};
  TConverter FEncode{"GB18030", "UTF-8"};
};

TEST_F(CodePageAgainstIconv, EveryTwoByteCodeOpens) {
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0; trail <= 0xFF; ++trail)
      ExpectReadAsIconvDoes({static_cast<char>(lead), static_cast<char>(trail)});
}

TEST_F(CodePageAgainstIconv, EveryFourByteCodeOpens) {
  for (unsigned b1 = 0x81; b1 <= 0xFE; ++b1)
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4)
          ExpectReadAsIconvDoes(
              {static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3), static_cast<char>(b4)});
}

// Six characters past the BMP that GB18030 gives two-byte codes; glibc reads and writes them so.
TEST_F(CodePageAgainstIconv, SupplementaryCharactersWithTwoByteCodes) {
  const std::pair<std::string, char32_t> codes[] = {{"\xFE\x51", 0x20087}, {"\xFE\x52", 0x20089},
                                                    {"\xFE\x53", 0x200CC}, {"\xFE\x6C", 0x215D7},
                                                    {"\xFE\x76", 0x2298F}, {"\xFE\x91", 0x241FE}};
  for (const auto& [bytes, cp] : codes) {
    EXPECT_EQ(DocumentToUtf8(bytes), Utf8Of(cp));
    EXPECT_EQ(Utf8ToDocument(Utf8Of(cp)), bytes);
  }
  // The four-byte form of such a character reads as the same character in glibc, but would be
  // written back as the two bytes: it is carried byte by byte instead.
  EXPECT_TRUE(IsEscapeUtf8(DocumentToUtf8("\x95\x32\x90\x31")));
  EXPECT_EQ(Utf8ToDocument(DocumentToUtf8("\x95\x32\x90\x31")), "\x95\x32\x90\x31");
}

// Every scalar value outside the escape range is written as iconv writes it, or refused where
// iconv has no bytes for it.
TEST_F(CodePageAgainstIconv, EveryCharacterIsWrittenAsIconvWritesIt) {
  for (char32_t cp = 0; cp < EscapeBase; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(cp);
    const std::optional<std::string> expected = FEncode(utf8);
    try {
      const std::string ours = Utf8ToDocument(utf8);
      ASSERT_TRUE(expected) << "U+" << std::hex << static_cast<unsigned>(cp)
                            << " has no GB18030 bytes in iconv";
      ASSERT_EQ(ours, *expected) << "U+" << std::hex << static_cast<unsigned>(cp);
    } catch (const TUnrepresentableCharError&) {
      ASSERT_FALSE(expected) << "U+" << std::hex << static_cast<unsigned>(cp) << " refused";
    }
  }
}

}  // namespace
#endif  // _WIN32
