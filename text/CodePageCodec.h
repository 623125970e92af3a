// Lossless conversion between the bytes of one encoding, described by its decoding tables, and
// UTF-8 for the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CodePageTables.h"
#include "platform/QuorvelError.h"

// The first code point of the escape range; byte b is carried as EscapeBase + b.
inline constexpr char32_t EscapeBase = 0x10FF00;

// Raised when a character of the editor's text has no encoding in the document code page (or in
// the encoding named).
class TUnrepresentableCharError : public TQuorvelError {
 public:
  TUnrepresentableCharError(std::size_t offset, char32_t codePoint, const std::string& encoding);
  std::size_t Offset;  // byte offset of the character in the UTF-8 text
  char32_t CodePoint;
  std::string Encoding;  // the encoding's short name, as DocumentCodePageName gives it
};

// A byte sequence that is no character of the encoding (or whose character would come back as
// other bytes) is carried as one escape code point per byte (EscapeBase + byte) and written back
// as that byte. Characters that decode into the escape range are escaped too, so any bytes
// survive ToUtf8 then FromUtf8 unchanged.
//
// A character with several codes (Shift_JIS writes U+2235 as 81 E6 and also reads 87 9A as it) is
// read and written as one of them: the converter's own, or the one a page chose (chosen, a list of
// such sequences, as ChosenSequences finds them). Its other codes are carried byte by byte, so
// every page still comes back as it was.
class TCodePageCodec {
 public:
  explicit TCodePageCodec(TCodePageTables tables);

  const std::string& Name() const { return FTables.Name; }
  std::string ToUtf8(std::string_view bytes, const std::vector<std::string>& chosen = {}) const;
  // Bytes of utf8 that are not well-formed UTF-8 go out unchanged. Raises
  // TUnrepresentableCharError for a character the encoding has no bytes for.
  std::string FromUtf8(std::string_view utf8, const std::vector<std::string>& chosen = {}) const;
  // The other codes of characters with several that bytes use, each the first code of its
  // character in bytes; in the order met.
  std::vector<std::string> ChosenSequences(std::string_view bytes) const;

 private:
  struct TBytes {
    std::uint8_t Length = 0;  // 0: no encoding
    std::uint8_t Bytes[4] = {};
    bool operator==(const TBytes&) const = default;
    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Length}; }
  };
  // The chosen codes of one conversion: by their bytes and by their character.
  struct TChoices {
    std::unordered_map<std::string, char32_t> BySequence;
    std::unordered_map<char32_t, TBytes> ByChar;
  };
  struct TPair {
    char32_t Second;
    TBytes Code;
  };

  static std::string Utf8ToUtf8(std::string_view bytes);
  static std::string Utf8FromUtf8(std::string_view utf8);
  static TBytes BytesOf(std::string_view sequence);
  void Claim(char32_t cp, const TBytes& e);
  void Keep(char32_t& cp, const TBytes& e);
  const TBytes* EncodingOf(char32_t cp) const;
  TChoices ChoicesOf(const std::vector<std::string>& chosen) const;
  std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) const;
  std::size_t DecodeChosen(std::string_view s, std::size_t i, char32_t& cp, const TChoices& choices) const;
  std::size_t AlternateAt(std::string_view s, std::size_t i, char32_t& cp) const;
  const std::u32string* PairAt(std::string_view s, std::size_t i) const;
  bool AppendEncoded(char32_t cp, std::string& out) const;
  std::size_t AppendPair(std::string_view utf8, std::size_t i, std::size_t len, char32_t cp, std::string& out) const;

  TCodePageTables FTables;
  std::vector<TBytes> FEncode;                                // by BMP code point
  std::unordered_map<char32_t, TBytes> FEncodeSupplementary;  // past the BMP, from the tables
  // Codes read as a character that is written otherwise: escaped unless a page chooses them.
  std::unordered_map<std::string, char32_t> FAlternates;
  std::vector<bool> FHasAlternate;                            // by BMP code point
  // Two-byte codes of two characters, by the first of them.
  std::unordered_map<char32_t, std::vector<TPair>> FPairs;
};
