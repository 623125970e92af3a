// Whole-text rules of a list of lines: how a text is split into lines and joined back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// Every line followed by CR LF, the last one included; an empty list gives the empty text.
std::string JoinLines(const TStringList& lines);

// Splits at each CR LF, lone CR and lone LF; a final line break adds no empty line.
TStringList SplitLines(std::string_view text);

// JoinLines(SplitLines(text)) in one pass, without building the list: every break becomes
// CR LF and a non-empty text gains a final CR LF when it lacks one.
std::string CanonicalWholeText(std::string_view text);

// Every line break (CR LF, lone CR, lone LF) written as CR LF; nothing added at the end.
std::string LineBreaksToCrLf(std::string_view text);

// Where offset into text lands in CanonicalWholeText(text): every lone CR or lone LF before it
// grows by one byte. An offset between the CR and the LF of a pair moves behind the pair.
std::size_t CanonicalOffset(std::string_view text, std::size_t offset);

// The number of line breaks in text: CR LF, lone CR and lone LF count one each.
std::size_t CountLineBreaks(std::string_view text);
