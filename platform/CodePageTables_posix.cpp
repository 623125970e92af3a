// Decoding tables from iconv: GB18030, the document code page on systems without an ANSI code
// page, and any charset a page declares.
#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/CodePageTables.h"
#include "platform/QuorvelError.h"

namespace {

// One iconv conversion between a charset and UTF-32LE, reset before every use.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw TQuorvelError(std::string("No converter for the charset ") +
                          (std::strcmp(to, "UTF-32LE") == 0 ? from : to));
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // All of in converted, or nothing when the converter refuses any part of it.
  std::optional<std::string> Convert(const char* bytes, std::size_t length) {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    char in[8];
    std::memcpy(in, bytes, length);
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = length, outLeft = sizeof out;
    if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
      return std::nullopt;
    return std::string(out, outPtr);
  }

 private:
  iconv_t FHandle;
};

// Reads sequences of one charset.
class TDecoder {
 public:
  explicit TDecoder(const char* charset) : FIconv("UTF-32LE", charset) {}

  // The one character that exactly these bytes encode, or NoChar.
  char32_t Decode(const unsigned char* bytes, std::size_t length) {
    const std::optional<std::string> out = FIconv.Convert(reinterpret_cast<const char*>(bytes), length);
    if (!out || out->size() != 4) return NoChar;
    const auto* u = reinterpret_cast<const unsigned char*>(out->data());
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24));
  }

 private:
  TIconv FIconv;
};

// The bytes the charset writes a character as; empty when it writes none.
void KeepWrittenSequences(TCodePageTables& t, const char* charset) {
  TIconv encoder(charset, "UTF-32LE");
  KeepWrittenSequences(t, [&](char32_t cp) {
    const char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                        static_cast<char>((cp >> 16) & 0xFF), 0};
    return encoder.Convert(in, 4).value_or(std::string());
  });
}

void FillSingle(TCodePageTables& t, TDecoder& conv) {
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    t.Single[b] = t.Lead[b] ? NoChar : conv.Decode(&byte, 1);
  }
}

void FillDouble(TCodePageTables& t, TDecoder& conv, unsigned firstTrail) {
  t.Double.assign(256 * 256, NoChar);
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!t.Lead[lead]) continue;
    for (unsigned trail = firstTrail; trail <= 0xFF; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.Double[lead * 256 + trail] = conv.Decode(bytes, 2);
    }
  }
}

}  // namespace

TCodePageTables LoadCodePageTables() {
  TCodePageTables t;
  t.Kind = TCodePageTables::Gb18030;
  t.Name = "GB18030";
  TDecoder conv("GB18030");
  for (unsigned b = 0; b < 256; ++b) t.Lead[b] = b >= 0x81 && b <= 0xFE;
  FillSingle(t, conv);
  FillDouble(t, conv, 0x40);
  FillFourBmp(t, [&](const unsigned char* bytes, std::size_t n) { return conv.Decode(bytes, n); });
  KeepWrittenSequences(t, "GB18030");
  return t;
}

// A byte that is no character by itself but begins two-byte characters is a lead byte.
TCodePageTables LoadCharsetTables(const std::string& name, const char* iconvName,
                                  unsigned /*windowsCodePage*/) {
  TCodePageTables t;
  t.Kind = TCodePageTables::DoubleByte;
  t.Name = name;
  TDecoder conv(iconvName);
  for (unsigned b = 0; b < 256; ++b) t.Lead[b] = false;
  FillSingle(t, conv);
  for (unsigned b = 0; b < 256; ++b) t.Lead[b] = t.Single[b] == NoChar;
  FillDouble(t, conv, 0x21);
  for (unsigned b = 0; b < 256; ++b) {
    bool any = false;
    for (unsigned trail = 0; trail < 256 && !any; ++trail) any = t.Double[b * 256 + trail] != NoChar;
    t.Lead[b] = any;
  }
  KeepWrittenSequences(t, iconvName);
  return t;
}
