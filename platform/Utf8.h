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
