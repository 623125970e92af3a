// UTF-16 file bytes and the editor's UTF-8.
#include "text/Utf16.h"

#include "text/CodePageCodec.h"
#include "text/Utf8.h"

namespace {

// i + 1 must lie inside bytes. Where char is signed, the casts keep a byte of 0x80 or more from
// going negative and filling the other half with ones: 3D D8 in little order gives 0xD83D.
char16_t UnitAt(std::string_view bytes, std::size_t i, TByteOrder order) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  return static_cast<char16_t>(order == TByteOrder::Little ? first | (second << 8) : (first << 8) | second);
}

void AppendUnit(std::string& out, char32_t unit, TByteOrder order) {
  const char low = static_cast<char>(unit & 0xFF);
  const char high = static_cast<char>(unit >> 8);
  if (order == TByteOrder::Little) {
    out += low;
    out += high;
  } else {
    out += high;
    out += low;
  }
}

void AppendEscapes(std::string& out, std::string_view bytes) {
  for (const char b : bytes) AppendUtf8(out, EscapeBase + static_cast<unsigned char>(b));
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, TByteOrder order) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char16_t unit = UnitAt(bytes, i, order);
    if (unit < 0xD800 || unit > 0xDFFF) {
      AppendUtf8(out, unit);
      i += 2;
      continue;
    }
    // When the next unit is no low half, only this unit's two bytes are escaped, so the next one
    // is read afresh and a whole character after a lone surrogate is kept.
    if (unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = UnitAt(bytes, i + 2, order);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        // Written plainly, a character from EscapeBase up would come back from Utf8ToUtf16 as a
        // single byte, so its four bytes become four escapes. D83D DE00 stays below: 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= EscapeBase) AppendEscapes(out, bytes.substr(i, 4));
        else AppendUtf8(out, cp);
        i += 4;
        continue;
      }
    }
    AppendEscapes(out, bytes.substr(i, 2));  // a surrogate without its other half
    i += 2;
  }
  AppendEscapes(out, bytes.substr(i));  // an odd last byte
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8, TByteOrder order, const std::string& encoding,
                        std::string_view prefix) {
  std::string out;
  out.reserve(prefix.size() + utf8.size() * 2);
  out += prefix;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) throw TUnrepresentableCharError(i, static_cast<unsigned char>(utf8[i]), encoding);
    if (cp >= EscapeBase) {
      // DecodeUtf8 accepts nothing above 0x10FFFF, so the difference fits in one byte. It ignores
      // order because the escapes already follow the file's byte order.
      out += static_cast<char>(cp - EscapeBase);
    } else if (cp >= 0x10000) {
      AppendUnit(out, 0xD800 + ((cp - 0x10000) >> 10), order);
      AppendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), order);
    } else {
      AppendUnit(out, cp, order);
    }
    i += len;
  }
  return out;
}

// The third byte decides: F4 8F 80 80 is an ordinary character, so the search moves on past it.
std::size_t FindEscape(std::string_view utf8) {
  // EscapeBase is F4 8F BC 80 in UTF-8; the escapes run to F4 8F BF BF.
  for (std::size_t at = utf8.find("\xF4\x8F"); at != std::string_view::npos; at = utf8.find("\xF4\x8F", at + 1))
    if (at + 2 < utf8.size() && static_cast<unsigned char>(utf8[at + 2]) >= 0xBC) return at;
  return std::string_view::npos;
}
