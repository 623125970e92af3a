// A page's own encoding: how it is decided when the page is opened, and the lossless conversions
// between the page's bytes, the editor's UTF-8 and the document code page plug-ins speak.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePage.h"
#include "text/TextKinds.h"

struct TPageEncoding {
  enum TKind {
    CodePage,  // the document code page (GB18030 here): the template, every GB2312/GBK/GB18030 page
    Utf8,
    Utf8Bom,  // UTF-8 that starts with a byte-order mark, kept on save
    Charset,  // another charset the page declares, such as Big5 or windows-1252
    Utf16Le,  // UTF-16, little-endian, as Windows writes "Unicode" files
    Utf16Be,
  };
  TKind Kind = CodePage;
  std::string CharsetName;  // for Charset: TCharset::Name
  bool Marked = false;      // for UTF-16: the file starts with a byte-order mark, kept on save
  // For Charset: the codes the page uses for characters with several, where they are not the
  // ones the converter writes (a Shift_JIS page's 87 9A for U+2235). They are read and written
  // for their characters; the converter's own codes of those characters are then carried as
  // escapes, so the page still comes back byte for byte.
  std::vector<std::string> ChosenCodes = {};

  static TPageEncoding OfCharset(std::string name) { return {Charset, std::move(name)}; }
  auto operator<=>(const TPageEncoding&) const = default;
};

// Raised when a piece of a page cannot be handed over in the document code page unchanged.
class TNotInCodePageError : public TQuorvelError {
 public:
  TNotInCodePageError(std::size_t offset, const std::string& encoding);
  std::size_t Offset;  // byte offset in the page's text of the first byte that cannot be handed over
};

// The encoding of a piece of a page in encoding: the same, but a piece of a UTF-8 BOM page is
// plain UTF-8 (it neither starts with the mark nor gains one).
TPageEncoding PieceEncoding(const TPageEncoding& encoding);

// The short name shown to the user: "GB18030", "UTF-8", "UTF-8 BOM", "Big5", ...
std::string EncodingDisplayName(const TPageEncoding& encoding);

// A page whose file is in an encoding the editor does not open (UTF-32).
class TUnsupportedEncodingError : public TQuorvelError {
 public:
  explicit TUnsupportedEncodingError(const std::string& encoding);
};

// The encoding of a file's bytes: a UTF-8 byte-order mark; a UTF-16 one (a UTF-32 mark raises
// TUnsupportedEncodingError); UTF-16 without a mark when the file starts with ASCII code units
// such as "<" 00, or when its line feeds are whole UTF-16 code units and no code unit is zero
// (whole UTF-32 line feeds raise TUnsupportedEncodingError); else the charset its first bytes declare (GB2312, GBK and GB18030 are the
// document code page; an unknown charset or one the platform cannot convert counts as no
// declaration); else UTF-8 when the bytes are UTF-8 holding at least one multi-byte character,
// and at least 16 for every byte that is not UTF-8 (carried as an escape); else the detector's
// guess when it is sure; else the document code page.
TPageEncoding DetectPageEncoding(std::string_view file);

// encoding with the codes of its characters that file uses (see ChosenCodes); file is the page's
// bytes in encoding. Open and a reopen in another encoding give the page these.
TPageEncoding WithCodesOf(TPageEncoding encoding, std::string_view file);

// The encodings a user may reopen or save a page in: the document code page, UTF-8 with and
// without a mark, UTF-16 LE and BE with a mark, then every declared charset with a converter
// (whether this system has one is found when the encoding is first used).
std::vector<TPageEncoding> ChoosableEncodings();

// The encoding to read file in when the user chooses chosen for it: with the codes file uses
// (WithCodesOf), and with the byte-order mark the file has or lacks (UTF-8 with or without one,
// UTF-16 with one or not), so that reading the file again never takes or adds bytes.
TPageEncoding EncodingToReopen(TPageEncoding chosen, std::string_view file);

// True when a and b are one encoding, whichever codes of characters with several they use.
bool IsSameEncoding(const TPageEncoding& a, const TPageEncoding& b);

// True for the encodings whose page text is not the file's bytes (UTF-16).
bool IsWideEncoding(const TPageEncoding& encoding);

// A file's bytes to the page's text and back: the same bytes, but a UTF-16 file's text is its
// UTF-8 without the mark (code units that are no character carried as escapes), and goes back
// to UTF-16 with the mark the page had. PageTextToFile raises TUnrepresentableCharError (offset
// in page) for bytes of a UTF-16 page's text that are not well-formed UTF-8.
TPageText FileToPageText(TFileText file, const TPageEncoding& encoding);
TFileText PageTextToFile(TPageText page, const TPageEncoding& encoding);

// Whole pages. The byte-order mark of a UTF-8 BOM page is left out of the editor's text and put
// back in front on the way out. Bytes that are no character of the encoding are carried as
// escapes (see CodePage.h), so a page converted to UTF-8 and back gives the same bytes. A UTF-16
// page's text is UTF-8 already and goes through unchanged.
std::string PageToUtf8(const TPageText& page, const TPageEncoding& encoding);
// Raises TUnrepresentableCharError (offset in utf8, the encoding's display name) for a character
// the encoding cannot hold.
TPageText Utf8ToPage(std::string_view utf8, const TPageEncoding& encoding);

// Pieces of a page (no byte-order mark added or taken away) to and from the document code page,
// for plug-ins. PageToCodePage raises TNotInCodePageError for a piece that would not come back
// as the same bytes (a character the code page lacks, bytes that would join others);
// CodePageToPage raises TUnrepresentableCharError for a character the page's encoding lacks.
TCodePageText PageToCodePage(const TPageText& piece, const TPageEncoding& encoding);
TPageText CodePageToPage(const TCodePageText& piece, const TPageEncoding& encoding);

// The encoding a page's text declares (found as at Open) when a file of the page in encoding
// would contradict its declaration; nothing when it would not: no declaration, one of a charset
// the platform cannot convert, one of encoding itself (GB2312, GBK and GB18030 for a page in the
// document code page), or a page whose byte-order mark decides its encoding (UTF-8 BOM, UTF-16).
// text is the editor's UTF-8 or the page's bytes: the declaration is ASCII in both.
std::optional<TPageEncoding> ContradictedDeclaration(std::string_view text, const TPageEncoding& encoding);
