// The charset a page declares in its first bytes, found the way browsers pre-scan a page before
// they parse it.
#pragma once

#include <string_view>

#include "text/CharsetLabels.h"

// How many bytes at the start of a page the pre-scan looks at.
inline constexpr std::size_t PrescanLength = 1024;

// The charset of the first <meta charset=...> or <meta http-equiv="Content-Type"
// content="...; charset=..."> in the first PrescanLength bytes whose label names a known charset
// (a declaration of UTF-16 counts as UTF-8, of x-user-defined as windows-1252, as in browsers);
// nullptr when there is none. Comments and the attributes of other tags are skipped.
const TCharset* PrescanCharset(std::string_view page);

// How many bytes at the start of a page the look into its head goes through at most.
inline constexpr std::size_t HeadScanLength = 64 * 1024;

// The charset a page declares: the pre-scan's; else, as browsers honour a declaration the parser
// meets later in the head, that of the first <meta> declaration of the head, past comments, the
// contents of <script>, <style>, <title>, <noscript> and <template>, and the other elements a
// head holds. The head ends at </head>, <body>, any other element, or text; the look ends there
// or after HeadScanLength bytes. nullptr when there is none.
const TCharset* DeclaredCharset(std::string_view page);
