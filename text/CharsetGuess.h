// The charset a detector library guesses from the bytes of a page that declares none.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/CharsetLabels.h"

// How many bytes the detector reads at most, from the first byte past ASCII on: enough text for a
// sure guess, and a bound on its cost for a large page.
inline constexpr std::size_t CharsetGuessLength = 256 * 1024;

// The part of bytes the detector reads: from the first byte past ASCII on, at most
// CharsetGuessLength bytes, cut after a line break when there is more, so that no character is cut.
std::string_view CharsetGuessSample(std::string_view bytes);

// True where this build has a detector (uchardet); elsewhere CharsetGuess always answers nullptr.
bool HasCharsetDetector();

// The charset the detector names for bytes, as the labels browsers accept read its answer;
// nullptr when it names none, or finds the bytes all ASCII or Unicode (which the mark and UTF-8
// rules decide, not the guess). The detector names windows-1252 also when it recognises nothing,
// as for a few Chinese characters: the caller weighs a single-byte guess.
const TCharset* CharsetGuess(std::string_view bytes);
