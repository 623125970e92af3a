// Whole-text rules of a list of lines.
#include "text/TextLines.h"

namespace {

// Calls onLine(line) for each line; returns whether the text ended in a line break.
template <typename OnLine>
bool ForEachLine(std::string_view text, OnLine onLine) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    const std::size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      // Reached only with at least one byte left, so an unended last line is never empty.
      onLine(text.substr(start));
      return false;
    }
    onLine(text.substr(start, brk - start));
    // A CR LF pair is stepped over whole; "a\r\n\nb" gives "a", "" and "b", the empty line coming
    // from the second break.
    start = brk + ((text[brk] == '\r' && brk + 1 < n && text[brk + 1] == '\n') ? 2 : 1);
  }
  // Empty text also ends here, with no call to onLine.
  return true;
}

}  // namespace

std::string JoinLines(const TStringList& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TStringList SplitLines(std::string_view text) {
  TStringList lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string CanonicalWholeText(std::string_view text) {
  std::string out;
  // Room for one lone break in 32 bytes to grow, plus a final CR LF; more breaks only cost a
  // reallocation.
  out.reserve(text.size() + text.size() / 32 + 2);
  ForEachLine(text, [&](std::string_view line) {
    out += line;
    out += "\r\n";
  });
  return out;
}

std::string LineBreaksToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  const bool endsInBreak = ForEachLine(text, [&](std::string_view line) {
    out += line;
    out += "\r\n";
  });
  // The callback ends every line with CR LF, so the one after an unended last line is taken off
  // again.
  if (!endsInBreak && !out.empty()) out.resize(out.size() - 2);
  return out;
}

std::size_t CanonicalOffset(std::string_view text, std::size_t offset) {
  std::size_t grown = 0;
  std::size_t i = 0;
  // A break at offset itself is not counted, since it grows only what follows it.
  while ((i = text.find_first_of("\r\n", i)) != std::string_view::npos && i < offset) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // In "a\nb\r\nc" offset 4 becomes 5, and the lone LF before it makes the result 6, where "c"
      // lands.
      if (i + 1 == offset) ++offset;  // not between the two bytes of one break
      i += 2;
    } else {
      ++grown;
      ++i;
    }
  }
  return offset + grown;
}

std::size_t CountLineBreaks(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++breaks;
    } else if (text[i] == '\r') {
      ++breaks;
      // Skips the LF so that the pair counts once.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return breaks;
}
