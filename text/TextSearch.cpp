// Regular-expression search over the lines of a UTF-8 text.
#include "text/TextSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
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

char32_t PairValue(std::wstring_view text, std::size_t i) {
  return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
}

// One member of a class at its start: how many units it takes and the character it names;
// none for a class escape (\d, \w, ...). Only whether a character lies beyond the basic plane,
// or before the halves, matters for a range's start, so an escape of one character counts as
// the unit escaped.
struct TClassAtom {
  std::size_t Length;
  std::optional<char32_t> Value;
};

TClassAtom ClassAtomAt(std::wstring_view body, std::size_t i) {
  if (IsPairAt(body, i)) return {2, PairValue(body, i)};
  if (body[i] != L'\\' || i + 1 >= body.size()) return {1, static_cast<char32_t>(body[i])};
  if (IsPairAt(body, i + 1)) return {3, PairValue(body, i + 1)};
  const wchar_t escaped = body[i + 1];
  const auto hex = [&](std::size_t digits) -> std::optional<char32_t> {
    if (i + 2 + digits > body.size()) return std::nullopt;
    char32_t value = 0;
    for (std::size_t d = 0; d < digits; ++d) {
      const wchar_t c = body[i + 2 + d];
      const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10
                        : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  };
  if (escaped == L'u')
    if (const auto value = hex(4)) return {6, value};
  if (escaped == L'x')
    if (const auto value = hex(2)) return {4, value};
  if (std::wstring_view(L"dDwWsS").find(escaped) != std::wstring_view::npos) return {2, std::nullopt};
  return {2, static_cast<char32_t>(escaped)};
}

// A class's members sorted for text in UTF-16 units: the characters beyond the basic plane it
// takes, as ranges, and the rest of it, which names units of the basic plane only.
struct TClassMembers {
  std::vector<std::pair<char32_t, char32_t>> Beyond;
  bool EveryBeyond = false;  // \w (every such character is a word's), \D or \S
  std::wstring Rest;
};

// A range with an end beyond the basic plane: its part within the plane (without the halves)
// to the rest, the part beyond it as a range of its own.
void AddRange(TClassMembers& members, std::wstring_view firstText, char32_t first, char32_t last) {
  if (first > last) {
    members.Rest += L"b-a";  // refused by the compiler as the range written would be
    return;
  }
  if (first <= 0xFFFF) {
    members.Rest.append(firstText);
    if (first < 0xD800) members.Rest += std::wstring(L"-") + wchar_t(0xD7FF) + wchar_t(0xE000);
    members.Rest += std::wstring(L"-") + wchar_t(0xFFFF);
  }
  members.Beyond.emplace_back(std::max<char32_t>(first, 0x10000), last);
}

TClassMembers MembersOf(std::wstring_view body) {
  TClassMembers members;
  for (std::size_t i = 0; i < body.size();) {
    const TClassAtom first = ClassAtomAt(body, i);
    const std::size_t next = i + first.Length;
    if (!first.Value) {
      const wchar_t escaped = body[i + 1];
      members.EveryBeyond = members.EveryBeyond || escaped == L'w' || escaped == L'D' || escaped == L'S';
      members.Rest.append(body.substr(i, first.Length));
      i = next;
      continue;
    }
    if (next + 1 < body.size() && body[next] == L'-') {
      const TClassAtom last = ClassAtomAt(body, next + 1);
      const std::size_t end = next + 1 + last.Length;
      if (last.Value && (*first.Value > 0xFFFF || *last.Value > 0xFFFF))
        AddRange(members, body.substr(i, first.Length), *first.Value, *last.Value);
      else  // within the basic plane (or for the compiler to refuse): as written
        members.Rest.append(body.substr(i, end - i));
      i = end;
      continue;
    }
    if (*first.Value > 0xFFFF) members.Beyond.emplace_back(*first.Value, *first.Value);
    else members.Rest.append(body.substr(i, first.Length));
    i = next;
  }
  return members;
}

// The characters [first, last] beyond the basic plane as alternatives of their halves.
std::wstring PairsOf(char32_t first, char32_t last) {
  const auto high = [](char32_t c) { return static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)); };
  const auto low = [](char32_t c) { return static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)); };
  const auto span = [](wchar_t from, wchar_t to) { return std::wstring(L"[") + from + L'-' + to + L']'; };
  if (high(first) == high(last)) return high(first) + span(low(first), low(last));
  std::wstring out = high(first) + span(low(first), wchar_t(0xDFFF));
  if (high(first) + 1 < high(last))
    out += L"|" + span(static_cast<wchar_t>(high(first) + 1), static_cast<wchar_t>(high(last) - 1)) +
           span(wchar_t(0xDC00), wchar_t(0xDFFF));
  return out + L"|" + high(last) + span(wchar_t(0xDC00), low(last));
}

// A class as alternatives: the characters beyond the basic plane it takes, as pairs whole, then
// the rest of it. Negated: a pair that is none of its pairs, or a unit that is no half and none
// of the rest.
std::wstring ClassForUtf16(std::wstring_view body, bool negated) {
  const TClassMembers members = MembersOf(body);
  std::wstring beyond;
  for (const auto& [first, last] : members.Beyond) beyond += (beyond.empty() ? L"" : L"|") + PairsOf(first, last);
  if (members.EveryBeyond) beyond = AnyPair;
  if (negated) {
    const std::wstring rest = L"[^" + members.Rest + wchar_t(0xD800) + L'-' + wchar_t(0xDFFF) + L"]";
    if (members.EveryBeyond) return rest;
    return L"(?:" + (beyond.empty() ? std::wstring() : L"(?!" + beyond + L")") + AnyPair + L"|" + rest + L")";
  }
  if (beyond.empty()) return L"[" + members.Rest + L"]";
  return L"(?:" + beyond + (members.Rest.empty() ? L"" : L"|[" + members.Rest + L"]") + L")";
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
      } else if (escaped == L'w') {
        out += ClassForUtf16(L"\\w", false);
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
  // Where wide characters have 16 bits, the pattern takes a character beyond the basic plane
  // whole (PatternForUtf16): a match ends on a character's edge.
  const auto range = [&](std::wstring::const_iterator first, std::wstring::const_iterator second) {
    return std::pair{FOffsets[static_cast<std::size_t>(first - FWide.cbegin())],
                     FOffsets[static_cast<std::size_t>(second - FWide.cbegin())]};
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
  // As forward: an empty match at the text's end counts when a last line without a line break
  // ends there, for a search from beyond it.
  const bool openLastLine = !text.empty() && text.back() != '\n' && text.back() != '\r';
  from = std::min(from, text.size() + (openLastLine ? 1 : 0));
  std::vector<TTextMatch> found;
  std::size_t line = LineStart(text, std::min(from, text.size()));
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
