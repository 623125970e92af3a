// The parts in which two texts differ, so that one can be made into the other in place by
// replacing those parts alone.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Replace the old text's bytes [From, From + Length) with the new text's [NewFrom, NewFrom + NewLength).
struct TTextEdit {
  std::size_t From = 0;
  std::size_t Length = 0;
  std::size_t NewFrom = 0;
  std::size_t NewLength = 0;
  bool operator==(const TTextEdit&) const = default;
};

// The edits that make old into now, in the order of the text, none touching the next; none for
// equal texts. What the two have in common at the start and at the end stays, and so do the runs
// of chunks (cut as the undo stack cuts them) that both hold in the same order: a change at the top
// of a large page and another at its end are two small edits, not one of the whole page. No edit
// starts or ends inside a UTF-8 character of either text.
std::vector<TTextEdit> ChangedParts(std::string_view old, std::string_view now);
