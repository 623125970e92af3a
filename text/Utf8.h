// Reading and writing one UTF-8 sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the UTF-8 form of the scalar value cp.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one UTF-8 sequence at s[i] into cp; returns its length, or 0 when it is not well-formed
// (truncated, overlong, a surrogate or past U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

// The end of the run of well-formed UTF-8 that starts at s[from] and holds only code points below
// limit: s.size() when all of the rest is such, else the offset of the first sequence that is
// not. Runs of ASCII are checked eight bytes at a time.
std::size_t WellFormedUtf8Run(std::string_view s, std::size_t from, char32_t limit);
