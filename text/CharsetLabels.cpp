// The labels of the common charsets, as browsers read them from a page's declaration.
#include "text/CharsetLabels.h"

#include <algorithm>
#include <string>

namespace {

// Finds charsets in one constant table, either by a label as a page writes it or by the exact name
// of an entry. CharsetOfLabel trims and lower-cases its input and then walks the label lists,
// while CharsetNamed compares names as they stand and KnownCharsets lists every entry. All of them
// hand out pointers into the table, so callers free nothing and one charset always has the same
// address. The lookup relies on labels stored in lower case with a single space between them.
struct TLabels {
  TCharset Charset;
  std::string_view Labels;  // separated by one space each
};

// The names and labels follow the encodings browsers know. Shift_JIS and EUC-KR are the
// Windows supersets (CP932, CP949) there, as in browsers; ISO-8859-1 and US-ASCII read as
// windows-1252.
const TLabels Table[] = {
    {{"UTF-8", nullptr, 65001}, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {{"GB18030", "GB18030", 54936},
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk gb18030"},
    {{"Big5", "BIG5-HKSCS", 950}, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {{"Shift_JIS", "CP932", 932}, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {{"EUC-JP", "EUC-JP+EUC-JP-MS", 20932}, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {{"EUC-KR", "CP949", 949},
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
     "windows-949"},
    {{"windows-1252", "CP1252", 1252},
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {{"windows-1250", "CP1250", 1250}, "cp1250 windows-1250 x-cp1250"},
    {{"windows-1251", "CP1251", 1251}, "cp1251 windows-1251 x-cp1251"},
    {{"windows-1253", "CP1253", 1253}, "cp1253 windows-1253 x-cp1253"},
    {{"windows-1254", "CP1254", 1254},
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {{"windows-1255", "CP1255", 1255}, "cp1255 windows-1255 x-cp1255"},
    {{"windows-1256", "CP1256", 1256}, "cp1256 windows-1256 x-cp1256"},
    {{"windows-1257", "CP1257", 1257}, "cp1257 windows-1257 x-cp1257"},
    {{"windows-1258", "CP1258", 1258}, "cp1258 windows-1258 x-cp1258"},
    {{"windows-874", "CP874", 874}, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {{"ISO-8859-2", "ISO-8859-2", 28592},
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {{"ISO-8859-5", "ISO-8859-5", 28595},
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {{"ISO-8859-7", "ISO-8859-7", 28597},
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {{"ISO-8859-15", "ISO-8859-15", 28605}, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {{"KOI8-R", "KOI8-R", 20866}, "cskoi8r koi koi8 koi8-r koi8_r"},
    {{"KOI8-U", "KOI8-U", 21866}, "koi8-ru koi8-u"},
    {{"IBM866", "IBM866", 866}, "866 cp866 csibm866 ibm866"},
    {{"macintosh", "MACINTOSH", 10000}, "csmacintosh mac macintosh x-mac-roman"},
    // Named only so that a declaration of them is recognised; the page's encoding then follows
    // the rules for them, not a converter.
    {{"UTF-16LE", nullptr, 0}, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {{"UTF-16BE", nullptr, 0}, "unicodefffe utf-16be"},
    {{"x-user-defined", nullptr, 0}, "x-user-defined"},
};

// Vertical tab is left out, though std::isspace would accept it.
bool IsAsciiWhitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

// For example, " Latin1" with a line break after it is trimmed and folded to "latin1", which finds
// windows-1252.
const TCharset* CharsetOfLabel(std::string_view label) {
  while (!label.empty() && IsAsciiWhitespace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsAsciiWhitespace(label.back())) label.remove_suffix(1);
  // By now label is the trimmed view; the caller's text stays untouched.
  std::string lower(label);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const TLabels& entry : Table) {
    std::string_view rest = entry.Labels;
    while (!rest.empty()) {
      // The last label has no space after it, so find gives npos and the minimum turns that into
      // the remaining length.
      const std::size_t space = std::min(rest.find(' '), rest.size());
      // Whole labels are compared, so "koi8" does not match inside "koi8-r". An empty label
      // matches nothing, since no list holds an empty item.
      if (rest.substr(0, space) == lower) return &entry.Charset;
      // In "koi8-ru koi8-u" the first pass removes 8 characters, the label and its space. The
      // second would remove 7 of the 6 left, so the minimum limits it to 6 and the loop ends.
      rest.remove_prefix(std::min(space + 1, rest.size()));
    }
  }
  return nullptr;
}

// Case counts here: "Shift_JIS" is found, "shift_jis" is not, nor is a mere label such as "gbk".
const TCharset* CharsetNamed(std::string_view name) {
  for (const TLabels& entry : Table)
    if (name == entry.Charset.Name) return &entry.Charset;
  return nullptr;
}

// The list includes entries whose IconvName is null, such as UTF-8 and x-user-defined, so check
// that field before opening a converter.
std::vector<const TCharset*> KnownCharsets() {
  std::vector<const TCharset*> charsets;
  // The loop must bind by reference: the address of a copied entry would dangle after each pass.
  for (const TLabels& entry : Table) charsets.push_back(&entry.Charset);
  return charsets;
}
