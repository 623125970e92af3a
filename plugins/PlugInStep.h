// One plug-in step as a pure function: from the page, the selection and the plug-in's pieces to
// the new page and the caret, so the window changes the editor once and only when all of it
// has been worked out.
#pragma once

#include <cstddef>

#include "text/TextKinds.h"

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
