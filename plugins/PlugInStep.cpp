// The plug-in step in one pass over byte strings.
#include "plugins/PlugInStep.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "plugins/HtmlMerge.h"
#include "text/PageEncoding.h"
#include "text/TextLines.h"
#include "text/Utf16.h"

// Works out a page after a plug-in's result is merged in, and checks that its bytes still read as
// intended. ComputePlugInStep merges the bytes and brings page and caret to canonical form.
// CheckStepReadsAsShown repeats the merge on text decoded piece by piece, where neighbours cannot
// join, and compares that with the step's text decoded as a whole.
TPlugInStep ComputePlugInStep(const TPageText& text, TPageRange range, const TPagePieces& pieces) {
  // Start equal to End is allowed and inserts; both may equal the text's size, which appends.
  if (range.Start > range.End || range.End > text.size())
    throw std::out_of_range("plug-in step: the selection lies outside the text");
  const TMergedPage merged =
      MergeAtSelection(text.View(), range.Start, range.End, pieces.Fragment.View(), pieces.BodyTail.View(),
                       pieces.BodyAttributes.View(), pieces.HeadTail.View());
  // The caret must be mapped against the text before its line breaks change: in "a\nb" a caret at
  // 2 becomes 3 once the LF is CR LF.
  const std::size_t canonicalCaret = CanonicalOffset(merged.Text, merged.Caret);
  return TPlugInStep{TPageText(CanonicalWholeText(merged.Text)), canonicalCaret};
}

TStepJoinsCharactersError::TStepJoinsCharactersError(std::size_t line)
    : TQuorvelError("Line " + std::to_string(line) + " of the step's text reads as other characters"),
      Line(line) {}

void CheckStepReadsAsShown(const TPlugInStep& step, std::string_view shown, TPageRange shownRange,
                           const TPagePieces& pieces, const TPageEncoding& encoding) {
  const TPageEncoding pieceEncoding = PieceEncoding(encoding);
  const auto read = [&](const TPageText& piece) { return PageToUtf8(piece, pieceEncoding); };
  const std::string fragment = read(pieces.Fragment), bodyTail = read(pieces.BodyTail),
                    attributes = read(pieces.BodyAttributes), headTail = read(pieces.HeadTail);
  const auto hasEscape = [](std::string_view utf8) { return FindEscape(utf8) != std::string_view::npos; };
  if (!hasEscape(shown) && !hasEscape(fragment) && !hasEscape(bodyTail) && !hasEscape(attributes) &&
      !hasEscape(headTail))
    return;
  // Brought to the same line form as step.Text, since otherwise line breaks alone would count as
  // differences.
  const std::string expected = CanonicalWholeText(
      MergeAtSelection(shown, shownRange.Start, shownRange.End, fragment, bodyTail, attributes, headTail)
          .Text);
  // Read as Save's check reads it: from the file's bytes, which for UTF-16 are not the text's.
  std::string readBack;
  try {
    readBack = PageToUtf8(FileToPageText(PageTextToFile(step.Text, encoding), encoding), encoding);
  } catch (const TUnrepresentableCharError& error) {
    throw TStepJoinsCharactersError(
        1 + CountLineBreaks(std::string_view(expected).substr(0, std::min(error.Offset, expected.size()))));
  }
  if (readBack == expected) return;
  const auto differs =
      std::mismatch(expected.begin(), expected.end(), readBack.begin(), readBack.end()).first;
  throw TStepJoinsCharactersError(1 + CountLineBreaks(std::string_view(expected).substr(
                                          0, static_cast<std::size_t>(differs - expected.begin()))));
}
