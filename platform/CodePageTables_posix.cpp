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
    // A converter that holds a character back to see whether a combining one follows (Big5-HKSCS
    // writes U+00CA U+0304 as one code) gives it up here.
    if (iconv(FHandle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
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
    const std::u32string chars = DecodeAll(bytes, length);
    return chars.size() == 1 ? chars[0] : NoChar;
  }

  // The characters that exactly these bytes encode; empty when they are none.
  std::u32string DecodeAll(const unsigned char* bytes, std::size_t length) {
    const std::optional<std::string> out = FIconv.Convert(reinterpret_cast<const char*>(bytes), length);
    std::u32string chars;
    if (!out) return chars;
    const auto* u = reinterpret_cast<const unsigned char*>(out->data());
    for (std::size_t k = 0; k + 4 <= out->size(); k += 4)
      chars += static_cast<char32_t>(u[k] | (u[k + 1] << 8) | (u[k + 2] << 16) | (static_cast<char32_t>(u[k + 3]) << 24));
    return chars;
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
      const std::u32string chars = conv.DecodeAll(bytes, 2);
      if (chars.size() == 1) t.Double[lead * 256 + trail] = chars[0];
      else if (chars.size() == 2) t.DoublePairs.emplace(lead * 256 + trail, chars);
    }
  }
}

// Fills the two-byte sequences the main converter reads as nothing with what another converter of
// the same charset reads there (EUC-JP-MS gives EUC-JP the NEC rows browsers read).
void FillGaps(TCodePageTables& t, const char* iconvName) {
  TDecoder conv(iconvName);
  for (unsigned lead = 0x80; lead < 256; ++lead) {
    if (t.Single[lead] != NoChar || lead == TripleLead) continue;
    for (unsigned trail = 0x21; trail <= 0xFF; ++trail) {
      char32_t& cp = t.Double[lead * 256 + trail];
      if (cp != NoChar || t.DoublePairs.count(lead * 256 + trail) != 0) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      const char32_t filled = conv.Decode(bytes, 2);
      // The user-defined rows (private use characters) are no characters to browsers.
      if (filled == NoChar || (filled >= 0xE000 && filled <= 0xF8FF)) continue;
      cp = filled;
      t.Lead[lead] = true;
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

// A byte that is no character by itself but begins two-byte characters is a lead byte. iconvNames
// is one converter's name, or several joined by '+': the first reads and writes, the others only
// fill the two-byte sequences it reads as nothing.
TCodePageTables LoadCharsetTables(const std::string& name, const char* iconvNames,
                                  unsigned /*windowsCodePage*/) {
  TCodePageTables t;
  t.Kind = TCodePageTables::DoubleByte;
  t.Name = name;
  const std::string names(iconvNames);
  const std::string main = names.substr(0, names.find('+'));
  const char* iconvName = main.c_str();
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
  FillTriple(t, [&](const unsigned char* bytes, std::size_t n) { return conv.Decode(bytes, n); });
  for (std::size_t plus = names.find('+'); plus != std::string::npos; plus = names.find('+', plus + 1))
    FillGaps(t, names.substr(plus + 1, names.find('+', plus + 1) - plus - 1).c_str());
  KeepWrittenSequences(t, iconvName);
  return t;
}
