// The conversions of every page encoding: exact round trip, well-formed UTF-8 for the editor, the
// same characters iconv reads, and pieces for plug-ins that come back as they went.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "text/CharsetLabels.h"
#include "text/PageEncoding.h"

namespace {

// The encodings under test and the iconv name each one reads as; Fill reads the characters Iconv
// has no bytes for (EUC-JP's NEC row).
struct TTarget {
  TPageEncoding Encoding;
  const char* Iconv;
  const char* Fill = nullptr;
};
const TTarget Targets[] = {
    {{}, "GB18030"},
    {{TPageEncoding::Utf8, {}}, "UTF-8"},
    {{TPageEncoding::Utf8Bom, {}}, "UTF-8"},
    {TPageEncoding::OfCharset("Big5"), "BIG5-HKSCS"},
    {TPageEncoding::OfCharset("Shift_JIS"), "CP932"},
    {TPageEncoding::OfCharset("EUC-KR"), "CP949"},
    {TPageEncoding::OfCharset("EUC-JP"), "EUC-JP", "EUC-JP-MS"},
    {TPageEncoding::OfCharset("windows-1252"), "CP1252"},
    {TPageEncoding::OfCharset("KOI8-R"), "KOI8-R"},
    {TPageEncoding::OfCharset("ISO-8859-7"), "ISO-8859-7"},
};

std::optional<std::string> Iconv(const char* to, const char* from, std::string_view input) {
  const iconv_t handle = iconv_open(to, from);
  if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(input), out(input.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  // The flush gives up a character held back for a combining one (Big5-HKSCS).
  const bool ok = iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                  iconv(handle, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(handle);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

bool IsWellFormedUtf8(std::string_view s) { return Iconv("UTF-32LE", "UTF-8", s).has_value(); }

// The bytes of run character by character: Iconv's, else Fill's.
std::optional<std::string> FilledBytes(std::string_view run, const TTarget& target) {
  std::string bytes;
  std::size_t i = 0;
  while (i < run.size()) {
    std::size_t length = 1;
    while (i + length < run.size() && (static_cast<unsigned char>(run[i + length]) & 0xC0) == 0x80) ++length;
    const std::string_view character = run.substr(i, length);
    const char* name = target.Iconv;
    std::optional<std::string> one = Iconv(name, "UTF-8", character);
    if (!one) one = Iconv(name = target.Fill, "UTF-8", character);
    if (!one) return std::nullopt;
    Check(Iconv("UTF-8", name, *one) == std::string(character), "iconv reads those bytes as shown");
    bytes += *one;
    i += length;
  }
  return bytes;
}

// The editor's text split at the escapes (F4 8F BC..BF xx): each run of characters between them
// must be bytes of the page that iconv reads as exactly that run.
void CheckRunsAgainstIconv(std::string_view utf8, std::string_view page, const TTarget& target) {
  std::size_t pageAt = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t escape = utf8.find("\xF4\x8F", i);
    while (escape != std::string_view::npos && escape + 2 < utf8.size() &&
           static_cast<unsigned char>(utf8[escape + 2]) < 0xBC)
      escape = utf8.find("\xF4\x8F", escape + 1);
    const std::string_view run =
        utf8.substr(i, escape == std::string_view::npos ? std::string_view::npos : escape - i);
    if (!run.empty()) {
      std::optional<std::string> bytes = Iconv(target.Iconv, "UTF-8", run);
      const bool filled = !bytes && target.Fill != nullptr;
      if (filled) bytes = FilledBytes(run, target);
      Check(bytes.has_value(), "every character shown has bytes in the encoding");
      Check(page.substr(pageAt, bytes->size()) == *bytes, "the characters shown are the page's bytes");
      Check(filled || Iconv("UTF-8", target.Iconv, *bytes) == std::string(run), "iconv reads those bytes as shown");
      pageAt += bytes->size();
    }
    if (escape == std::string_view::npos) break;
    const unsigned char b =
        static_cast<unsigned char>(((utf8[escape + 2] - 0xBC) << 6) | (utf8[escape + 3] & 0x3F));
    Check(pageAt < page.size() && static_cast<unsigned char>(page[pageAt]) == b,
          "an escape stands for its byte");
    ++pageAt;
    i = escape + 4;
  }
  Check(pageAt == page.size(), "every byte of the page is shown");
}

}  // namespace

// The first byte chooses the encoding; the rest is the page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const TTarget& target = Targets[data[0] % (sizeof Targets / sizeof Targets[0])];
  const TPageEncoding& encoding = target.Encoding;
  std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
  if (encoding.Kind == TPageEncoding::Utf8Bom) page.insert(0, "\xEF\xBB\xBF");

  const std::string utf8 = PageToUtf8(TPageText(page), encoding);
  Check(IsWellFormedUtf8(utf8), "the editor gets well-formed UTF-8");
  Check(Utf8ToPage(utf8, encoding).Bytes == page, "the page round-trips exactly");
  // With the codes the page chose for characters with several, too.
  const TPageEncoding chosen = WithCodesOf(encoding, page);
  Check(Utf8ToPage(PageToUtf8(TPageText(page), chosen), chosen).Bytes == page,
        "the page round-trips exactly in the codes it chose");
  const std::string_view body =
      encoding.Kind == TPageEncoding::Utf8Bom ? std::string_view(page).substr(3) : page;
  CheckRunsAgainstIconv(utf8, body, target);

  // A piece handed to a plug-in comes back as it went, or is refused.
  try {
    const TCodePageText forPlugIn = PageToCodePage(TPageText(std::string(body)), encoding);
    Check(CodePageToPage(forPlugIn, encoding).View() == body, "a piece handed over comes back unchanged");
  } catch (const TNotInCodePageError&) {
  }
  try {
    (void)DetectPageEncoding(page);
  } catch (const TUnsupportedEncodingError&) {
  }
  return 0;
}
