// Lossless conversion between the document code page and UTF-8, driven by decoding tables.
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/CodePageTables.h"

namespace {

// A default-constructed entry has Length 0, which is how Claim tells a code point that is still
// free from one already taken.
struct TEncoding {
  std::uint8_t Length = 0;  // 0: no encoding
  std::uint8_t Bytes[4] = {};
};

TEncoding Bytes(unsigned b0) { return {1, {static_cast<std::uint8_t>(b0)}}; }
TEncoding Bytes(unsigned b0, unsigned b1) {
  return {2, {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1)}};
}

// Holds both directions of the conversion and makes them agree: Encode is built from Tables, then
// Tables is pruned against Encode. Only BMP characters are listed; GB18030's supplementary ones
// are computed by arithmetic instead.
struct TCodec {
  TCodePageTables Tables;
  std::vector<TEncoding> Encode;  // by BMP code point

  TCodec() : Tables(LoadCodePageTables()), Encode(0x10000) {
    // The order sets the priority: the first claim wins, so a character reachable in several ways
    // is written in its shortest form. All claims must be finished before the first Keep.
    for (unsigned b = 0; b < 256; ++b) Claim(Tables.Single[b], Bytes(b));
    for (unsigned i = 0; i < Tables.Double.size(); ++i) Claim(Tables.Double[i], Bytes(i >> 8, i & 0xFF));
    for (unsigned i = 0; i < Tables.FourBmp.size(); ++i) Claim(Tables.FourBmp[i], FourBytes(i));
    // A sequence whose character already has an earlier encoding would not survive the
    // round trip: drop it from decoding so that it is carried byte by byte.
    for (unsigned b = 0; b < 256; ++b) Keep(Tables.Single[b], Bytes(b));
    for (unsigned i = 0; i < Tables.Double.size(); ++i) Keep(Tables.Double[i], Bytes(i >> 8, i & 0xFF));
    for (unsigned i = 0; i < Tables.FourBmp.size(); ++i) Keep(Tables.FourBmp[i], FourBytes(i));
  }

  // Peels the index apart from the last byte, whose digit changes fastest, with radices 10, 126
  // and 10. Index 1270 gives 30, then 127 leaves 82, then 1 gives 31 and 81: the sequence 81 31 82
  // 30.
  static TEncoding FourBytes(unsigned index) {
    TEncoding e;
    e.Length = 4;
    e.Bytes[3] = static_cast<std::uint8_t>(0x30 + index % 10);
    index /= 10;
    e.Bytes[2] = static_cast<std::uint8_t>(0x81 + index % 126);
    index /= 126;
    e.Bytes[1] = static_cast<std::uint8_t>(0x30 + index % 10);
    e.Bytes[0] = static_cast<std::uint8_t>(0x81 + index / 10);
    return e;
  }

  // The range check also turns away NoChar, which would otherwise index far past the end of
  // Encode.
  void Claim(char32_t cp, const TEncoding& e) {
    if (cp < 0x10000 && Encode[cp].Length == 0) Encode[cp] = e;
  }

  // Erases the table entry through the reference unless Encode leads back to exactly these bytes.
  // An entry beyond the BMP is erased too, as Encode has no place for it.
  void Keep(char32_t& cp, const TEncoding& e) {
    if (cp == NoChar) return;
    const bool same = cp < 0x10000 && Encode[cp].Length == e.Length &&
                      std::equal(e.Bytes, e.Bytes + e.Length, Encode[cp].Bytes);
    if (!same) cp = NoChar;
  }
};

// Built on the first call, which pays for loading the tables; the language makes that
// initialisation thread-safe, and later calls share the constant result.
const TCodec& Codec() {
  static const TCodec codec;
  return codec;
}

// Expects a real code point and checks nothing. An escaped byte takes the longest branch: byte FF
// travels as U+10FFFF, written F4 8F BF BF.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b = at(i);
  std::size_t len;
  char32_t min;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    // Leads C0 and C1 are left out because they could only begin overlong forms of ASCII.
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  // Rejects overlong forms, such as E0 80 80, which yields 0 where three bytes require at least
  // 0x800, and also surrogates and values past U+10FFFF.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsEscape(char32_t cp) { return cp >= EscapeBase && cp <= EscapeBase + 0xFF; }

// Decodes one code-page sequence at s[i]; returns its length, or 0 to escape the byte.
std::size_t DecodeDocument(const TCodePageTables& t, std::string_view s, std::size_t i, char32_t& cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b = at(i);
  if (t.Kind == TCodePageTables::Utf8) return DecodeUtf8(s, i, cp);
  if (!t.Lead[b]) {
    cp = t.Single[b];
    return cp == NoChar ? 0 : 1;
  }
  // A pair that is no character leaves NoChar in cp and falls through to the four-byte test.
  if (i + 1 < s.size() && (cp = t.Double[b * 256 + at(i + 1)]) != NoChar) return 2;
  if (t.Kind != TCodePageTables::Gb18030 || i + 3 >= s.size()) return 0;
  const unsigned b2 = at(i + 1), b3 = at(i + 2), b4 = at(i + 3);
  if (b2 < 0x30 || b2 > 0x39 || b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) return 0;
  const unsigned index = FourByteIndex(b, b2, b3, b4);
  if (index < t.FourBmp.size()) {
    cp = t.FourBmp[index];
  } else if (index >= SupplementaryFirstIndex && index - SupplementaryFirstIndex < 0x100000) {
    // Supplementary characters follow one another without gaps: 90 30 81 30 has index 189000 and
    // becomes U+10000. The bound of 0x100000 stops at U+10FFFF, and indexes between the BMP block
    // and 189000 are refused.
    cp = 0x10000 + (index - SupplementaryFirstIndex);
  } else {
    return 0;
  }
  return cp == NoChar ? 0 : 4;
}

// Inverse of the supplementary branch in DecodeDocument. U+1F600 has index 189000 + 62976 =
// 251976, which splits into 94 39 FC 36. Nothing is appended when it returns false.
bool EncodeSupplementary(const TCodePageTables& t, char32_t cp, std::string& out) {
  if (t.Kind != TCodePageTables::Gb18030) return false;
  unsigned index = SupplementaryFirstIndex + (cp - 0x10000);
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  bytes[1] = static_cast<char>(0x30 + index % 10);
  bytes[0] = static_cast<char>(0x81 + index / 10);
  out.append(bytes, 4);
  return true;
}

}  // namespace

TUnrepresentableCharError::TUnrepresentableCharError(std::size_t offset, char32_t codePoint)
    : TQuorvelError("The text holds a character that the document code page " + DocumentCodePageName() +
                    " cannot hold"),
      Offset(offset),
      CodePoint(codePoint) {}

std::string DocumentToUtf8(std::string_view document) {
  const TCodePageTables& t = Codec().Tables;
  std::string out;
  // Room for two-byte characters that become three bytes in UTF-8; escapes need four bytes each,
  // and the string then grows by itself.
  out.reserve(document.size() + document.size() / 2);
  std::size_t i = 0;
  while (i < document.size()) {
    const unsigned char b = static_cast<unsigned char>(document[i]);
    // ASCII shortcut, taken only where the code page maps the byte to itself.
    if (b < 0x80 && t.Single[b] == b) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp = NoChar;
    std::size_t len = DecodeDocument(t, document, i, cp);
    // A genuine character inside the escape range must be escaped as well, or Utf8ToDocument would
    // write it back as a single byte. Only its first byte is consumed here; decoding resumes at
    // the next one.
    if (len == 0 || IsEscape(cp)) {
      cp = EscapeBase + b;
      len = 1;
    }
    AppendUtf8(out, cp);
    i += len;
  }
  return out;
}

std::string Utf8ToDocument(std::string_view utf8) {
  const TCodec& codec = Codec();
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80 && codec.Tables.Single[b] == b) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      out += static_cast<char>(b);  // not UTF-8: the byte goes out as it is
      ++i;
      continue;
    }
    // Tested before the kind of code page, so that a UTF-8 document also gets its raw byte back
    // instead of the four-byte carrier.
    if (IsEscape(cp)) {
      out += static_cast<char>(cp - EscapeBase);
    } else if (codec.Tables.Kind == TCodePageTables::Utf8) {
      out.append(utf8.substr(i, len));
    } else if (cp < 0x10000) {
      const TEncoding& e = codec.Encode[cp];
      // The offset counts bytes of utf8, not characters. Throwing discards the partial output, so
      // the caller never receives a truncated document.
      if (e.Length == 0) throw TUnrepresentableCharError(i, cp);
      out.append(reinterpret_cast<const char*>(e.Bytes), e.Length);
    } else if (!EncodeSupplementary(codec.Tables, cp, out)) {
      throw TUnrepresentableCharError(i, cp);
    }
    i += len;
  }
  return out;
}

// Calling this first builds the whole codec, not just the name.
std::string DocumentCodePageName() { return Codec().Tables.Name; }
