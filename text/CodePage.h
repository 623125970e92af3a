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

// A page in the document code page to the editor's UTF-8 and back: as DocumentToUtf8 and
// Utf8ToDocument, but where the code page is Windows' 936, which lacks GB18030's four-byte codes,
// through GB18030 (code page 54936), which reads and writes 936's one- and two-byte codes as the
// same bytes. Such a page's characters beyond 936 are shown and saved; plug-ins still get and
// give the page's bytes as they are.
std::string CodePagePageToUtf8(std::string_view page);
std::string Utf8ToCodePagePage(std::string_view utf8);
