// A page's own encoding: detection at Open and the conversions the editor and plug-ins need.
#include "text/PageEncoding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "text/CharsetPrescan.h"
#include "text/CodePageCodec.h"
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

bool StartsWithMark(std::string_view bytes) { return bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark; }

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
  }
  return {};
}

TPageEncoding DetectPageEncoding(const TPageText& page) {
  if (StartsWithMark(page.View())) return {TPageEncoding::Utf8Bom, {}};
  if (const TCharset* declared = PrescanCharset(page.View()))
    if (std::optional<TPageEncoding> encoding = EncodingOfCharset(*declared)) return *encoding;
  if (IsMultiByteUtf8(page.View())) return {TPageEncoding::Utf8, {}};
  return {};
}

std::string PageToUtf8(const TPageText& page, const TPageEncoding& encoding) {
  switch (encoding.Kind) {
    case TPageEncoding::CodePage:
      return DocumentToUtf8(page.View());
    case TPageEncoding::Utf8Bom:
      if (StartsWithMark(page.View())) return Utf8Codec().ToUtf8(page.View().substr(ByteOrderMark.size()));
      return Utf8Codec().ToUtf8(page.View());
    default:
      return CodecOf(encoding).ToUtf8(page.View());
  }
}

TPageText Utf8ToPage(std::string_view utf8, const TPageEncoding& encoding) {
  try {
    switch (encoding.Kind) {
      case TPageEncoding::CodePage:
        return TPageText(Utf8ToDocument(utf8));
      case TPageEncoding::Utf8Bom:
        return TPageText(std::string(ByteOrderMark) + Utf8Codec().FromUtf8(utf8));
      default:
        return TPageText(CodecOf(encoding).FromUtf8(utf8));
    }
  } catch (const TUnrepresentableCharError& error) {
    throw TUnrepresentableCharError(error.Offset, error.CodePoint, EncodingDisplayName(encoding));
  }
}

TCodePageText PageToCodePage(const TPageText& piece, const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::CodePage) return TCodePageText(piece.Bytes);
  const TCodePageCodec& codec = CodecOf(encoding);
  const std::string utf8 = codec.ToUtf8(piece.View());
  std::string inCodePage;
  try {
    inCodePage = Utf8ToDocument(utf8);
  } catch (const TUnrepresentableCharError& error) {
    throw TNotInCodePageError(codec.FromUtf8(utf8.substr(0, error.Offset)).size(),
                              EncodingDisplayName(encoding));
  }
  // Bytes carried as escapes may join their neighbours into a character of the code page, and
  // would not come back as they went (or not at all): such a piece is refused too.
  std::optional<std::string> back;
  try {
    back = codec.FromUtf8(DocumentToUtf8(inCodePage));
  } catch (const TUnrepresentableCharError&) {
  }
  if (back != piece.Bytes) {
    std::size_t at = 0;
    while (back && at < back->size() && at < piece.size() && (*back)[at] == piece.Bytes[at]) ++at;
    if (!back) at = codec.FromUtf8(utf8.substr(0, std::min(utf8.find("\xF4\x8F"), utf8.size()))).size();
    throw TNotInCodePageError(at, EncodingDisplayName(encoding));
  }
  return TCodePageText(std::move(inCodePage));
}

TPageText CodePageToPage(const TCodePageText& piece, const TPageEncoding& encoding) {
  if (encoding.Kind == TPageEncoding::CodePage) return TPageText(piece.Bytes);
  try {
    return TPageText(CodecOf(encoding).FromUtf8(DocumentToUtf8(piece.View())));
  } catch (const TUnrepresentableCharError& error) {
    throw TUnrepresentableCharError(error.Offset, error.CodePoint, EncodingDisplayName(encoding));
  }
}
