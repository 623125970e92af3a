// A page's own encoding: detection at Open and the conversions the editor and plug-ins need.
#include "text/PageEncoding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "text/CharsetGuess.h"
#include "text/CharsetLabels.h"
#include "text/CharsetPrescan.h"
#include "text/CodePageCodec.h"
#include "text/Utf16.h"
#include "text/Utf8.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

TCodePageTables Utf8Tables() {
  TCodePageTables t;
  t.Kind = TCodePageTables::Utf8;
  t.Name = "UTF-8";
  for (unsigned b = 0; b < 256; ++b) {
    t.Single[b] = b < 0x80 ? b : NoChar;
    t.Lead[b] = false;
  }
  return t;
}

const TCodePageCodec& Utf8Codec() {
  static const TCodePageCodec codec(Utf8Tables());
  return codec;
}

// The converter of a declared charset, built once; nullptr when the platform has none for it.
const TCodePageCodec* CharsetCodec(const TCharset& charset) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TCodePageCodec>> codecs;
  const std::lock_guard<std::mutex> guard(lock);
  const auto found = codecs.find(charset.Name);
  if (found != codecs.end()) return found->second.get();
  std::unique_ptr<TCodePageCodec> codec;
  try {
    codec = std::make_unique<TCodePageCodec>(
        LoadCharsetTables(charset.Name, charset.IconvName, charset.WindowsCodePage));
  } catch (const TQuorvelError&) {
    // No converter on this system: the charset counts as unknown.
  }
  return codecs.emplace(charset.Name, std::move(codec)).first->second.get();
}

const TCodePageCodec* CharsetCodec(const std::string& name) {
  const TCharset* charset = CharsetNamed(name);
  return charset != nullptr ? CharsetCodec(*charset) : nullptr;
}

// The codec of an encoding other than the code page.
const TCodePageCodec& CodecOf(const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::Charset) {
    if (const TCodePageCodec* codec = CharsetCodec(encoding.CharsetName)) return *codec;
    throw TQuorvelError("No converter for the charset " + encoding.CharsetName);
  }
  return Utf8Codec();
}

// GB2312, GBK and GB18030 pages are in the document code page where that is a Chinese one.
bool CodePageIsGb() {
  const std::string name = DocumentCodePageName();
  return name == "GB18030" || name == "CP936" || name == "CP54936";
}

// A declared charset as the page's encoding; nothing for a charset this system cannot convert.
std::optional<TPageEncoding> EncodingOfCharset(const TCharset& charset) {
  if (charset.Name == Utf8CharsetName) return TPageEncoding{TPageEncoding::Utf8, {}};
  if (charset.Name == Gb18030CharsetName && CodePageIsGb()) return TPageEncoding{};
  if (CharsetCodec(charset) == nullptr) return std::nullopt;
  return TPageEncoding::OfCharset(charset.Name);
}

// Well-formed UTF-8 with at least one character past ASCII.
bool IsMultiByteUtf8(std::string_view bytes) {
  const bool multiByte =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return multiByte && WellFormedUtf8Run(bytes, 0, 0x110000) == bytes.size();
}

// How many well-formed multi-byte characters a page must hold for each byte that is no UTF-8 to
// be read as UTF-8 all the same. A UTF-8 page with a stray byte (a windows-1252 letter pasted in)
// has thousands; text in a legacy encoding far more stray bytes than sequences that happen to be
// UTF-8. Read in a legacy encoding, such a page would take typed text in that encoding.
constexpr std::size_t Utf8CharactersPerStrayByte = 16;
// The stray bytes after which a page that has too few characters for them is given up.
constexpr std::size_t StrayBytesBeforeVerdict = 64;

// UTF-8 with at least one character past ASCII, and Utf8CharactersPerStrayByte of them for every
// byte that is not UTF-8. Such bytes are carried as escapes.
bool IsMostlyUtf8(std::string_view bytes) {
  std::size_t characters = 0, stray = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(bytes, i, cp);
    if (length != 0) {
      ++characters;
      i += length;
      continue;
    }
    ++stray;
    ++i;
    if (stray > StrayBytesBeforeVerdict && stray * Utf8CharactersPerStrayByte > characters) return false;
  }
  return characters != 0 && stray * Utf8CharactersPerStrayByte <= characters;
}

bool StartsWithMark(std::string_view bytes) { return bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark; }

constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";
constexpr std::string_view Utf32LeMark{"\xFF\xFE\0\0", 4};
constexpr std::string_view Utf32BeMark{"\0\0\xFE\xFF", 4};

// How many code units at the start of a file without a mark must be ASCII for it to be taken as
// UTF-16: a "<" and one more. No page in a byte encoding holds a zero byte in its first four.
constexpr std::size_t Utf16ProbeUnits = 2;

// A file without a mark is UTF-16 in order when it starts with "<" or white space as one code
// unit, followed by another printable ASCII or white space one, the zero byte of each on the side
// order puts it.
bool LooksLikeUtf16(std::string_view bytes, TByteOrder order) {
  if (bytes.size() < 2 * Utf16ProbeUnits || bytes.size() % 2 != 0) return false;
  for (std::size_t u = 0; u < Utf16ProbeUnits; ++u) {
    const char zero = bytes[2 * u + (order == TByteOrder::Little ? 1 : 0)];
    const auto c = static_cast<unsigned char>(bytes[2 * u + (order == TByteOrder::Little ? 0 : 1)]);
    const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (zero != '\0' || !(space || (c >= 0x21 && c < 0x7F))) return false;
    if (u == 0 && !(space || c == '<')) return false;
  }
  return true;
}

// The offset of the first occurrence of unit in bytes that starts on a multiple of its size;
// npos when there is none.
std::size_t FindAlignedUnit(std::string_view bytes, std::string_view unit) {
  for (std::size_t at = bytes.find(unit); at != std::string_view::npos; at = bytes.find(unit, at + 1))
    if (at % unit.size() == 0) return at;
  return std::string_view::npos;
}

// The line feed as one code unit of UTF-16 or UTF-32 in order.
std::string_view LineFeedUnit(std::size_t size, TByteOrder order) {
  static constexpr char units[] = "\0\0\0\n\0\0\0";
  return std::string_view(units + (order == TByteOrder::Little ? 3 : 4 - size), size);
}

// A file without a mark whose line breaks are whole code units of UTF-16, with no zero code unit
// in it (UTF-32 has them): no page in a byte encoding holds such a zero byte beside its line
// breaks, and read as bytes those breaks would be torn apart at Save.
bool HasUtf16LineBreaks(std::string_view bytes, TByteOrder order) {
  using namespace std::string_view_literals;
  return FindAlignedUnit(bytes, LineFeedUnit(2, order)) != std::string_view::npos &&
         FindAlignedUnit(bytes, "\0\0"sv) == std::string_view::npos;
}

// The same for UTF-32, which the editor does not open.
bool HasUtf32LineBreaks(std::string_view bytes, TByteOrder order) {
  return bytes.size() % 4 == 0 && FindAlignedUnit(bytes, LineFeedUnit(4, order)) != std::string_view::npos;
}

// Whole little-endian UTF-32 code units, each a character (no surrogate, nothing past U+10FFFF).
bool IsUtf32Le(std::string_view bytes) {
  if (bytes.size() % 4 != 0) return false;
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    const std::uint32_t unit = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
  }
  return true;
}

TByteOrder OrderOf(const TPageEncoding& encoding) {
  return encoding.Kind == TPageEncoding::Utf16Le ? TByteOrder::Little : TByteOrder::Big;
}

// A piece of a UTF-16 page's text in the document code page; nothing the code page would not
// give back unchanged, nor escapes, which stand for bytes without a character.
TCodePageText Utf16PieceToCodePage(std::string_view utf8, const std::string& encoding) {
  if (const std::size_t escape = FindEscape(utf8); escape != std::string_view::npos)
    throw TNotInCodePageError(escape, encoding);
  std::string inCodePage;
  try {
    inCodePage = Utf8ToDocument(utf8);
  } catch (const TUnrepresentableCharError& error) {
    throw TNotInCodePageError(error.Offset, encoding);
  }
  const std::string back = DocumentToUtf8(inCodePage);
  if (back != utf8) {
    std::size_t at = 0;
    while (at < back.size() && at < utf8.size() && back[at] == utf8[at]) ++at;
    throw TNotInCodePageError(at, encoding);
  }
  return TCodePageText(std::move(inCodePage));
}

bool IsMultiByteCharset(std::string_view name) {
  return name == "Big5" || name == "Shift_JIS" || name == "EUC-JP" || name == "EUC-KR" || name == Gb18030CharsetName;
}

// The detector's guess for a page that neither declares its encoding nor is UTF-8, when it is
// sure enough to leave the code page: a multi-byte encoding other than GB, which it names from
// the characters it recognised; a single-byte one only for bytes that are no text in the code
// page, as it names windows-1252 also when it recognises nothing (a few Chinese characters).
// A GB guess, or none, keeps the code page.
std::optional<TPageEncoding> GuessedEncoding(std::string_view file) {
  const TCharset* guessed = CharsetGuess(file);
  if (guessed == nullptr || guessed->Name == Gb18030CharsetName) return std::nullopt;
  if (!IsMultiByteCharset(guessed->Name) && FindEscape(DocumentToUtf8(CharsetGuessSample(file))) == std::string::npos)
    return std::nullopt;
  return EncodingOfCharset(*guessed);
}

}  // namespace

TNotInCodePageError::TNotInCodePageError(std::size_t offset, const std::string& encoding)
    : TQuorvelError("The text holds a character that cannot be handed to a plug-in in the code page " +
                    DocumentCodePageName() + " and back into " + encoding + " unchanged"),
      Offset(offset) {}

TPageEncoding PieceEncoding(const TPageEncoding& encoding) {
  return encoding.Kind == TPageEncoding::Utf8Bom ? TPageEncoding{TPageEncoding::Utf8, {}} : encoding;
}

std::string EncodingDisplayName(const TPageEncoding& encoding) {
  switch (encoding.Kind) {
    case TPageEncoding::CodePage:
      return DocumentCodePageName();
    case TPageEncoding::Utf8:
      return "UTF-8";
    case TPageEncoding::Utf8Bom:
      return "UTF-8 BOM";
    case TPageEncoding::Charset:
      return encoding.CharsetName;
    case TPageEncoding::Utf16Le:
      return "UTF-16 LE";
    case TPageEncoding::Utf16Be:
      return "UTF-16 BE";
  }
  return {};
}

TUnsupportedEncodingError::TUnsupportedEncodingError(const std::string& encoding)
    : TQuorvelError("页面是 " + encoding + " 编码的，本程序不能打开这种编码的页面，文件没有改变") {}

namespace {

TPageEncoding DetectEncodingOf(std::string_view file) {
  if (StartsWithMark(file)) return {TPageEncoding::Utf8Bom, {}};
  // The UTF-32 marks first. The little-endian one starts with the UTF-16 one, which browsers
  // take it for: a UTF-16 file that starts with a NUL character has it too. It counts as UTF-32
  // only when all the file reads as UTF-32.
  if (file.starts_with(Utf32LeMark) && IsUtf32Le(file)) throw TUnsupportedEncodingError("UTF-32 LE");
  if (file.starts_with(Utf32BeMark)) throw TUnsupportedEncodingError("UTF-32 BE");
  if (file.starts_with(Utf16LeMark)) return {TPageEncoding::Utf16Le, {}, true};
  if (file.starts_with(Utf16BeMark)) return {TPageEncoding::Utf16Be, {}, true};
  if (LooksLikeUtf16(file, TByteOrder::Little)) return {TPageEncoding::Utf16Le, {}, false};
  if (LooksLikeUtf16(file, TByteOrder::Big)) return {TPageEncoding::Utf16Be, {}, false};
  if (file.find('\0') != std::string_view::npos) {
    if (HasUtf32LineBreaks(file, TByteOrder::Little)) throw TUnsupportedEncodingError("UTF-32 LE");
    if (HasUtf32LineBreaks(file, TByteOrder::Big)) throw TUnsupportedEncodingError("UTF-32 BE");
    if (HasUtf16LineBreaks(file, TByteOrder::Little)) return {TPageEncoding::Utf16Le, {}, false};
    if (HasUtf16LineBreaks(file, TByteOrder::Big)) return {TPageEncoding::Utf16Be, {}, false};
  }
  if (const TCharset* declared = DeclaredCharset(file))
    if (std::optional<TPageEncoding> encoding = EncodingOfCharset(*declared)) return *encoding;
  if (IsMultiByteUtf8(file) || IsMostlyUtf8(file)) return {TPageEncoding::Utf8, {}};
  if (std::optional<TPageEncoding> guessed = GuessedEncoding(file)) return *guessed;
  return {};
}

}  // namespace

TPageEncoding DetectPageEncoding(std::string_view file) { return WithCodesOf(DetectEncodingOf(file), file); }

TPageEncoding WithCodesOf(TPageEncoding encoding, std::string_view file) {
  encoding.ChosenCodes.clear();
  if (encoding.Kind == TPageEncoding::Charset) encoding.ChosenCodes = CodecOf(encoding).ChosenSequences(file);
  return encoding;
}

TPageEncoding EncodingToReopen(TPageEncoding chosen, std::string_view file) {
  switch (chosen.Kind) {
    case TPageEncoding::Utf8:
    case TPageEncoding::Utf8Bom:
      chosen.Kind = StartsWithMark(file) ? TPageEncoding::Utf8Bom : TPageEncoding::Utf8;
      break;
    case TPageEncoding::Utf16Le:
      chosen.Marked = file.starts_with(Utf16LeMark);
      break;
    case TPageEncoding::Utf16Be:
      chosen.Marked = file.starts_with(Utf16BeMark);
      break;
    default:
      break;
  }
  return WithCodesOf(std::move(chosen), file);
}

std::vector<TPageEncoding> ChoosableEncodings() {
  std::vector<TPageEncoding> encodings = {{},
                                          {TPageEncoding::Utf8, {}},
                                          {TPageEncoding::Utf8Bom, {}},
                                          {TPageEncoding::Utf16Le, {}, true},
                                          {TPageEncoding::Utf16Be, {}, true}};
  for (const TCharset* charset : KnownCharsets()) {
    if (charset->IconvName == nullptr || (charset->Name == Gb18030CharsetName && CodePageIsGb())) continue;
    encodings.push_back(TPageEncoding::OfCharset(charset->Name));
  }
  return encodings;
}

bool IsSameEncoding(const TPageEncoding& a, const TPageEncoding& b) {
  return a.Kind == b.Kind && a.CharsetName == b.CharsetName && a.Marked == b.Marked;
}

bool IsWideEncoding(const TPageEncoding& encoding) {
  return encoding.Kind == TPageEncoding::Utf16Le || encoding.Kind == TPageEncoding::Utf16Be;
}

TPageText FileToPageText(TFileText file, const TPageEncoding& encoding) {
  if (!IsWideEncoding(encoding)) return TPageText(std::move(file.Bytes));
  std::string_view bytes = file.View();
  if (encoding.Marked && bytes.size() >= 2) bytes.remove_prefix(2);
  return TPageText(Utf16ToUtf8(bytes, OrderOf(encoding)));
}

TFileText PageTextToFile(TPageText page, const TPageEncoding& encoding) {
  if (!IsWideEncoding(encoding)) return TFileText(std::move(page.Bytes));
  const std::string_view mark =
      !encoding.Marked ? std::string_view() : encoding.Kind == TPageEncoding::Utf16Le ? Utf16LeMark : Utf16BeMark;
  return TFileText(Utf8ToUtf16(page.View(), OrderOf(encoding), EncodingDisplayName(encoding), mark));
}

std::string PageToUtf8(const TPageText& page, const TPageEncoding& encoding) {
  switch (encoding.Kind) {
    case TPageEncoding::Utf16Le:
    case TPageEncoding::Utf16Be:
      return page.Bytes;
    case TPageEncoding::CodePage:
      return CodePagePageToUtf8(page.View());
    case TPageEncoding::Utf8Bom:
      if (StartsWithMark(page.View())) return Utf8Codec().ToUtf8(page.View().substr(ByteOrderMark.size()));
      return Utf8Codec().ToUtf8(page.View());
    default:
      return CodecOf(encoding).ToUtf8(page.View(), encoding.ChosenCodes);
  }
}

TPageText Utf8ToPage(std::string_view utf8, const TPageEncoding& encoding) {
  try {
    switch (encoding.Kind) {
      case TPageEncoding::Utf16Le:
      case TPageEncoding::Utf16Be:
        return TPageText(utf8);
      case TPageEncoding::CodePage:
        return TPageText(Utf8ToCodePagePage(utf8));
      case TPageEncoding::Utf8Bom:
        return TPageText(std::string(ByteOrderMark) + Utf8Codec().FromUtf8(utf8));
      default:
        return TPageText(CodecOf(encoding).FromUtf8(utf8, encoding.ChosenCodes));
    }
  } catch (const TUnrepresentableCharError& error) {
    throw TUnrepresentableCharError(error.Offset, error.CodePoint, EncodingDisplayName(encoding));
  }
}

TCodePageText PageToCodePage(const TPageText& piece, const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::CodePage) return TCodePageText(piece.Bytes);
  if (IsWideEncoding(encoding)) return Utf16PieceToCodePage(piece.View(), EncodingDisplayName(encoding));
  const TCodePageCodec& codec = CodecOf(encoding);
  const std::vector<std::string>& chosen = encoding.ChosenCodes;
  const std::string utf8 = codec.ToUtf8(piece.View(), chosen);
  std::string inCodePage;
  try {
    inCodePage = Utf8ToDocument(utf8);
  } catch (const TUnrepresentableCharError& error) {
    throw TNotInCodePageError(codec.FromUtf8(utf8.substr(0, error.Offset), chosen).size(),
                              EncodingDisplayName(encoding));
  }
  // Bytes carried as escapes may join their neighbours into a character of the code page, and
  // would not come back as they went (or not at all): such a piece is refused too.
  std::optional<std::string> back;
  try {
    back = codec.FromUtf8(DocumentToUtf8(inCodePage), chosen);
  } catch (const TUnrepresentableCharError&) {
  }
  if (back != piece.Bytes) {
    std::size_t at = 0;
    while (back && at < back->size() && at < piece.size() && (*back)[at] == piece.Bytes[at]) ++at;
    if (!back) at = codec.FromUtf8(utf8.substr(0, std::min(utf8.find("\xF4\x8F"), utf8.size())), chosen).size();
    throw TNotInCodePageError(at, EncodingDisplayName(encoding));
  }
  return TCodePageText(std::move(inCodePage));
}

TPageText CodePageToPage(const TCodePageText& piece, const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::CodePage) return TPageText(piece.Bytes);
  if (IsWideEncoding(encoding)) {
    // Bytes of the plug-in's that are no character of the code page have no place in UTF-16.
    std::string utf8 = DocumentToUtf8(piece.View());
    if (const std::size_t escape = FindEscape(utf8); escape != std::string_view::npos) {
      char32_t byte = 0;
      DecodeUtf8(utf8, escape, byte);
      throw TUnrepresentableCharError(escape, byte, EncodingDisplayName(encoding));
    }
    return TPageText(std::move(utf8));
  }
  try {
    return TPageText(CodecOf(encoding).FromUtf8(DocumentToUtf8(piece.View()), encoding.ChosenCodes));
  } catch (const TUnrepresentableCharError& error) {
    throw TUnrepresentableCharError(error.Offset, error.CodePoint, EncodingDisplayName(encoding));
  }
}

std::optional<TPageEncoding> ContradictedDeclaration(std::string_view text, const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::Utf8Bom || IsWideEncoding(encoding)) return std::nullopt;
  const TCharset* declared = DeclaredCharset(text);
  if (declared == nullptr) return std::nullopt;
  // The template's gb2312 stays with the code page, whatever the code page is.
  if (declared->Name == Gb18030CharsetName && encoding.Kind == TPageEncoding::CodePage) return std::nullopt;
  const std::optional<TPageEncoding> named = EncodingOfCharset(*declared);
  if (!named || IsSameEncoding(*named, encoding)) return std::nullopt;
  return named;
}
