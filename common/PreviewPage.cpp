// The preview copy's base element and the preview's own places.
#include "common/PreviewPage.h"

#include <cstddef>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

// The offset of the first start tag named name (lower case), from from on; npos when none.
std::size_t FindTag(std::string_view page, std::string_view name, std::size_t from = 0) {
  for (std::size_t at = page.find('<', from); at != std::string_view::npos; at = page.find('<', at + 1)) {
    if (!StartsWithNoCase(page, at + 1, name)) continue;
    const std::size_t after = at + 1 + name.size();
    if (after == page.size()) return std::string_view::npos;
    const char c = page[after];
    if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') return at;
  }
  return std::string_view::npos;
}

// The offset just after the '>' that ends the tag at at; npos when it does not end.
std::size_t TagEnd(std::string_view page, std::size_t at) {
  if (at == std::string_view::npos) return at;
  const std::size_t close = page.find('>', at);
  return close == std::string_view::npos ? close : close + 1;
}

}  // namespace

std::string WithPreviewBase(std::string_view page, const std::string& folderUrl) {
  if (FindTag(page, "base") != std::string_view::npos) return std::string(page);
  std::size_t insertAt = std::string_view::npos;
  const std::size_t head = TagEnd(page, FindTag(page, "head"));
  if (head != std::string_view::npos) {
    insertAt = head;
    // A charset declaration among the head's first elements stays where a browser looks for it.
    const std::size_t headEnd = page.find("</", head);
    for (std::size_t meta = FindTag(page, "meta", head); meta != std::string_view::npos && meta < headEnd;
         meta = FindTag(page, "meta", meta + 1)) {
      const std::size_t end = TagEnd(page, meta);
      if (end == std::string_view::npos) break;
      std::string tag(page.substr(meta, end - meta));
      for (char& c : tag) c = Lower(c);
      if (tag.find("charset") != std::string::npos) {
        insertAt = end;
        break;
      }
    }
  } else if (const std::size_t html = TagEnd(page, FindTag(page, "html")); html != std::string_view::npos) {
    insertAt = html;
  } else if (const std::size_t doctype = page.find("<!"); doctype != std::string_view::npos &&
                                                          StartsWithNoCase(page, doctype + 2, "doctype")) {
    insertAt = TagEnd(page, doctype);
  }
  if (insertAt == std::string_view::npos) insertAt = page.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::string out;
  out.reserve(page.size() + folderUrl.size() + 16);
  out.append(page.substr(0, insertAt));
  out.append("<base href=\"").append(folderUrl).append("\">");
  out.append(page.substr(insertAt));
  return out;
}

bool PreviewShowsUrl(std::string_view url, std::string_view previewUrl) {
  if (url.substr(0, 6) == "about:") return true;
  const std::size_t hash = url.find('#');
  return url.substr(0, hash) == previewUrl;
}
