// Conversion between document bytes (the document code page) and the editor's UTF-8.
//
// The document code page is the system ANSI code page on Windows and GB18030 elsewhere.
// The conversion is lossless: a byte sequence that is not a character of the code page is
// carried as one escape code point per byte (U+10FF00 + byte, in a private use plane) and
// written back as that byte. Valid sequences that would decode into the escape range are
// escaped too, so every document survives DocumentToUtf8 then Utf8ToDocument unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/QuorvelError.h"

// Raised when a character of the editor's text has no encoding in the document code page (or
// in the encoding named).
class TUnrepresentableCharError : public TQuorvelError {
 public:
  TUnrepresentableCharError(std::size_t offset, char32_t codePoint);
  TUnrepresentableCharError(std::size_t offset, char32_t codePoint, const std::string& encoding);
  std::size_t Offset;  // byte offset of the character in the UTF-8 text
  char32_t CodePoint;
  std::string Encoding;  // the encoding's short name, as DocumentCodePageName gives it
};

// Starts building the code page's tables on a thread of their own, so that the first
// conversion need not wait for all of it. Call it once the process's locale is set.
void PrepareCodePage();

std::string DocumentToUtf8(std::string_view document);
// Bytes of utf8 that are not well-formed UTF-8 go out unchanged. Raises
// TUnrepresentableCharError for a character the code page has no encoding for.
std::string Utf8ToDocument(std::string_view utf8);

// A short name of the document code page, such as "GB18030" or "CP936".
std::string DocumentCodePageName();

// The first code point of the escape range; byte b is carried as EscapeBase + b.
inline constexpr char32_t EscapeBase = 0x10FF00;
