// UTF-16 file bytes and the editor's UTF-8, both ways, losslessly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TByteOrder { Little, Big };

// UTF-16 bytes (without a byte-order mark) to UTF-8. Code units that are no character (a lone
// surrogate, an odd last byte) are carried as one escape per byte (EscapeBase + byte, see
// CodePageCodec.h), and so are the bytes of a character that falls in the escape range, so any
// bytes come back unchanged from Utf8ToUtf16.
std::string Utf16ToUtf8(std::string_view bytes, TByteOrder order);

// UTF-8 to UTF-16 bytes: escapes become their bytes, every other character its code units.
// Raises TUnrepresentableCharError (offset in utf8, encoding) at bytes that are not well-formed
// UTF-8, which no character of UTF-16 stands for. The result starts with prefix (a byte-order mark).
std::string Utf8ToUtf16(std::string_view utf8, TByteOrder order, const std::string& encoding,
                        std::string_view prefix = {});

// The offset of the first escape in utf8; std::string_view::npos when there is none.
std::size_t FindEscape(std::string_view utf8);
