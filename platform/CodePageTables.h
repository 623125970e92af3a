// Decoding tables of a byte encoding (the document code page or a charset a page declares),
// filled by the platform's own converter.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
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
  // Three-byte sequences TripleLead b2 b3 (EUC-JP's JIS X 0212 after 8F), index b2 * 256 + b3;
  // empty when the encoding has none.
  std::vector<char32_t> Triple;
  // Two-byte sequences read as two characters (Big5-HKSCS 88 62 is U+00CA U+0304), by
  // lead * 256 + trail; Double holds NoChar there.
  std::unordered_map<unsigned, std::u32string> DoublePairs;
  // Sequences the converter reads as a character it writes as other bytes (Shift_JIS 87 9A is
  // U+2235, written 81 E6). The tables above hold NoChar for them.
  std::vector<std::pair<std::string, char32_t>> Alternates;
};

inline constexpr unsigned char TripleLead = 0x8F;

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

// Fills the three-byte sequences TripleLead b2 b3 (b2, b3 in A1..FE) with decode(bytes, 3), and
// makes TripleLead a lead byte when any of them is a character.
template <class TDecode>
void FillTriple(TCodePageTables& t, TDecode decode) {
  if (t.Single[TripleLead] != NoChar) return;
  for (unsigned i = 0; i < 256 && !t.Double.empty(); ++i)
    if (t.Double[TripleLead * 256 + i] != NoChar) return;
  std::vector<char32_t> triple(256 * 256, NoChar);
  bool any = false;
  for (unsigned b2 = 0xA1; b2 <= 0xFE; ++b2)
    for (unsigned b3 = 0xA1; b3 <= 0xFE; ++b3) {
      const unsigned char bytes[3] = {TripleLead, static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
      any = (triple[b2 * 256 + b3] = decode(bytes, 3)) != NoChar || any;
    }
  if (!any) return;
  t.Triple = std::move(triple);
  t.Lead[TripleLead] = true;
  if (t.Double.empty()) t.Double.assign(256 * 256, NoChar);
}

// Where the converter reads several sequences as one character, keeps only the one it writes that
// character as (encode(cp): those bytes, empty when it writes none), so that reading and writing
// agree with the platform's own converter; the others are moved to Alternates, carried byte by
// byte unless a page chooses them. Where the converter writes none, the first in table order
// stays.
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
    for (unsigned i = 0; i < t.Triple.size(); ++i)
      if (t.Triple[i] != NoChar)
        visit(t.Triple[i], std::string{static_cast<char>(TripleLead), static_cast<char>(i >> 8),
                                       static_cast<char>(i & 0xFF)});
  };
  each([&](char32_t cp, const std::string&) {
    if (cp != NoChar) ++count[cp];
  });
  std::unordered_map<char32_t, std::string> written;
  each([&](char32_t& cp, const std::string& bytes) {
    if (cp == NoChar || count[cp] < 2) return;
    auto found = written.find(cp);
    if (found == written.end()) found = written.emplace(cp, encode(cp)).first;
    if (!found->second.empty() && found->second != bytes) {
      t.Alternates.emplace_back(bytes, cp);
      cp = NoChar;
    }
  });
}

// The tables of the document code page.
TCodePageTables LoadCodePageTables();
// The tables of a charset a page declares: iconvName names it for iconv ("A+B": the sequences A
// reads as nothing filled from B), windowsCodePage for
// MultiByteToWideChar; each platform uses its own. Raises TQuorvelError when the platform has no
// converter for it.
TCodePageTables LoadCharsetTables(const std::string& name, const char* iconvName, unsigned windowsCodePage);
