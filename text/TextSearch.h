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
// Latin Extended-A, Greek, Cyrillic and the full-width Latin letters.
struct TSearchTraits : std::regex_traits<wchar_t> {
  wchar_t translate_nocase(wchar_t c) const;
};

class TRegexSearch {
 public:
  // Raises TBadPatternError for a pattern that does not compile. wholeWord: the match must start
  // and end at a word's edge.
  TRegexSearch(const std::string& utf8Pattern, bool matchCase, bool wholeWord);

  // The first match that starts in [from, to).
  std::optional<TTextMatch> FindForward(std::string_view text, std::size_t from, std::size_t to) const;
  // The last match that starts in [to, from) (from > to: the search runs back from from).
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

  std::basic_regex<wchar_t, TSearchTraits> FRegex;
};
