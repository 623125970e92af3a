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

#include "text/CodePageCodec.h"

// Starts building the code page's tables on a thread of their own, so that the first
// conversion need not wait for all of it. Call it once the process's locale is set.
void PrepareCodePage();

std::string DocumentToUtf8(std::string_view document);
// Bytes of utf8 that are not well-formed UTF-8 go out unchanged. Raises
// TUnrepresentableCharError for a character the code page has no encoding for.
std::string Utf8ToDocument(std::string_view utf8);

// A short name of the document code page, such as "GB18030" or "CP936".
std::string DocumentCodePageName();
