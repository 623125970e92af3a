// Regular-expression search over the lines of a UTF-8 text.
#include "text/TextSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "text/TextLines.h"
#include "text/Utf8.h"

namespace {

// The line's characters as wide text, with the byte offset of each one (and of the line's end).
void WidenLine(std::string_view line, std::size_t base, std::wstring& wide, std::vector<std::size_t>& offsets) {
  wide.clear();
  offsets.clear();
  for (std::size_t i = 0; i < line.size();) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(line, i, cp);
    if (length == 0) {
      // A byte that is no character stands for itself, as the replacement character.
      cp = 0xFFFD;
      length = 1;
    }
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0x10000) {
        wide.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
        offsets.push_back(base + i);
        cp = 0xDC00 + ((cp - 0x10000) & 0x3FF);
      }
    }
    wide.push_back(static_cast<wchar_t>(cp));
    offsets.push_back(base + i);
    i += length;
  }
  offsets.push_back(base + line.size());
}

std::wstring WidenPattern(const std::string& utf8) {
  std::wstring wide;
  std::vector<std::size_t> offsets;
  WidenLine(utf8, 0, wide, offsets);
  if constexpr (sizeof(wchar_t) == 2) return PatternForUtf16(wide);
  return wide;
}

bool IsHighHalf(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowHalf(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsPairAt(std::wstring_view text, std::size_t i) {
  return i + 1 < text.size() && IsHighHalf(text[i]) && IsLowHalf(text[i + 1]);
}

// Any character beyond the basic plane, as its two halves.
const std::wstring AnyPair = std::wstring(L"[") + wchar_t(0xD800) + L'-' + wchar_t(0xDBFF) + L"][" + wchar_t(0xDC00) +
                             L'-' + wchar_t(0xDFFF) + L"]";

// A class's members split into the characters beyond the basic plane it names alone (not as a
// range's end) and the rest of it.
struct TClassMembers {
  std::vector<std::wstring> Pairs;
  std::wstring Rest;
};

TClassMembers MembersOf(std::wstring_view body) {
  TClassMembers members;
  for (std::size_t i = 0; i < body.size();) {
    const bool inRange = (i > 0 && body[i - 1] == L'-') || (i + 2 < body.size() && body[i + 2] == L'-');
    if (IsPairAt(body, i) && !inRange) {
      members.Pairs.emplace_back(body.substr(i, 2));
      i += 2;
      continue;
    }
    const std::size_t length = body[i] == L'\\' && i + 1 < body.size() ? 2 : 1;
    members.Rest.append(body.substr(i, length));
    i += length;
  }
  return members;
}

// A class as alternatives: its pairs whole, then the rest of it. Negated: a pair that is none
// of its pairs, or a character that is no half and none of the rest.
std::wstring ClassForUtf16(std::wstring_view body, bool negated) {
  const TClassMembers members = MembersOf(body);
  std::wstring pairs;
  for (const std::wstring& pair : members.Pairs) pairs += (pairs.empty() ? L"" : L"|") + pair;
  if (negated) {
    const std::wstring notPairs = pairs.empty() ? std::wstring() : L"(?!" + pairs + L")";
    return L"(?:" + notPairs + AnyPair + L"|[^" + members.Rest + wchar_t(0xD800) + L'-' + wchar_t(0xDFFF) + L"])";
  }
  if (pairs.empty()) return L"[" + std::wstring(body) + L"]";
  return L"(?:" + pairs + (members.Rest.empty() ? L"" : L"|[" + members.Rest + L"]") + L")";
}


// The end of the line that starts at start: the offset of its line break, or the text's end.
std::size_t LineEnd(std::string_view text, std::size_t start) {
  const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
  std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
  if (end > start && text[end - 1] == '\r') --end;
  // A lone CR ends a line too.
  const void* cr = std::memchr(text.data() + start, '\r', end - start);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : end;
}

std::size_t LineStart(std::string_view text, std::size_t at) {
  // A CR ends a line on its own only when no LF follows it.
  const auto endsLine = [&](std::size_t i) { return text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')); };
  while (at > 0 && !endsLine(at - 1)) --at;
  return at;
}

// The start of the line after the one that ends at end.
std::size_t NextLine(std::string_view text, std::size_t end) {
  if (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') ++end;
  return end;
}

}  // namespace

std::wstring PatternForUtf16(std::wstring_view pattern) {
  // What "." leaves out: the line breaks (a line holds none, but the pattern may say so).
  const std::wstring notBreaks = std::wstring(L"\n\r") + wchar_t(0x2028) + wchar_t(0x2029);
  std::wstring out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\\' && i + 1 < pattern.size()) {
      const wchar_t escaped = pattern[i + 1];
      if (escaped == L'D' || escaped == L'S') {
        out += ClassForUtf16(escaped == L'D' ? L"\\d" : L"\\s", true);
      } else if (IsPairAt(pattern, i + 1)) {
        out += L"(?:" + std::wstring(pattern.substr(i + 1, 2)) + L")";
        ++i;
      } else {
        out.append(pattern.substr(i, 2));
      }
      ++i;
    } else if (c == L'.') {
      out += ClassForUtf16(notBreaks, true);
    } else if (IsPairAt(pattern, i)) {
      out += L"(?:" + std::wstring(pattern.substr(i, 2)) + L")";
      ++i;
    } else if (c == L'[') {
      // The class's members up to its closing bracket ("[]" is an empty class, as ECMAScript
      // has it); a class left open stays as it is, for the compiler to refuse.
      const bool negated = i + 1 < pattern.size() && pattern[i + 1] == L'^';
      const std::size_t bodyStart = i + (negated ? 2 : 1);
      std::size_t end = bodyStart;
      while (end < pattern.size() && pattern[end] != L']') end += pattern[end] == L'\\' ? 2 : 1;
      if (end >= pattern.size()) {
        out.append(pattern.substr(i));
        break;
      }
      out += ClassForUtf16(pattern.substr(bodyStart, end - bodyStart), negated);
      i = end;
    } else {
      out += c;
    }
  }
  return out;
}

wchar_t TSearchTraits::translate_nocase(wchar_t c) const {
  const auto u = static_cast<std::uint32_t>(c);
  const auto shifted = [&](std::uint32_t by) { return static_cast<wchar_t>(u + by); };
  if (u >= 'A' && u <= 'Z') return shifted(32);
  if (u < 0xC0) return c;
  if (u <= 0xDE && u != 0xD7) return shifted(32);                  // Latin-1
  if (u == 0x178) return static_cast<wchar_t>(0xFF);                 // Y with diaeresis
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177))      // Latin Extended-A pairs
    return (u & 1) == 0 ? shifted(1) : c;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) == 1 ? shifted(1) : c;
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return shifted(32);   // Greek
  if (u >= 0x410 && u <= 0x42F) return shifted(32);                  // Cyrillic
  if (u >= 0x400 && u <= 0x40F) return shifted(80);
  if (u >= 0xFF21 && u <= 0xFF3A) return shifted(32);                // full-width Latin
  return c;
}

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  // Spaces and punctuation beyond ASCII: Latin-1's, the general ones, the CJK ones and the
  // full-width forms of ASCII's.
  struct TRange {
    char32_t First, Last;
  };
  static constexpr TRange NotWord[] = {
      {0x80, 0xA9},     {0xAB, 0xB4},     {0xB6, 0xB9},     {0xBB, 0xBF},     {0xD7, 0xD7},
      {0xF7, 0xF7},     {0x1680, 0x1680}, {0x2000, 0x206F}, {0x2E00, 0x2E7F}, {0x3000, 0x3004},
      {0x3008, 0x3020}, {0x3030, 0x3030}, {0xFE30, 0xFE4F}, {0xFEFF, 0xFEFF}, {0xFF01, 0xFF0F},
      {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFFD, 0xFFFD}};
  for (const TRange& range : NotWord)
    if (c >= range.First && c <= range.Last) return false;
  return true;
}

bool TSearchTraits::isctype(wchar_t c, char_class_type type) const {
  // The standard library's classes follow the locale beyond ASCII; a word's characters do not.
  static const char_class_type Word = [] {
    const wchar_t name[] = L"w";
    return std::regex_traits<wchar_t>().lookup_classname(name, name + 1);
  }();
  if ((type & Word) == Word && static_cast<std::uint32_t>(c) >= 0x80) {
    // A UTF-16 half of a character beyond the Basic Multilingual Plane counts as a letter.
    if (IsWordCharacter(static_cast<char32_t>(static_cast<std::uint32_t>(c)))) return true;
    type ^= Word;  // the other classes asked for with it ([\w\s]) still count
  }
  return std::regex_traits<wchar_t>::isctype(c, type);
}

TRegexSearch::TRegexSearch(const std::string& utf8Pattern, bool matchCase, bool wholeWord) {
  auto flags = std::regex_constants::ECMAScript;
  if (!matchCase) flags |= std::regex_constants::icase;
  // A whole word is a match that neither starts nor ends inside a word: a word's character at
  // its edge has none beside it outside. An edge of other characters ("<p>", ".5") may touch
  // a word, as it does in the plain search; a bare \b would need a word there.
  const std::string edge = "(?:\\b|(?!\\w))";
  const std::string pattern = wholeWord ? edge + "(?:" + utf8Pattern + ")" + edge : utf8Pattern;
  const std::wstring wide = WidenPattern(pattern);
  try {
    // The pattern alone must compile: one that closes a group it did not open ("a)|(b") would
    // otherwise break out of the whole word's group and mean something else.
    if (wholeWord) std::basic_regex<wchar_t, TSearchTraits>(WidenPattern(utf8Pattern), flags);
  } catch (const std::regex_error& error) {
    throw TBadPatternError("正则表达式“" + utf8Pattern + "”有误：" + error.what());
  }
  try {
    // The standard library's usual matcher recurses once per character a repetition takes, so a
    // line of a few ten thousand characters overflows the stack; its breadth-first one keeps
    // the preference order of the alternatives and repetitions and takes any line, but no
    // back-references.
    FRegex.assign(wide, flags | std::regex_constants::__polynomial);
  } catch (const std::regex_error&) {
    try {
      FRegex.assign(wide, flags);
      FRecursive = true;
    } catch (const std::regex_error& error) {
      throw TBadPatternError("正则表达式“" + utf8Pattern + "”有误：" + error.what());
    }
  }
}

void TRegexSearch::Widen(std::string_view text, std::size_t lineStart, std::size_t lineEnd) const {
  if (FLineText == text.data() && FLineSize == text.size() && FLineStart == lineStart && FLineEnd == lineEnd &&
      !FOffsets.empty())
    return;
  WidenLine(text.substr(lineStart, lineEnd - lineStart), lineStart, FWide, FOffsets);
  FAheadKnown = false;
  FLineText = text.data();
  FLineSize = text.size();
  FLineStart = lineStart;
  FLineEnd = lineEnd;
  if (FRecursive && FWide.size() > MaxRecursiveLine) {
    FOffsets.clear();
    throw TLineTooLongError("第 " + std::to_string(1 + CountLineBreaks(text.substr(0, lineStart))) + " 行有 " +
                            std::to_string(FWide.size()) + " 个字符，含反向引用的正则表达式只能查找不超过 " +
                            std::to_string(MaxRecursiveLine) + " 个字符的行");
  }
}

template <typename Keep>
void TRegexSearch::MatchesInLine(std::string_view text, std::size_t lineStart, std::size_t lineEnd, Keep keep,
                                 bool first, std::vector<TTextMatch>& out) const {
  Widen(text, lineStart, lineEnd);
  using TIterator = std::regex_iterator<std::wstring::const_iterator, wchar_t, TSearchTraits>;
  const std::wstring& line = FWide;
  for (auto it = TIterator(line.begin(), line.end(), FRegex); it != TIterator(); ++it) {
    // The rest of a character a match took whole is no place for another.
    if (InsideCharacter(static_cast<std::size_t>((*it)[0].first - line.begin()))) continue;
    TTextMatch match = ToMatch(*it);
    if (!keep(match.Start)) continue;
    out.push_back(std::move(match));
    if (first) return;
  }
}

bool TRegexSearch::InsideCharacter(std::size_t index) const {
  // Only the second half of a UTF-16 pair shares its byte place with the wide character before.
  return index > 0 && index + 1 < FOffsets.size() && FOffsets[index] == FOffsets[index - 1];
}

TTextMatch TRegexSearch::ToMatch(const std::wsmatch& m) const {
  // Where wide characters have 16 bits, a pattern such as "." or "\w" takes the first half of
  // a character beyond the basic plane: a range that ends inside a character takes it whole,
  // instead of becoming an empty range before it.
  const auto range = [&](std::wstring::const_iterator first, std::wstring::const_iterator second) {
    const auto start = static_cast<std::size_t>(first - FWide.cbegin());
    auto end = static_cast<std::size_t>(second - FWide.cbegin());
    if (end > start && InsideCharacter(end)) ++end;
    return std::pair{FOffsets[start], FOffsets[end]};
  };
  TTextMatch match;
  std::tie(match.Start, match.End) = range(m[0].first, m[0].second);
  for (std::size_t g = 1; g < m.size(); ++g)
    match.Groups.push_back(m[g].matched ? range(m[g].first, m[g].second) : std::pair{match.Start, match.Start});
  return match;
}

std::optional<TTextMatch> TRegexSearch::FindForward(std::string_view text, std::size_t from, std::size_t to) const {
  // The text's end is a place of the last line only when no line break ends the text: a final
  // break makes no line after it.
  const bool openLastLine = !text.empty() && text.back() != '\n' && text.back() != '\r';
  to = std::min(to, text.size() + (openLastLine ? 1 : 0));
  from = std::min(from, text.size());
  // The line of from: the one read last when from lies in it (finding a line's edges reads it).
  const bool known = FLineText == text.data() && FLineSize == text.size() && !FOffsets.empty() &&
                     FLineStart <= from && from <= FLineEnd;
  for (std::size_t line = known ? FLineStart : LineStart(text, from); line < to;) {
    const std::size_t end = known && line == FLineStart ? FLineEnd : LineEnd(text, line);
    if (from > end) {  // from stands inside the line break: the next line's matches count
      line = NextLine(text, end);
      continue;
    }
    Widen(text, line, end);
    const std::size_t start = std::max(from, line);
    // Replace All asks along a long line a stretch at a time: a search that found its match
    // beyond the stretch (or none in the line) has answered the searches from the places before
    // that match too.
    if (!FAheadKnown || start < FAheadFrom || start > (FAhead ? FAhead->Start : end)) {
      // The search starts at from itself, not at the line's start: Replace All asks along a
      // long line match after match, and each search reads only what follows the last. What
      // comes before from still counts for ^, \b and lookbehinds.
      const auto begin = static_cast<std::ptrdiff_t>(
          std::lower_bound(FOffsets.begin(), FOffsets.end() - 1, start) - FOffsets.begin());
      std::wsmatch m;
      const auto flags = begin > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
      FAhead.reset();
      if (std::regex_search(FWide.cbegin() + begin, FWide.cend(), m, FRegex, flags)) FAhead = ToMatch(m);
      FAheadFrom = start;
      FAheadKnown = true;
    }
    if (FAhead) {
      if (FAhead->Start < to) return FAhead;
      return std::nullopt;
    }
    const std::size_t next = NextLine(text, end);
    if (next == end) break;  // the text's end
    line = next;
  }
  return std::nullopt;
}

std::optional<TTextMatch> TRegexSearch::FindBackward(std::string_view text, std::size_t from, std::size_t to) const {
  from = std::min(from, text.size());
  std::vector<TTextMatch> found;
  std::size_t line = LineStart(text, from);
  while (true) {
    MatchesInLine(text, line, LineEnd(text, line), [&](std::size_t start) { return start < from && start >= to; },
                  false, found);
    if (!found.empty()) return found.back();
    if (line == 0 || line <= to) break;
    line = LineStart(text, line - (text[line - 1] == '\n' && line >= 2 && text[line - 2] == '\r' ? 2 : 1));
  }
  return std::nullopt;
}

std::string TRegexSearch::Expand(std::string_view text, const TTextMatch& match, std::string_view replacement) {
  std::string out;
  const auto group = [&](std::size_t n) {
    if (n == 0) return text.substr(match.Start, match.End - match.Start);
    if (n > match.Groups.size()) return std::string_view();
    const auto& [start, end] = match.Groups[n - 1];
    return text.substr(start, end - start);
  };
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
    if ((c == '$' || c == '\\') && next >= '0' && next <= '9') {
      out += group(static_cast<std::size_t>(next - '0'));
      ++i;
    } else if (c == '$' && next == '&') {
      out += group(0);
      ++i;
    } else if ((c == '$' && next == '$') || (c == '\\' && next == '\\')) {
      out += c;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}
