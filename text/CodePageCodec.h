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
class TCodePageCodec {
 public:
  explicit TCodePageCodec(TCodePageTables tables);

  const std::string& Name() const { return FTables.Name; }
  std::string ToUtf8(std::string_view bytes) const;
  // Bytes of utf8 that are not well-formed UTF-8 go out unchanged. Raises
  // TUnrepresentableCharError for a character the encoding has no bytes for.
  std::string FromUtf8(std::string_view utf8) const;

 private:
  struct TBytes {
    std::uint8_t Length = 0;  // 0: no encoding
    std::uint8_t Bytes[4] = {};
    bool operator==(const TBytes&) const = default;
  };

  static std::string Utf8ToUtf8(std::string_view bytes);
  static std::string Utf8FromUtf8(std::string_view utf8);
  void Claim(char32_t cp, const TBytes& e);
  void Keep(char32_t& cp, const TBytes& e);
  const TBytes* EncodingOf(char32_t cp) const;
  std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) const;
  bool AppendEncoded(char32_t cp, std::string& out) const;

  TCodePageTables FTables;
  std::vector<TBytes> FEncode;                                // by BMP code point
  std::unordered_map<char32_t, TBytes> FEncodeSupplementary;  // past the BMP, from the tables
};
