// The preview copy's base element and the preview's own places.
#include "common/PreviewPage.h"

#include <cstddef>
#include <optional>

#include "platform/SystemPaths.h"

namespace {

constexpr std::size_t None = std::string_view::npos;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = text.find('<', from); at != None; at = text.find('<', at + 1))
    if (StartsWithNoCase(text, at, word)) return at;
  return None;
}

// One piece of markup: a tag ("<name ...>", "</name>"), a comment ("!--") or a declaration such
// as the doctype ("!"). End is just after its '>', None when the page ends first.
struct TTag {
  std::size_t Start = 0, End = None;
  std::string Name;  // lower case
  bool Closing = false;
};

// The offset just after the '>' that ends the tag at at, passing over quoted attribute values.
std::size_t TagEnd(std::string_view page, std::size_t at) {
  for (std::size_t i = at + 1; i < page.size(); ++i) {
    const char c = page[i];
    if (c == '>') return i + 1;
    if ((c == '"' || c == '\'') && page[i - 1] == '=') {
      const std::size_t close = page.find(c, i + 1);
      if (close == None) return None;
      i = close;
    }
  }
  return None;
}

// The first piece of markup from from on; none when there is no more.
std::optional<TTag> NextTag(std::string_view page, std::size_t from) {
  for (std::size_t at = page.find('<', from); at != None; at = page.find('<', at + 1)) {
    TTag tag;
    tag.Start = at;
    if (page.substr(at, 4) == "<!--") {
      const std::size_t close = page.find("-->", at + 4);
      tag.Name = "!--";
      tag.End = close == None ? None : close + 3;
      return tag;
    }
    if (at + 1 < page.size() && (page[at + 1] == '!' || page[at + 1] == '?')) {
      tag.Name = "!";
      tag.End = page.find('>', at);
      if (tag.End != None) ++tag.End;
      return tag;
    }
    tag.Closing = at + 1 < page.size() && page[at + 1] == '/';
    std::size_t i = at + 1 + (tag.Closing ? 1 : 0);
    if (i >= page.size() || !IsLetter(page[i])) continue;  // a '<' in the text
    for (; i < page.size() && !IsSpace(page[i]) && page[i] != '/' && page[i] != '>'; ++i) tag.Name += Lower(page[i]);
    tag.End = TagEnd(page, at);
    return tag;
  }
  return std::nullopt;
}

// Where the markup after tag goes on: past the text of an element whose text is no markup (a
// script's "<head>" is no head), and past a comment; None when the page ends first.
std::size_t After(std::string_view page, const TTag& tag) {
  if (tag.End == None || tag.Closing) return tag.End;
  for (const char* raw : {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript"}) {
    if (tag.Name != raw) continue;
    const std::size_t close = FindNoCase(page, "</" + tag.Name, tag.End);
    return close == None ? None : TagEnd(page, close);
  }
  return tag.End;
}

bool OnlySpaces(std::string_view text) {
  for (const char c : text)
    if (!IsSpace(c)) return false;
  return true;
}

// Where the base element goes: after the doctype, the html and head start tags and comments
// that open the page (a "<head>" anywhere else is no head), then past the title and meta
// elements up to a charset declaration among them, which stays within the bytes a browser
// reads first. Nothing that loads a place (a stylesheet, a script) comes before the base.
std::size_t BasePlace(std::string_view page) {
  std::size_t place = page.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::optional<TTag> tag = NextTag(page, place);
  for (; tag && tag->End != None && OnlySpaces(page.substr(place, tag->Start - place)); tag = NextTag(page, place)) {
    const bool opening = tag->Name == "!" || tag->Name == "!--" || (!tag->Closing && tag->Name == "html");
    if (!opening && (tag->Closing || tag->Name != "head")) break;
    place = tag->End;
    if (tag->Name == "head") break;
  }
  for (std::size_t at = place; (tag = NextTag(page, at)) && tag->End != None;) {
    if (!OnlySpaces(page.substr(at, tag->Start - at)) || tag->Closing) break;
    if (tag->Name == "meta") {
      std::string text(page.substr(tag->Start, tag->End - tag->Start));
      for (char& c : text) c = Lower(c);
      if (text.find("charset") != std::string::npos) return tag->End;
    } else if (tag->Name != "title" && tag->Name != "!--") {
      break;
    }
    at = After(page, *tag);
    if (at == None) break;
  }
  return place;
}

// Where the value of a tag's href attribute lies in the page, without its quotes.
struct THref {
  std::size_t Start = 0, End = 0;
};

std::optional<THref> HrefOf(std::string_view page, const TTag& tag) {
  std::size_t i = tag.Start + 1 + tag.Name.size();
  const std::size_t end = tag.End - 1;
  while (i < end) {
    while (i < end && (IsSpace(page[i]) || page[i] == '/')) ++i;
    const std::size_t nameStart = i;
    while (i < end && !IsSpace(page[i]) && page[i] != '=' && page[i] != '/') ++i;
    const std::size_t nameEnd = i;
    const bool isHref = nameEnd - nameStart == 4 && StartsWithNoCase(page, nameStart, "href");
    while (i < end && IsSpace(page[i])) ++i;
    if (i >= end || page[i] != '=') {
      if (isHref) return THref{nameEnd, nameEnd};  // an href without a value
      if (i == nameStart) ++i;
      continue;
    }
    ++i;
    while (i < end && IsSpace(page[i])) ++i;
    THref value;
    if (i < end && (page[i] == '"' || page[i] == '\'')) {
      const std::size_t close = page.find(page[i], i + 1);
      value = {i + 1, close == None || close > end ? end : close};
      i = value.End + 1;
    } else {
      value.Start = i;
      while (i < end && !IsSpace(page[i])) ++i;
      value.End = i;
    }
    if (isHref) return value;
  }
  return std::nullopt;
}

// The first base element with an href, the one a browser takes the document's base from.
std::optional<TTag> PageBase(std::string_view page, THref& href) {
  for (std::optional<TTag> tag = NextTag(page, 0); tag && tag->End != None; tag = NextTag(page, After(page, *tag))) {
    if (tag->Closing || tag->Name != "base") continue;
    if (const std::optional<THref> value = HrefOf(page, *tag)) {
      href = *value;
      return tag;
    }
  }
  return std::nullopt;
}

bool HasScheme(std::string_view url) {
  if (url.empty() || !IsLetter(url[0])) return false;
  for (const char c : url.substr(1)) {
    if (c == ':') return true;
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// The path with its "." and ".." segments taken out.
std::string WithoutDotSegments(std::string_view path) {
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t next = path.find('/', i + 1);
    if (next == None) next = path.size();
    const std::string_view segment = path.substr(i, next - i);  // with its leading '/'
    if (segment == "/." || segment == "/.." || segment == "/%2e" || segment == "/%2E") {
      if (segment.size() == 3) {
        const std::size_t cut = out.rfind('/');
        out.erase(cut == std::string::npos ? 0 : cut);
      }
      if (next == path.size()) out += '/';
    } else {
      out.append(segment);
    }
    i = next;
  }
  return out;
}

// reference resolved against the absolute URL base, as a browser resolves a link.
std::string Resolve(const std::string& base, std::string_view reference) {
  while (!reference.empty() && IsSpace(reference.front())) reference.remove_prefix(1);
  while (!reference.empty() && IsSpace(reference.back())) reference.remove_suffix(1);
  if (HasScheme(reference)) return std::string(reference);
  const std::size_t colon = base.find(':');
  const std::size_t pathStart = base.compare(colon, 3, "://") == 0 ? base.find('/', colon + 3) : colon + 1;
  const std::string prefix = base.substr(0, pathStart == None ? base.size() : pathStart);
  std::string path = pathStart == None ? "/" : base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
  const std::string withoutFragment = base.substr(0, base.find('#'));
  if (reference.empty()) return withoutFragment;
  if (reference.substr(0, 2) == "//") return base.substr(0, colon + 1) + std::string(reference);
  if (reference[0] == '#') return withoutFragment + std::string(reference);
  if (reference[0] == '?') return base.substr(0, base.find_first_of("?#")) + std::string(reference);
  const std::size_t tail = reference.find_first_of("?#");
  std::string target;
  if (reference[0] == '/') {
    // A drive letter stays, as it does for a file: URL on Windows.
    if (path.size() >= 3 && IsLetter(path[1]) && path[2] == ':') target = path.substr(0, 3);
    target += std::string(reference.substr(0, tail));
  } else {
    target = path.substr(0, path.rfind('/') + 1) + std::string(reference.substr(0, tail));
  }
  return prefix + WithoutDotSegments(target) + std::string(reference.substr(std::min(tail, reference.size())));
}

std::string WithoutFragment(std::string_view url) { return std::string(url.substr(0, url.find('#'))); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = Lower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The document url names, its escapes read: the web view writes a link's address its own way
// ("page%20(2).htm" where the page's address holds "%28" and "%29"; "%e9" for "%E9").
std::string DocumentOf(std::string_view url) {
  const std::string document = WithoutFragment(url);
  std::string out;
  for (std::size_t i = 0; i < document.size(); ++i) {
    const int high = i + 2 < document.size() && document[i] == '%' ? HexValue(document[i + 1]) : -1;
    const int low = high < 0 ? -1 : HexValue(document[i + 2]);
    if (low < 0) {
      out += document[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string WithPreviewBase(std::string_view page, const std::string& pageUrl) {
  THref href;
  if (const std::optional<TTag> base = PageBase(page, href)) {
    // The page's own base decides; a relative one is made absolute, since the copy lies in
    // another folder.
    const std::string_view value = page.substr(href.Start, href.End - href.Start);
    if (HasScheme(value)) return std::string(page);
    std::string resolved;
    for (const char c : Resolve(pageUrl, value)) resolved += c == '"' ? std::string("%22") : std::string(1, c);
    const char before = page[href.Start - 1];
    const bool quoted = before == '"' || before == '\'';
    std::string out(page.substr(0, quoted ? href.Start - 1 : href.Start));
    if (before != '=' && !quoted) out += '=';
    out.append("\"").append(resolved).append("\"");
    out.append(page.substr(quoted && href.End < base->End && page[href.End] == before ? href.End + 1 : href.End));
    return out;
  }
  const std::size_t insertAt = BasePlace(page);
  std::string out;
  out.reserve(page.size() + pageUrl.size() + 16);
  out.append(page.substr(0, insertAt));
  out.append("<base href=\"").append(pageUrl).append("\">");
  out.append(page.substr(insertAt));
  return out;
}

namespace {

// Whether two addresses name the same document: a file's as the system names its files (on
// Windows "Page.HTM" is "page.htm"), its escapes read.
bool SameDocument(std::string_view url, std::string_view otherUrl) {
  return SameFileName(DocumentOf(url), DocumentOf(otherUrl));
}

}  // namespace

bool PreviewShowsUrl(std::string_view url, std::string_view previewUrl) {
  if (url.substr(0, 6) == "about:") return true;
  return SameDocument(url, previewUrl);
}

std::string InPagePlace(std::string_view url, std::string_view pageUrl, std::string_view previewUrl) {
  if (pageUrl.empty() || !SameDocument(url, pageUrl)) return {};
  const std::size_t hash = url.find('#');
  return WithoutFragment(previewUrl) + std::string(hash == None ? std::string_view() : url.substr(hash));
}

bool LinkForDesktop(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == None) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = Lower(c);
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
  if (scheme != "file") return false;
  // The file's name as the desktop reads it: without a query or a fragment, its escapes decoded
  // (a decoded '?' or '#' is part of a name).
  std::string path = DocumentOf(url.substr(0, url.find_first_of("?#")));
  for (char& c : path) c = Lower(c);
  const auto endsWith = [&](std::string_view end) {
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  return endsWith(".htm") || endsWith(".html") || endsWith(".xhtml");
}
