// The merge of a plug-in's pieces into the page: plain byte-string work around three fixed
// markers, matched exactly and case-sensitively. Every step is linear in the size of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view BodyCloseMarker = "</body>";
inline constexpr std::string_view BodyOpenMarker = "<body";
inline constexpr std::string_view HeadCloseMarker = "</head>";

// Start of every occurrence of marker, found from left to right without overlap; none for an
// empty marker.
std::vector<std::size_t> FindAll(std::string_view text, std::string_view marker);

// True when marker occurs in text at least once (an empty marker occurs everywhere).
bool Contains(std::string_view text, std::string_view marker);

// Every occurrence of marker, found from left to right, replaced by replacement. The search goes
// on behind each occurrence, so occurrences never overlap and inserted text is never searched.
// An empty marker leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view marker, std::string_view replacement);

// bodyTail in front of every "</body>"; appended at the very end when there is none (the whole
// text ends in a line break, so bodyTail starts a line of its own). Empty: text unchanged.
std::string MergeBodyTail(std::string text, std::string_view bodyTail);

// Every "<body" becomes "<body " followed by attributes. Empty attributes: text unchanged.
std::string MergeBodyAttributes(std::string text, std::string_view attributes);

// headTail in front of every "</head>"; dropped when there is none. Empty: text unchanged.
std::string MergeHeadTail(std::string text, std::string_view headTail);

// The three steps in order on text, the editor's whole text once the fragment has replaced the
// selection. Each step works on the result of the one before, the inserted pieces included.
// The page is read once and the result written once, however many markers there are.
std::string MergePieces(std::string_view text, std::string_view bodyTail, std::string_view bodyAttributes,
                        std::string_view headTail);

// A merged page and an offset carried through the merge.
struct TMergedPage {
  std::string Text;
  std::size_t Caret = 0;
};

// page with [start, end) replaced by fragment, then the three steps of MergePieces. Caret is the
// offset right behind the fragment, moved on by every piece inserted before it (a piece inserted
// at its place goes behind it). start <= end <= page.size().
TMergedPage MergeAtSelection(std::string_view page, std::size_t start, std::size_t end, std::string_view fragment,
                             std::string_view bodyTail, std::string_view bodyAttributes, std::string_view headTail);

// MergeAtSelection always by the general way, which streams the page through one stage per step
// and holds for any pieces. MergeAtSelection takes a shorter way when no piece can make or break
// a marker; the tests hold the two to the same results.
TMergedPage MergeAtSelectionStreamed(std::string_view page, std::size_t start, std::size_t end,
                                     std::string_view fragment, std::string_view bodyTail,
                                     std::string_view bodyAttributes, std::string_view headTail);
