// The plug-in step in one pass over byte strings.
#include "plugins/PlugInStep.h"

#include <stdexcept>
#include <string>

#include "plugins/HtmlMerge.h"
#include "text/TextLines.h"

namespace {

// How far text inserted at offset (past) from each occurrence of marker moves a caret: the
// inserted size for every occurrence whose insertion point lies before the caret.
std::size_t ShiftBefore(std::string_view text, std::string_view marker, std::size_t past, std::size_t caret,
                        std::size_t insertedSize) {
  std::size_t shift = 0;
  for (const std::size_t at : FindAll(text, marker)) {
    if (at + past >= caret) break;
    shift += insertedSize;
  }
  return shift;
}

}  // namespace

TPlugInStep ComputePlugInStep(const TPageText& text, TPageRange range, const TPagePieces& pieces) {
  if (range.Start > range.End || range.End > text.size())
    throw std::out_of_range("plug-in step: the selection lies outside the text");
  const std::string_view page = text.View();
  std::string merged;
  merged.reserve(page.size() - (range.End - range.Start) + pieces.Fragment.size());
  merged.append(page.substr(0, range.Start)).append(pieces.Fragment.Bytes).append(page.substr(range.End));
  std::size_t caret = range.Start + pieces.Fragment.size();

  if (!pieces.BodyTail.empty())
    caret += ShiftBefore(merged, BodyCloseMarker, 0, caret, pieces.BodyTail.size());
  merged = MergeBodyTail(std::move(merged), pieces.BodyTail.View());
  if (!pieces.BodyAttributes.empty())
    caret += ShiftBefore(merged, BodyOpenMarker, BodyOpenMarker.size(), caret, 1 + pieces.BodyAttributes.size());
  merged = MergeBodyAttributes(std::move(merged), pieces.BodyAttributes.View());
  if (!pieces.HeadTail.empty())
    caret += ShiftBefore(merged, HeadCloseMarker, 0, caret, pieces.HeadTail.size());
  merged = MergeHeadTail(std::move(merged), pieces.HeadTail.View());

  const std::size_t canonicalCaret = CanonicalOffset(merged, caret);
  return TPlugInStep{TPageText(CanonicalWholeText(merged)), canonicalCaret};
}
