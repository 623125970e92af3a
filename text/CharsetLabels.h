// The charsets a page may declare, found by the labels browsers accept for them.
#pragma once

#include <string_view>
#include <vector>

struct TCharset {
  const char* Name;          // the name browsers report, such as "Big5" or "windows-1252"
  const char* IconvName;     // the converter's name for iconv; "A+B": B fills what A reads as nothing
  unsigned WindowsCodePage;  // the code page for MultiByteToWideChar
};

// Charsets with a meaning of their own to the page's encoding, not a converter's.
inline constexpr std::string_view Utf8CharsetName = "UTF-8";
inline constexpr std::string_view Gb18030CharsetName = "GB18030";  // GB2312, GBK and GB18030 alike
inline constexpr std::string_view Utf16LeCharsetName = "UTF-16LE";
inline constexpr std::string_view Utf16BeCharsetName = "UTF-16BE";
inline constexpr std::string_view UserDefinedCharsetName = "x-user-defined";

// The charset a label names, after stripping ASCII white space and lower-casing as browsers
// do; nullptr when the label names none of them.
const TCharset* CharsetOfLabel(std::string_view label);
// The charset of this name (TCharset::Name), or nullptr.
const TCharset* CharsetNamed(std::string_view name);
// Every charset known by its labels, in the table's order (UTF-8 and GB18030 first).
std::vector<const TCharset*> KnownCharsets();
