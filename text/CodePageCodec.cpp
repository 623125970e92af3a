// The table-driven conversion engine behind the document code page and every declared charset.
#include "text/CodePageCodec.h"

#include <unordered_set>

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

TCodePageCodec::TCodePageCodec(TCodePageTables tables)
    : FTables(std::move(tables)), FEncode(0x10000), FHasAlternate(0x110000) {
  const auto one = [](unsigned b0) { return TBytes{1, {static_cast<std::uint8_t>(b0)}}; };
  const auto two = [](unsigned i) {
    return TBytes{2, {static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF)}};
  };
  const auto three = [](unsigned i) {
    return TBytes{3, {TripleLead, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF)}};
  };
  const auto four = [](unsigned i) {
    const auto b = FourByteSequence(i);
    return TBytes{4, {b[0], b[1], b[2], b[3]}};
  };
  const auto each = [&](auto visit) {
    for (unsigned b = 0; b < 256; ++b) visit(FTables.Single[b], one(b));
    for (unsigned i = 0; i < FTables.Double.size(); ++i) visit(FTables.Double[i], two(i));
    for (unsigned i = 0; i < FTables.FourBmp.size(); ++i) visit(FTables.FourBmp[i], four(i));
    for (unsigned i = 0; i < FTables.Triple.size(); ++i) visit(FTables.Triple[i], three(i));
  };
  each([this](char32_t& cp, const TBytes& e) { Claim(cp, e); });
  // A sequence whose character already has an earlier encoding would not survive the round
  // trip: drop it from decoding so that it is carried byte by byte, unless a page chooses it.
  each([this](char32_t& cp, const TBytes& e) { Keep(cp, e); });
  for (const auto& [bytes, cp] : FTables.Alternates)
    if (!IsEscape(cp) && FAlternates.emplace(bytes, cp).second) FHasAlternate[cp] = true;
  // A pair is read as its two characters only where the second has no code of its own: else
  // the two characters written apart would come back as the pair's code.
  for (const auto& [index, chars] : FTables.DoublePairs)
    if (chars.size() == 2 && EncodingOf(chars[0]) != nullptr && EncodingOf(chars[1]) == nullptr)
      FPairs[chars[0]].push_back({chars[1], two(index)});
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
  if (mine != nullptr && *mine == e) return;
  if (mine != nullptr && FAlternates.emplace(std::string(e.View()), cp).second) FHasAlternate[cp] = true;
  cp = NoChar;
}

const TCodePageCodec::TBytes* TCodePageCodec::EncodingOf(char32_t cp) const {
  if (cp < 0x10000) return FEncode[cp].Length != 0 ? &FEncode[cp] : nullptr;
  const auto found = FEncodeSupplementary.find(cp);
  return found != FEncodeSupplementary.end() ? &found->second : nullptr;
}

TCodePageCodec::TBytes TCodePageCodec::BytesOf(std::string_view sequence) {
  TBytes e;
  e.Length = static_cast<std::uint8_t>(sequence.size());
  for (std::size_t k = 0; k < sequence.size() && k < 4; ++k) e.Bytes[k] = static_cast<std::uint8_t>(sequence[k]);
  return e;
}

// The first chosen code of each character counts; sequences that are no other code of a
// character are ignored.
TCodePageCodec::TChoices TCodePageCodec::ChoicesOf(const std::vector<std::string>& chosen) const {
  TChoices choices;
  for (const std::string& sequence : chosen) {
    const auto found = FAlternates.find(sequence);
    if (found == FAlternates.end() || !choices.ByChar.emplace(found->second, BytesOf(sequence)).second) continue;
    choices.BySequence.emplace(sequence, found->second);
  }
  return choices;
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
  if (b == TripleLead && !t.Triple.empty()) {
    if (i + 2 >= s.size()) return 0;
    cp = t.Triple[at(i + 1) * 256 + at(i + 2)];
    return cp == NoChar ? 0 : 3;
  }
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

// Decode with a page's choices: a character whose chosen code is another is escaped, a chosen
// code is read as its character.
std::size_t TCodePageCodec::DecodeChosen(std::string_view s, std::size_t i, char32_t& cp,
                                         const TChoices& choices) const {
  std::size_t len = Decode(s, i, cp);
  if (len != 0) return choices.ByChar.count(cp) != 0 ? 0 : len;
  len = AlternateAt(s, i, cp);
  return len != 0 && choices.BySequence.count(std::string(s.substr(i, len))) != 0 ? len : 0;
}

// The length of another code of a character at s[i] (cp: its character), or 0.
std::size_t TCodePageCodec::AlternateAt(std::string_view s, std::size_t i, char32_t& cp) const {
  for (std::size_t len = 1; len <= 4 && i + len <= s.size(); ++len) {
    const auto found = FAlternates.find(std::string(s.substr(i, len)));
    if (found == FAlternates.end()) continue;
    cp = found->second;
    return len;
  }
  return 0;
}

const std::u32string* TCodePageCodec::PairAt(std::string_view s, std::size_t i) const {
  if (FPairs.empty() || i + 1 >= s.size()) return nullptr;
  const unsigned index = static_cast<unsigned char>(s[i]) * 256u + static_cast<unsigned char>(s[i + 1]);
  const auto found = FTables.DoublePairs.find(index);
  if (found == FTables.DoublePairs.end()) return nullptr;
  const auto pair = FPairs.find(found->second[0]);
  if (pair == FPairs.end()) return nullptr;
  for (const TPair& p : pair->second)
    if (p.Code == BytesOf(s.substr(i, 2))) return &found->second;
  return nullptr;
}

std::vector<std::string> TCodePageCodec::ChosenSequences(std::string_view bytes) const {
  std::vector<std::string> chosen;
  if (FAlternates.empty() || FTables.Kind == TCodePageTables::Utf8) return chosen;
  std::unordered_set<char32_t> seen;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = NoChar;
    std::size_t len = Decode(bytes, i, cp);
    if (len != 0) {
      if (FHasAlternate[cp]) seen.insert(cp);
    } else if ((len = AlternateAt(bytes, i, cp)) != 0) {
      if (seen.insert(cp).second) chosen.emplace_back(bytes.substr(i, len));
    } else {
      len = 1;
    }
    i += len;
  }
  return chosen;
}

std::string TCodePageCodec::ToUtf8(std::string_view bytes, const std::vector<std::string>& chosen) const {
  if (FTables.Kind == TCodePageTables::Utf8) return Utf8ToUtf8(bytes);
  const TChoices choices = ChoicesOf(chosen);
  const bool choosing = !choices.BySequence.empty();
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
    std::size_t len = choosing ? DecodeChosen(bytes, i, cp, choices) : Decode(bytes, i, cp);
    if (len == 0) {
      if (const std::u32string* pair = PairAt(bytes, i)) {
        for (const char32_t c : *pair) AppendUtf8(out, c);
        i += 2;
        continue;
      }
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

std::string TCodePageCodec::FromUtf8(std::string_view utf8, const std::vector<std::string>& chosen) const {
  if (FTables.Kind == TCodePageTables::Utf8) return Utf8FromUtf8(utf8);
  const TChoices choices = ChoicesOf(chosen);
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
    } else if (const std::size_t both = AppendPair(utf8, i, len, cp, out); both != 0) {
      i += both;
      continue;
    } else if (const auto found = choices.ByChar.find(cp); found != choices.ByChar.end()) {
      out.append(found->second.View());
    } else if (!AppendEncoded(cp, out)) {
      throw TUnrepresentableCharError(i, cp, FTables.Name);
    }
    i += len;
  }
  return out;
}

// Where cp (at utf8[i], len bytes) and the character after it have one code together, appends it
// and returns the length of both; else 0.
std::size_t TCodePageCodec::AppendPair(std::string_view utf8, std::size_t i, std::size_t len, char32_t cp,
                                       std::string& out) const {
  if (FPairs.empty()) return 0;
  const auto found = FPairs.find(cp);
  if (found == FPairs.end() || i + len >= utf8.size()) return 0;
  char32_t second = 0;
  const std::size_t secondLength = DecodeUtf8(utf8, i + len, second);
  if (secondLength == 0) return 0;
  for (const TPair& pair : found->second) {
    if (pair.Second != second) continue;
    out.append(pair.Code.View());
    return len + secondLength;
  }
  return 0;
}
