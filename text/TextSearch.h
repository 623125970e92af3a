// Regular-expression search in UTF-8 text, line by line: the pattern is ECMAScript's syntax over
// characters (not bytes), a match never crosses a line break, and every place is a byte offset
// into the text.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/QuorvelError.h"

// A pattern the regular-expression syntax does not accept; the message says why.
class TBadPatternError : public TQuorvelError {
 public:
  using TQuorvelError::TQuorvelError;
};

// One match: [Start, End) and its groups' ranges (an unmatched group is an empty range at Start).
struct TTextMatch {
  std::size_t Start = 0, End = 0;
  std::vector<std::pair<std::size_t, std::size_t>> Groups;
};

// The regular expressions' character rules, with case folding of its own: the standard
// library's follows a locale, which not every system offers by name (MinGW's has only "C"), so
// letters beyond ASCII would match their other case on some systems only. Folded here: Latin-1,
// Latin Extended-A, Greek, Cyrillic and the full-width Latin letters. A word's characters (\w,
// \b, whole words) are those of IsWordCharacter, on every system alike.
struct TSearchTraits : std::regex_traits<wchar_t> {
  wchar_t translate_nocase(wchar_t c) const;
  bool isctype(wchar_t c, char_class_type type) const;
};

// Whether c is part of a word: ASCII letters, digits and '_', and every character beyond ASCII
// but spaces and punctuation (so a Chinese word, or "café", is one word, as the plain search's
// whole word takes it).
bool IsWordCharacter(char32_t c);

// The wide pattern for text held in UTF-16 units (wide characters of 16 bits, as on Windows),
// where a character beyond the basic plane is a pair of halves: ".", \w, \D, \S and every
// class that takes such a character (a negated one, one that names it, a range that reaches it,
// one with \w, \D or \S) take the pair whole, never one half, and a quantifier after such a
// character repeats it whole. Every other part of the pattern is kept.
std::wstring PatternForUtf16(std::wstring_view pattern);

// A line too long for a pattern the recursive matcher must run; the message says so.
class TLineTooLongError : public TBadPatternError {
 public:
  using TBadPatternError::TBadPatternError;
};

// A search object remembers the wide form of the last line it read, so that Replace All's many
// searches along one long line read it once: one object serves one text that does not change
// while the object lives (a command makes a new one after it changed the text).
class TRegexSearch {
 public:
  // Raises TBadPatternError for a pattern that does not compile. wholeWord: the match must not
  // start or end inside a word (its first and last characters, when they are a word's, have no
  // word's character beside them outside the match).
  TRegexSearch(const std::string& utf8Pattern, bool matchCase, bool wholeWord);

  static constexpr std::size_t MaxRecursiveLine = 10000;

  // The first match that starts in [from, to); to = text.size() + 1 takes in an empty match at
  // the text's end too, when a last line without a line break ends there. A pattern with back-references is matched by a
  // recursive search, which a long line would overflow the stack of: on lines longer than
  // MaxRecursiveLine characters it raises TLineTooLongError. Every other pattern runs on any line.
  std::optional<TTextMatch> FindForward(std::string_view text, std::size_t from, std::size_t to) const;
  // The last match that starts in [to, from) (from > to: the search runs back from from);
  // from = text.size() + 1 takes in an empty match at the text's end, as forward.
  std::optional<TTextMatch> FindBackward(std::string_view text, std::size_t from, std::size_t to) const;

  // The replacement for match, with $1 to $9 and \1 to \9 standing for the groups and $& for the
  // whole match ($$ and \\ for the signs themselves).
  static std::string Expand(std::string_view text, const TTextMatch& match, std::string_view replacement);

 private:
  // Every match in the line [lineStart, lineEnd) of text whose start satisfies keep, in order;
  // stops at the first when first is set.
  template <typename Keep>
  void MatchesInLine(std::string_view text, std::size_t lineStart, std::size_t lineEnd, Keep keep, bool first,
                     std::vector<TTextMatch>& out) const;

  // match's places as byte offsets of the text; m is a match in the wide line.
  TTextMatch ToMatch(const std::wsmatch& m) const;
  // Whether the wide line's character at index is the second half of a UTF-16 pair.
  bool InsideCharacter(std::size_t index) const;
  // The wide form of the line [lineStart, lineEnd) of text, read again only for another line.
  void Widen(std::string_view text, std::size_t lineStart, std::size_t lineEnd) const;

  std::basic_regex<wchar_t, TSearchTraits> FRegex;
  bool FRecursive = false;  // back-references: only the recursive matcher takes them
  mutable const char* FLineText = nullptr;
  mutable std::size_t FLineSize = 0, FLineStart = 0, FLineEnd = 0;
  mutable std::wstring FWide;
  mutable std::vector<std::size_t> FOffsets;  // the byte offset of each wide character, and of the end
  // The last forward search in the line read last: from FAheadFrom no match starts before
  // FAhead's start, or none at all to the line's end. A search from a place up to there finds
  // the same without reading the line again, so that a search in stretches along one long line
  // reads each part of it once.
  mutable bool FAheadKnown = false;
  mutable std::size_t FAheadFrom = 0;
  mutable std::optional<TTextMatch> FAhead;
};
