// One plug-in step as a pure function: from the page, the selection and the plug-in's pieces to
// the new page and the caret, so the window changes the editor once and only when all of it
// has been worked out.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/QuorvelError.h"
#include "text/TextKinds.h"

struct TPageEncoding;

// The four pieces of a plug-in's result, in the page's own encoding.
struct TPagePieces {
  TPageText Fragment;
  TPageText BodyTail;
  TPageText BodyAttributes;
  TPageText HeadTail;
};

// A byte range [Start, End) of a page.
struct TPageRange {
  std::size_t Start = 0;
  std::size_t End = 0;
};

struct TPlugInStep {
  TPageText Text;      // the whole text after the step: every line followed by CR LF
  std::size_t Caret;   // right after the fragment, carried through the merge and the line rule
};

// Replaces range of text (the page as the editor holds it, any line breaks) with the fragment,
// merges the other three pieces at their markers, and brings the result to the whole-text form.
// The caret stands behind the fragment; text inserted before it moves it on, text inserted at
// its place goes behind it. range must lie within text.
TPlugInStep ComputePlugInStep(const TPageText& text, TPageRange range, const TPagePieces& pieces);

// Raised when the bytes of a step's text would read as other characters than the page and the
// pieces show: a byte that is no character (carried as an escape) beside the first or last
// character of a piece, such as a stray GB18030 lead byte before a returned 中, joins it into
// another character.
class TStepJoinsCharactersError : public TQuorvelError {
 public:
  explicit TStepJoinsCharactersError(std::size_t line);
  std::size_t Line;  // 1-based line of the step's text where the reading first differs
};

// Checks that step, worked out from a page in encoding, reads back from its file as the page the
// editor shows (shown, UTF-8, with the selection at shownRange) with the pieces merged as they
// read on their own. Raises TStepJoinsCharactersError when it does not. Only bytes carried as
// escapes can join their neighbours, so a page and pieces without any cost a scan for them.
void CheckStepReadsAsShown(const TPlugInStep& step, std::string_view shown, TPageRange shownRange,
                           const TPagePieces& pieces, const TPageEncoding& encoding);
