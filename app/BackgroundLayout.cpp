// Background layout of the source editor in idle-time slices, with its repaints held together.
#include "app/BackgroundLayout.h"

using TClock = std::chrono::steady_clock;

TBackgroundLayoutCtrl::TBackgroundLayoutCtrl(wxWindow* parent)
    : wxStyledTextCtrl(parent, wxID_ANY), FRedrawTimer([this] { RedrawHeld(); }) {}

bool TBackgroundLayoutCtrl::TryBefore(wxEvent& event) {
  if (event.GetEventType() != wxEVT_IDLE) return wxStyledTextCtrl::TryBefore(event);
  RunSlice(static_cast<wxIdleEvent&>(event));
  return true;
}

// The control does one page of lines per idle event and then, for nearly every line it colours,
// asks for the whole window to be repainted (a line's lexer state changed), so a large page was
// repainted at every frame while it was laid out. Here an idle event runs the control's steps
// for up to SliceTime, and the repaints they ask for are held and done at most every RedrawDelay
// and at once when the work is done; repaints asked for at any other time go through as ever.
void TBackgroundLayoutCtrl::RunSlice(wxIdleEvent& event) {
  const TClock::time_point end = TClock::now() + SliceTime;
  bool more = false;
  {
    struct TSliceScope {
      bool& InSlice;
      explicit TSliceScope(bool& inSlice) : InSlice(inSlice) { InSlice = true; }
      ~TSliceScope() { InSlice = false; }
    } scope(FInSlice);
    do {
      wxIdleEvent step;
      OnIdle(step);
      more = step.MoreRequested();
    } while (more && TClock::now() < end);
  }
  if (more) event.RequestMore();
  if (!FRedrawHeld) return;
  const TClock::duration waited = TClock::now() - FLastRedraw;
  if (!more || waited >= RedrawDelay)
    RedrawHeld();
  else if (!FRedrawTimer.IsRunning())
    FRedrawTimer.StartOnce(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(RedrawDelay - waited).count() + 1));
}

void TBackgroundLayoutCtrl::Refresh(bool eraseBackground, const wxRect* rect) {
  if (FInSlice) {
    FRedrawHeld = true;
    return;
  }
  wxStyledTextCtrl::Refresh(eraseBackground, rect);
}

void TBackgroundLayoutCtrl::RedrawHeld() {
  if (!FRedrawHeld) return;
  FRedrawHeld = false;
  FLastRedraw = TClock::now();
  FRedrawTimer.Stop();
  Refresh(false);
}
