// Decoding tables of the document code page, filled by the platform's own converter.
#pragma once

#include <string>
#include <vector>

inline constexpr char32_t NoChar = 0xFFFFFFFF;

struct TCodePageTables {
  enum TKind { DoubleByte, Gb18030, Utf8 };
  TKind Kind = DoubleByte;
  std::string Name;
  char32_t Single[256];             // character of a one-byte sequence, NoChar when none
  bool Lead[256];                   // byte starts a two-byte (or GB18030 four-byte) sequence
  std::vector<char32_t> Double;     // index lead * 256 + trail
  std::vector<char32_t> FourBmp;    // GB18030 four-byte sequences 81 30 81 30 .. 84 39 FE 39
};

// Index of a GB18030 four-byte sequence counted from 81 30 81 30.
constexpr unsigned FourByteIndex(unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
  return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}
inline constexpr unsigned FourBmpCount = 4 * 10 * 126 * 10;
inline constexpr unsigned SupplementaryFirstIndex = FourByteIndex(0x90, 0x30, 0x81, 0x30);

TCodePageTables LoadCodePageTables();
