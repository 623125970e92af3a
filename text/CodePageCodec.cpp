// The table-driven conversion engine behind the document code page and every declared charset.
#include "text/CodePageCodec.h"

#include "text/Utf8.h"

TUnrepresentableCharError::TUnrepresentableCharError(std::size_t offset, char32_t codePoint,
                                                     const std::string& encoding)
    : TQuorvelError("The text holds a character that the encoding " + encoding + " cannot hold"),
      Offset(offset),
      CodePoint(codePoint),
      Encoding(encoding) {}

namespace {

bool IsEscape(char32_t cp) { return cp >= EscapeBase && cp <= EscapeBase + 0xFF; }

}  // namespace

TCodePageCodec::TCodePageCodec(TCodePageTables tables) : FTables(std::move(tables)), FEncode(0x10000) {
  const auto one = [](unsigned b0) { return TBytes{1, {static_cast<std::uint8_t>(b0)}}; };
  const auto two = [](unsigned i) {
    return TBytes{2, {static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF)}};
  };
  const auto four = [](unsigned i) {
    const auto b = FourByteSequence(i);
    return TBytes{4, {b[0], b[1], b[2], b[3]}};
  };
  for (unsigned b = 0; b < 256; ++b) Claim(FTables.Single[b], one(b));
  for (unsigned i = 0; i < FTables.Double.size(); ++i) Claim(FTables.Double[i], two(i));
  for (unsigned i = 0; i < FTables.FourBmp.size(); ++i) Claim(FTables.FourBmp[i], four(i));
  // A sequence whose character already has an earlier encoding would not survive the round
  // trip: drop it from decoding so that it is carried byte by byte.
  for (unsigned b = 0; b < 256; ++b) Keep(FTables.Single[b], one(b));
  for (unsigned i = 0; i < FTables.Double.size(); ++i) Keep(FTables.Double[i], two(i));
  for (unsigned i = 0; i < FTables.FourBmp.size(); ++i) Keep(FTables.FourBmp[i], four(i));
}

// The first sequence in table order that decodes to cp is the one cp is written as. Characters
// past the BMP reach the tables too: GB18030 gives a few of them two-byte codes (FE 51 is U+20087).
void TCodePageCodec::Claim(char32_t cp, const TBytes& e) {
  if (cp == NoChar || IsEscape(cp)) return;
  if (cp < 0x10000) {
    if (FEncode[cp].Length == 0) FEncode[cp] = e;
  } else {
    FEncodeSupplementary.try_emplace(cp, e);
  }
}

void TCodePageCodec::Keep(char32_t& cp, const TBytes& e) {
  if (cp == NoChar) return;
  const TBytes* mine = EncodingOf(cp);
  if (mine == nullptr || !(*mine == e)) cp = NoChar;
}

const TCodePageCodec::TBytes* TCodePageCodec::EncodingOf(char32_t cp) const {
  if (cp < 0x10000) return FEncode[cp].Length != 0 ? &FEncode[cp] : nullptr;
  const auto found = FEncodeSupplementary.find(cp);
  return found != FEncodeSupplementary.end() ? &found->second : nullptr;
}

// Decodes one sequence at s[i]; returns its length, or 0 to escape the byte.
std::size_t TCodePageCodec::Decode(std::string_view s, std::size_t i, char32_t& cp) const {
  const TCodePageTables& t = FTables;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b = at(i);
  if (t.Kind == TCodePageTables::Utf8) {
    const std::size_t len = DecodeUtf8(s, i, cp);
    return len != 0 && !IsEscape(cp) ? len : 0;
  }
  if (!t.Lead[b]) {
    cp = t.Single[b];
    return cp == NoChar ? 0 : 1;
  }
  if (i + 1 < s.size() && (cp = t.Double[b * 256 + at(i + 1)]) != NoChar) return 2;
  if (t.Kind != TCodePageTables::Gb18030 || i + 3 >= s.size()) return 0;
  const unsigned b2 = at(i + 1), b3 = at(i + 2), b4 = at(i + 3);
  if (b2 < 0x30 || b2 > 0x39 || b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) return 0;
  const unsigned index = FourByteIndex(b, b2, b3, b4);
  if (index < t.FourBmp.size()) {
    cp = t.FourBmp[index];
  } else if (index >= SupplementaryFirstIndex && index - SupplementaryFirstIndex < 0x100000) {
    cp = 0x10000 + (index - SupplementaryFirstIndex);
    // A character with a two-byte code is written as those two bytes, not as these four.
    if (IsEscape(cp) || FEncodeSupplementary.count(cp) != 0) return 0;
  } else {
    return 0;
  }
  return cp == NoChar ? 0 : 4;
}

std::string TCodePageCodec::ToUtf8(std::string_view bytes) const {
  if (FTables.Kind == TCodePageTables::Utf8) return Utf8ToUtf8(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t ascii = i;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80 &&
           FTables.Single[static_cast<unsigned char>(bytes[ascii])] ==
               static_cast<unsigned char>(bytes[ascii]))
      ++ascii;
    out.append(bytes.substr(i, ascii - i));
    i = ascii;
    if (i == bytes.size()) break;
    char32_t cp = NoChar;
    std::size_t len = Decode(bytes, i, cp);
    if (len == 0) {
      cp = EscapeBase + static_cast<unsigned char>(bytes[i]);
      len = 1;
    }
    AppendUtf8(out, cp);
    i += len;
  }
  return out;
}

bool TCodePageCodec::AppendEncoded(char32_t cp, std::string& out) const {
  if (FTables.Kind == TCodePageTables::Utf8) {
    AppendUtf8(out, cp);
    return true;
  }
  if (const TBytes* e = EncodingOf(cp)) {
    out.append(reinterpret_cast<const char*>(e->Bytes), e->Length);
    return true;
  }
  if (cp < 0x10000 || FTables.Kind != TCodePageTables::Gb18030) return false;
  const auto b = FourByteSequence(SupplementaryFirstIndex + (cp - 0x10000));
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
  return true;
}

// UTF-8 bytes for the editor: runs of well-formed text pass as they are, every other byte (and
// every byte of a character in the escape range) becomes its escape.
std::string TCodePageCodec::Utf8ToUtf8(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t end = WellFormedUtf8Run(bytes, i, EscapeBase);
    if (i == 0 && end == bytes.size()) return std::string(bytes);
    if (out.empty()) out.reserve(bytes.size() + bytes.size() / 8);
    out.append(bytes.substr(i, end - i));
    if (end == bytes.size()) return out;
    AppendUtf8(out, EscapeBase + static_cast<unsigned char>(bytes[end]));
    i = end + 1;
  }
}

// The editor's UTF-8 back to UTF-8 bytes: escapes become their bytes, anything not well-formed
// goes out as it is.
std::string TCodePageCodec::Utf8FromUtf8(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t end = WellFormedUtf8Run(utf8, i, EscapeBase);
    if (i == 0 && end == utf8.size()) return std::string(utf8);
    if (out.empty()) out.reserve(utf8.size());
    out.append(utf8.substr(i, end - i));
    if (end == utf8.size()) return out;
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, end, cp);
    if (len != 0) {  // a run ends at a well-formed sequence only for an escape
      out += static_cast<char>(cp - EscapeBase);
      i = end + len;
    } else {
      out += utf8[end];
      i = end + 1;
    }
  }
}

std::string TCodePageCodec::FromUtf8(std::string_view utf8) const {
  if (FTables.Kind == TCodePageTables::Utf8) return Utf8FromUtf8(utf8);
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80 && FTables.Single[b] == b) {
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
    if (IsEscape(cp)) {
      out += static_cast<char>(cp - EscapeBase);
    } else if (!AppendEncoded(cp, out)) {
      throw TUnrepresentableCharError(i, cp, FTables.Name);
    }
    i += len;
  }
  return out;
}
