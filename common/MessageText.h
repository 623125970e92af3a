// The small text rules of hints and error reports.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

// text without its leading and trailing characters of code 32 or less, for narrow and wide text.
template <class TChar>
std::basic_string<TChar> TrimOf(std::basic_string_view<TChar> text) {
  const auto blank = [](TChar c) { return static_cast<std::make_unsigned_t<TChar>>(c) <= 32; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::basic_string<TChar>(text.substr(begin, end - begin));
}

// text without its leading and trailing bytes of code 32 or less.
std::string Trim(std::string_view text);

// The long part of a hint: the text after its first "|", or the whole hint without one.
std::string GetLongHint(std::string_view hint);

// text as the error report can show it: each byte that is no UTF-8 (a file name made under
// another encoding, a system reason in the locale's code page) becomes U+FFFD; a text the toolkit
// could not convert would show as nothing at all.
std::string LegibleUtf8(std::string_view text);

// The error report's text: a full stop is appended when the last character's code lies
// above that of the full stop.
std::string AppendFullStop(std::string_view message);
