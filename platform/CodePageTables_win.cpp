// Decoding tables of the system ANSI code page on Windows.
#include <windows.h>

#include "platform/CodePageTables.h"

namespace {

// The one character that exactly these bytes encode in the ANSI code page, or NoChar.
char32_t Decode(const unsigned char* bytes, int length) {
  wchar_t wide[4];
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), length,
                                    wide, 4);
  if (n == 1) return (wide[0] >= 0xD800 && wide[0] <= 0xDFFF) ? NoChar : wide[0];
  if (n == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF)
    return 0x10000 + ((wide[0] - 0xD800) << 10) + (wide[1] - 0xDC00);
  return NoChar;
}

void FillFourByte(TCodePageTables& t) {
  t.FourBmp.assign(FourBmpCount, NoChar);
  for (unsigned i = 0; i < FourBmpCount; ++i) {
    unsigned k = i;
    unsigned char bytes[4];
    bytes[3] = static_cast<unsigned char>(0x30 + k % 10);
    k /= 10;
    bytes[2] = static_cast<unsigned char>(0x81 + k % 126);
    k /= 126;
    bytes[1] = static_cast<unsigned char>(0x30 + k % 10);
    bytes[0] = static_cast<unsigned char>(0x81 + k / 10);
    t.FourBmp[i] = Decode(bytes, 4);
  }
}

}  // namespace

TCodePageTables LoadCodePageTables() {
  TCodePageTables t;
  const UINT acp = GetACP();
  t.Name = "CP" + std::to_string(acp);
  t.Kind = acp == CP_UTF8 ? TCodePageTables::Utf8 : acp == 54936 ? TCodePageTables::Gb18030
                                                                  : TCodePageTables::DoubleByte;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    t.Lead[b] = t.Kind != TCodePageTables::Utf8 && IsDBCSLeadByteEx(acp, byte);
    t.Single[b] = t.Lead[b] ? NoChar : (b < 0x80 && t.Kind == TCodePageTables::Utf8) ? b : Decode(&byte, 1);
  }
  t.Double.assign(256 * 256, NoChar);
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!t.Lead[lead]) continue;
    for (unsigned trail = 0x21; trail <= 0xFF; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.Double[lead * 256 + trail] = Decode(bytes, 2);
    }
  }
  if (t.Kind == TCodePageTables::Gb18030) FillFourByte(t);
  return t;
}
