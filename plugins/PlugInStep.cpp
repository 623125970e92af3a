// The plug-in step in one pass over byte strings.
#include "plugins/PlugInStep.h"

#include <stdexcept>

#include "plugins/HtmlMerge.h"
#include "text/TextLines.h"

TPlugInStep ComputePlugInStep(const TPageText& text, TPageRange range, const TPagePieces& pieces) {
  if (range.Start > range.End || range.End > text.size())
    throw std::out_of_range("plug-in step: the selection lies outside the text");
  const TMergedPage merged =
      MergeAtSelection(text.View(), range.Start, range.End, pieces.Fragment.View(), pieces.BodyTail.View(),
                       pieces.BodyAttributes.View(), pieces.HeadTail.View());
  const std::size_t canonicalCaret = CanonicalOffset(merged.Text, merged.Caret);
  return TPlugInStep{TPageText(CanonicalWholeText(merged.Text)), canonicalCaret};
}
