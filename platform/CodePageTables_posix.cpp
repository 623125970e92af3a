// Decoding tables of GB18030, the document code page on systems without an ANSI code page.
#include <iconv.h>

#include <cstring>
#include <stdexcept>

#include "platform/CodePageTables.h"

namespace {

class TIconv {
public:
  TIconv() : FHandle(iconv_open("UTF-32LE", "GB18030")) {
    if (FHandle == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("GB18030 converter not available");
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // The one character that exactly these bytes encode, or NoChar.
  char32_t Decode(const unsigned char* bytes, std::size_t length) {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    std::memcpy(in, bytes, length);
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = length, outLeft = sizeof out;
    if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return NoChar;
    if (inLeft != 0 || outLeft != sizeof out - 4) return NoChar;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24));
  }

private:
  iconv_t FHandle;
};

}  // namespace

TCodePageTables LoadCodePageTables() {
  TCodePageTables t;
  t.Kind = TCodePageTables::Gb18030;
  t.Name = "GB18030";
  TIconv conv;
  for (unsigned b = 0; b < 256; ++b) {
    t.Lead[b] = b >= 0x81 && b <= 0xFE;
    const unsigned char byte = static_cast<unsigned char>(b);
    t.Single[b] = t.Lead[b] ? NoChar : conv.Decode(&byte, 1);
  }
  t.Double.assign(256 * 256, NoChar);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.Double[lead * 256 + trail] = conv.Decode(bytes, 2);
    }
  }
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
    t.FourBmp[i] = conv.Decode(bytes, 4);
  }
  return t;
}
