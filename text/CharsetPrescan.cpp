// A browser-style pre-scan of a page's first bytes for its charset declaration.
#include "text/CharsetPrescan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Finds which charset a page names for itself by walking its leading bytes as markup, without
// building a tree. DeclaredCharset runs PrescanCharset first, then HeadCharset from byte 0 again
// if that found nothing and the page is longer than the first window. Both loops move one
// TScanner's position P through a reference and hand the scanner over in the middle of a tag. The
// attribute readers leave P on the tag's '>' or at the end, which both loops depend on. Names and
// values come out lower-cased, so later comparisons are plain ones.
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only s is lower-cased, so prefix must already be lower case. at must not exceed s.size(), or the
// unsigned subtraction wraps round.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (Lower(s[at + k]) != prefix[k]) return false;
  return true;
}

struct TAttribute {
  std::string Name, Value;
};

class TScanner {
 public:
  explicit TScanner(std::string_view bytes) : S(bytes) {}

  bool AtEnd() const { return P >= S.size(); }
  char At() const { return S[P]; }

  // One attribute of a tag at P, name and value lower-cased; nothing at the tag's '>' or the end.
  std::optional<TAttribute> NextAttribute() {
    while (!AtEnd() && (IsSpace(At()) || At() == '/')) ++P;
    if (AtEnd() || At() == '>') return std::nullopt;
    TAttribute a;
    for (;; ++P) {
      if (AtEnd()) return std::nullopt;
      const char c = At();
      // A '=' with no name before it is taken as the first character of the name.
      if (c == '=' && !a.Name.empty()) {
        ++P;
        return Value(a);
      }
      // White space may stand between the name and its '=', so the decision whether a value
      // follows waits until it is skipped.
      if (IsSpace(c)) break;
      // The delimiter stays unread: the next call skips a '/' or stops at the '>'.
      if (c == '/' || c == '>') return a;
      a.Name += Lower(c);
    }
    while (!AtEnd() && IsSpace(At())) ++P;
    if (AtEnd() || At() != '=') return a;
    ++P;
    return Value(a);
  }

  std::size_t P = 0;
  std::string_view S;

 private:
  std::optional<TAttribute> Value(TAttribute& a) {
    while (!AtEnd() && IsSpace(At())) ++P;
    if (AtEnd()) return std::nullopt;
    if (At() == '"' || At() == '\'') {
      const char quote = At();
      for (++P; !AtEnd(); ++P) {
        if (At() == quote) {
          ++P;
          return a;
        }
        a.Value += Lower(At());
      }
      return std::nullopt;
    }
    // "charset=>" gives an empty value, and the '>' is left to end the tag.
    if (At() == '>') return a;
    for (; !AtEnd() && !IsSpace(At()) && At() != '>'; ++P) a.Value += Lower(At());
    // A value that runs into the end of the window may be cut short, such as "gb" of "gb2312", so
    // the whole attribute is dropped.
    if (AtEnd()) return std::nullopt;
    return a;
  }
};

// The charset named in a Content-Type value such as "text/html; charset=gb2312".
std::optional<std::string> CharsetOfContent(std::string_view content) {
  std::size_t p = 0;
  for (;;) {
    // The search is case-sensitive and relies on the scanner having lower-cased the value. In
    // "text/html; charset=gb2312" it finds 11, the '=' is at 18, and the label is the 6 bytes from
    // 19.
    const std::size_t at = content.find("charset", p);
    if (at == std::string_view::npos) return std::nullopt;
    p = at + 7;
    while (p < content.size() && IsSpace(content[p])) ++p;
    // The word without a '=' is no declaration; the search goes on behind it.
    if (p >= content.size() || content[p] != '=') continue;
    ++p;
    while (p < content.size() && IsSpace(content[p])) ++p;
    if (p >= content.size()) return std::nullopt;
    if (content[p] == '"' || content[p] == '\'') {
      const std::size_t close = content.find(content[p], p + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(content.substr(p + 1, close - p - 1));
    }
    std::size_t end = p;
    while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') ++end;
    return std::string(content.substr(p, end - p));
  }
}

// The attributes of a <meta> tag decide its charset, if any.
const TCharset* CharsetOfMeta(TScanner& scan) {
  // Only the first of attributes of one name counts. Only three names decide anything, so only
  // they are remembered: a tag with thousands of other attributes costs one look at each.
  bool seenHttpEquiv = false, seenContent = false, seenCharset = false;
  const auto firstOf = [](bool& seen) { return !std::exchange(seen, true); };
  bool gotPragma = false;
  // Empty until an attribute offers a label; then true if it came from content, which counts only
  // beside http-equiv="content-type", and false if it came from charset.
  std::optional<bool> needPragma;
  const TCharset* charset = nullptr;
  while (const std::optional<TAttribute> a = scan.NextAttribute()) {
    if (a->Name == "http-equiv") {
      if (!firstOf(seenHttpEquiv)) continue;
      gotPragma = gotPragma || a->Value == "content-type";
    } else if (a->Name == "content") {
      if (!firstOf(seenContent) || charset != nullptr) continue;
      if (const std::optional<std::string> label = CharsetOfContent(a->Value)) {
        charset = CharsetOfLabel(*label);
        needPragma = true;
      }
    } else if (a->Name == "charset") {
      if (!firstOf(seenCharset)) continue;
      // This replaces what content gave, even with nullptr for an unknown label, so a charset
      // attribute that comes later wins either way.
      charset = CharsetOfLabel(a->Value);
      needPragma = false;
    }
  }
  if (!needPragma || (*needPragma && !gotPragma) || charset == nullptr) return nullptr;
  // The tag was just read one byte per character, which UTF-16 text would not have allowed.
  if (charset->Name == Utf16LeCharsetName || charset->Name == Utf16BeCharsetName)
    return CharsetNamed(Utf8CharsetName);
  if (charset->Name == UserDefinedCharsetName) return CharsetNamed("windows-1252");
  return charset;
}

void SkipTagAttributes(TScanner& scan) {
  while (!scan.AtEnd() && !IsSpace(scan.At()) && scan.At() != '>') ++scan.P;
  // Reading the attributes, rather than searching for '>', keeps a '>' inside a quoted value from
  // ending the tag early.
  while (scan.NextAttribute()) {
  }
}

}  // namespace

// Contents of elements such as <script> are not skipped here, unlike in HeadCharset, so a <meta>
// written inside one counts.
const TCharset* PrescanCharset(std::string_view page) {
  TScanner scan(page.substr(0, PrescanLength));
  const std::string_view s = scan.S;
  while (!scan.AtEnd()) {
    std::size_t& p = scan.P;
    if (s.compare(p, 4, "<!--") == 0) {
      // Starting at p + 2 lets the opening dashes serve as the closing ones, so "<!-->" is a
      // complete comment of 5 bytes.
      const std::size_t close = s.find("-->", p + 2);
      if (close == std::string_view::npos) return nullptr;
      p = close + 3;
    } else if (StartsWithNoCase(s, p, "<meta") && p + 5 < s.size() &&
               (IsSpace(s[p + 5]) || s[p + 5] == '/')) {
      // Steps over "<meta" and the separator after it, to where the first attribute may start.
      p += 6;
      if (const TCharset* charset = CharsetOfMeta(scan)) return charset;
    } else if (s[p] == '<' && p + 1 < s.size() &&
               (IsLetter(s[p + 1]) || (s[p + 1] == '/' && p + 2 < s.size() && IsLetter(s[p + 2])))) {
      SkipTagAttributes(scan);
    } else if (s[p] == '<' && p + 1 < s.size() && (s[p + 1] == '!' || s[p + 1] == '/' || s[p + 1] == '?')) {
      const std::size_t close = s.find('>', p + 2);
      if (close == std::string_view::npos) return nullptr;
      p = close + 1;
    } else {
      ++p;
    }
  }
  return nullptr;
}

namespace {

// The elements a head holds; any other start tag begins the body.
bool IsHeadElement(std::string_view name) {
  static constexpr std::string_view names[] = {"html", "head", "meta", "link", "base", "basefont", "bgsound",
                                               "title", "style", "script", "noscript", "template"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The elements whose content is text to the parser, not tags: a <meta> in them declares nothing.
bool HoldsText(std::string_view name) {
  return name == "script" || name == "style" || name == "title" || name == "noscript" || name == "template";
}

// what must be lower case and begin with '<', since only those positions are tried.
std::size_t FindNoCase(std::string_view s, std::string_view what, std::size_t from) {
  for (std::size_t at = s.find('<', from); at != std::string_view::npos; at = s.find('<', at + 1))
    if (StartsWithNoCase(s, at, what)) return at;
  return std::string_view::npos;
}

std::string TagName(std::string_view s, std::size_t from) {
  std::string name;
  for (std::size_t p = from; p < s.size() && !IsSpace(s[p]) && s[p] != '/' && s[p] != '>'; ++p) name += Lower(s[p]);
  return name;
}

const TCharset* HeadCharset(std::string_view page) {
  TScanner scan(page.substr(0, HeadScanLength));
  const std::string_view s = scan.S;
  std::size_t& p = scan.P;
  while (!scan.AtEnd()) {
    if (IsSpace(s[p])) {
      ++p;
    } else if (s.compare(p, 4, "<!--") == 0) {
      const std::size_t close = s.find("-->", p + 2);
      if (close == std::string_view::npos) return nullptr;
      p = close + 3;
    } else if (s.compare(p, 2, "<!") == 0 || s.compare(p, 2, "<?") == 0) {
      const std::size_t close = s.find('>', p + 2);
      if (close == std::string_view::npos) return nullptr;
      p = close + 1;
    } else if (s.compare(p, 2, "</") == 0) {
      const std::string name = TagName(s, p + 2);
      // Other end tags are passed over, including the "</script" that the search below stops at.
      if (name == "head" || name == "body" || name == "html") return nullptr;
      const std::size_t close = s.find('>', p + 2);
      if (close == std::string_view::npos) return nullptr;
      p = close + 1;
    } else if (s[p] == '<' && p + 1 < s.size() && IsLetter(s[p + 1])) {
      const std::string name = TagName(s, p + 1);
      if (!IsHeadElement(name)) return nullptr;
      // TagName keeps one character per byte, so its length is also the distance to the end of the
      // name: "<script" moves p by 7.
      p += 1 + name.size();
      if (name == "meta") {
        if (const TCharset* charset = CharsetOfMeta(scan)) return charset;
      } else {
        while (scan.NextAttribute()) {
        }
      }
      if (scan.AtEnd()) return nullptr;
      // Left in place, it would be taken for text and end the scan.
      ++p;  // the tag's '>'
      if (HoldsText(name)) {
        // p lands on the end tag's '<', and the next round skips that tag.
        p = FindNoCase(s, "</" + name, p);
        if (p == std::string_view::npos) return nullptr;
      }
    } else {
      return nullptr;  // text: the body has begun
    }
  }
  return nullptr;
}

}  // namespace

const TCharset* DeclaredCharset(std::string_view page) {
  if (const TCharset* charset = PrescanCharset(page)) return charset;
  // A page of at most PrescanLength bytes has already been scanned whole.
  return page.size() > PrescanLength ? HeadCharset(page) : nullptr;
}
