// Decoding tables from MultiByteToWideChar: the system ANSI code page on Windows, and any charset
// a page declares.
#include <windows.h>

#include <string>

#include "platform/CodePageTables.h"
#include "platform/QuorvelError.h"

namespace {

// The one character that exactly these bytes encode in the code page, or NoChar.
char32_t Decode(UINT codePage, const unsigned char* bytes, int length) {
  // Four units leave room to spot a sequence that decodes to several characters; one that needs
  // more makes the call return 0 and ends as NoChar too.
  wchar_t wide[4];
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                    length, wide, 4);
  if (n == 1) return (wide[0] >= 0xD800 && wide[0] <= 0xDFFF) ? NoChar : wide[0];
  // A surrogate pair is one character above 0xFFFF: D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B
  // = 0x2000B.
  if (n == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF)
    return 0x10000 + ((wide[0] - 0xD800) << 10) + (wide[1] - 0xDC00);
  return NoChar;
}

// The bytes the code page writes a character as; empty when it writes none.
std::string Encode(UINT codePage, char32_t cp) {
  wchar_t wide[2];
  int n = 1;
  if (cp < 0x10000) {
    wide[0] = static_cast<wchar_t>(cp);
  } else {
    // The reverse of the sum in Decode: 0x2000B less 0x10000 is 0x1000B, whose upper bits give
    // D840 and lower ten DC0B.
    wide[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    n = 2;
  }
  char out[8];
  BOOL defaulted = FALSE;
  const bool utf = codePage == CP_UTF8 || codePage == 54936;  // these take no default-character flags
  // Without WC_NO_BEST_FIT_CHARS a look-alike's bytes could pass for the character's own;
  // defaulted tells when the page put in its substitute for a character it lacks.
  const int length = WideCharToMultiByte(codePage, utf ? 0 : WC_NO_BEST_FIT_CHARS, wide, n, out, sizeof out,
                                         nullptr, utf ? nullptr : &defaulted);
  if (length <= 0 || defaulted) return {};
  return std::string(out, static_cast<std::size_t>(length));
}

// Lead is settled before Double, which is filled for lead bytes only; KeepWrittenSequences runs
// last, on tables the earlier steps have filled.
TCodePageTables TablesOf(UINT codePage, std::string name) {
  TCodePageTables t;
  t.Name = std::move(name);
  // Single-byte pages count as DoubleByte as well: they have no lead bytes, so the pair loop below
  // leaves Double at NoChar.
  t.Kind = codePage == CP_UTF8 ? TCodePageTables::Utf8
           : codePage == 54936 ? TCodePageTables::Gb18030
                               : TCodePageTables::DoubleByte;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    t.Lead[b] = t.Kind != TCodePageTables::Utf8 && IsDBCSLeadByteEx(codePage, byte);
    t.Single[b] = t.Lead[b]                                       ? NoChar
                  : (b < 0x80 && t.Kind == TCodePageTables::Utf8) ? b
                                                                  : Decode(codePage, &byte, 1);
  }
  t.Double.assign(256 * 256, NoChar);
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!t.Lead[lead]) continue;
    // Cells for trails below 0x21 keep NoChar. The pair 0x81 0x40 lands at 129 * 256 + 64 = 33088.
    for (unsigned trail = 0x21; trail <= 0xFF; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.Double[lead * 256 + trail] = Decode(codePage, bytes, 2);
    }
  }
  if (t.Kind == TCodePageTables::Gb18030)
    FillFourBmp(t, [&](const unsigned char* bytes, int n) { return Decode(codePage, bytes, n); });
  if (t.Kind == TCodePageTables::DoubleByte)
    FillTriple(t, [&](const unsigned char* bytes, int n) { return Decode(codePage, bytes, n); });
  if (t.Kind != TCodePageTables::Utf8)
    KeepWrittenSequences(t, [&](char32_t cp) { return Encode(codePage, cp); });
  return t;
}

}  // namespace

TCodePageTables LoadCodePageTables() {
  const UINT acp = GetACP();
  return TablesOf(acp, "CP" + std::to_string(acp));
}

TCodePageTables LoadCharsetTables(const std::string& name, const char* /*iconvName*/,
                                  unsigned windowsCodePage) {
  // Zero is CP_ACP to the conversion calls: let through, it would decode with the system's page
  // under the charset's name.
  if (windowsCodePage == 0 || !IsValidCodePage(windowsCodePage))
    throw TQuorvelError("No converter for the charset " + name);
  return TablesOf(windowsCodePage, name);
}
