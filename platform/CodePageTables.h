// Decoding tables of a byte encoding (the document code page or a charset a page declares),
// filled by the platform's own converter.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr char32_t NoChar = 0xFFFFFFFF;

struct TCodePageTables {
  enum TKind { DoubleByte, Gb18030, Utf8 };
  TKind Kind = DoubleByte;
  std::string Name;
  char32_t Single[256];           // character of a one-byte sequence, NoChar when none
  bool Lead[256];                 // byte starts a two-byte (or GB18030 four-byte) sequence
  std::vector<char32_t> Double;   // index lead * 256 + trail
  std::vector<char32_t> FourBmp;  // GB18030 four-byte sequences 81 30 81 30 .. 84 39 FE 39
};

// GB18030 four-byte sequences b1 b2 b3 b4 (b1, b3 in 81..FE; b2, b4 in 30..39) are numbered in
// order from 81 30 81 30. These two functions are the one place that numbering is written.
constexpr unsigned FourByteIndex(unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
  return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}
constexpr std::array<unsigned char, 4> FourByteSequence(unsigned index) {
  std::array<unsigned char, 4> bytes{};
  bytes[3] = static_cast<unsigned char>(0x30 + index % 10);
  index /= 10;
  bytes[2] = static_cast<unsigned char>(0x81 + index % 126);
  index /= 126;
  bytes[1] = static_cast<unsigned char>(0x30 + index % 10);
  bytes[0] = static_cast<unsigned char>(0x81 + index / 10);
  return bytes;
}
inline constexpr unsigned FourBmpCount = 4 * 10 * 126 * 10;
inline constexpr unsigned SupplementaryFirstIndex = FourByteIndex(0x90, 0x30, 0x81, 0x30);

// Fills the BMP block of GB18030 four-byte sequences with decode(bytes, 4).
template <class TDecode>
void FillFourBmp(TCodePageTables& t, TDecode decode) {
  t.FourBmp.assign(FourBmpCount, NoChar);
  for (unsigned i = 0; i < FourBmpCount; ++i) t.FourBmp[i] = decode(FourByteSequence(i).data(), 4);
}

// Where the converter reads several sequences as one character, keeps only the one it writes that
// character as (encode(cp): those bytes, empty when it writes none), so that reading and writing
// agree with the platform's own converter; the others are then carried byte by byte. Where the
// converter writes none, the first in table order stays.
template <class TEncode>
void KeepWrittenSequences(TCodePageTables& t, TEncode encode) {
  std::unordered_map<char32_t, int> count;
  const auto each = [&](auto visit) {
    for (unsigned b = 0; b < 256; ++b) visit(t.Single[b], std::string(1, static_cast<char>(b)));
    for (unsigned i = 0; i < t.Double.size(); ++i)
      if (t.Double[i] != NoChar)
        visit(t.Double[i], std::string{static_cast<char>(i >> 8), static_cast<char>(i & 0xFF)});
    for (unsigned i = 0; i < t.FourBmp.size(); ++i) {
      const auto b = FourByteSequence(i);
      visit(t.FourBmp[i], std::string(b.begin(), b.end()));
    }
  };
  each([&](char32_t cp, const std::string&) {
    if (cp != NoChar) ++count[cp];
  });
  std::unordered_map<char32_t, std::string> written;
  each([&](char32_t& cp, const std::string& bytes) {
    if (cp == NoChar || count[cp] < 2) return;
    auto found = written.find(cp);
    if (found == written.end()) found = written.emplace(cp, encode(cp)).first;
    if (!found->second.empty() && found->second != bytes) cp = NoChar;
  });
}

// The tables of the document code page.
TCodePageTables LoadCodePageTables();
// The tables of a charset a page declares: iconvName names it for iconv, windowsCodePage for
// MultiByteToWideChar; each platform uses its own. Raises TQuorvelError when the platform has no
// converter for it.
TCodePageTables LoadCharsetTables(const std::string& name, const char* iconvName, unsigned windowsCodePage);
