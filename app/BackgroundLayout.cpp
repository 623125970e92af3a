// Background layout of the source editor in idle-time slices, with its repaints held together,
// and the jumps that wait for it.
#include "app/BackgroundLayout.h"

#include <wx/app.h>

#include <algorithm>

using TClock = std::chrono::steady_clock;

namespace {

// The lines one colouring call does for a waiting jump: a few milliseconds' work.
constexpr int ColourLines = 500;

bool IsModifierKey(int key) {
  switch (key) {
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU:
#ifdef __WXOSX__
    case WXK_RAW_CONTROL:
#endif
      return true;
    default: return false;
  }
}

}  // namespace

TBackgroundLayoutCtrl::TBackgroundLayoutCtrl(wxWindow* parent)
    : wxStyledTextCtrl(parent, wxID_ANY), FRedrawTimer([this] { RedrawHeld(); }) {
  // Bound here, so that they come before the control's own handlers.
  Bind(wxEVT_KEY_DOWN, &TBackgroundLayoutCtrl::OnKeyDown, this);
  for (const auto type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_BOTTOM})
    Bind(type, &TBackgroundLayoutCtrl::OnScrollWin, this);
  for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
    Bind(type, [this](wxMouseEvent& event) {
      DropJump();
      event.Skip();
    });
  // Another width or zoom lays every line out again.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayoutRestarts();
    event.Skip();
  });
  Bind(wxEVT_STC_ZOOM, [this](wxStyledTextEvent& event) {
    LayoutRestarts();
    event.Skip();
  });
}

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
// A waiting jump that needs only colour gets it first; once it has what it waits for, it is made.
void TBackgroundLayoutCtrl::RunSlice(wxIdleEvent& event) {
  Work(TClock::now() + SliceTime);
  if (FJump && !JumpNeedsLayout() && !JumpNeedsColour()) {
    const std::function<void()> jump = std::move(FJump);
    FJump = nullptr;
    jump();
  }
  const bool more = !FLaidOut || FJump;
  if (more) event.RequestMore();
  if (!FRedrawHeld) return;
  const TClock::duration waited = TClock::now() - FLastRedraw;
  if (!more || waited >= RedrawDelay)
    RedrawHeld();
  else if (!FRedrawTimer.IsRunning())
    FRedrawTimer.StartOnce(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(RedrawDelay - waited).count() + 1));
}

void TBackgroundLayoutCtrl::Work(std::chrono::steady_clock::time_point end) {
  struct TSliceScope {
    bool& InSlice;
    explicit TSliceScope(bool& inSlice) : InSlice(inSlice) { InSlice = true; }
    ~TSliceScope() { InSlice = false; }
  } scope(FInSlice);
  do {
    if (FJump && !JumpNeedsLayout() && JumpNeedsColour()) {
      ColourSome();
    } else if (!FLaidOut) {
      wxIdleEvent step;
      OnIdle(step);
      if (step.MoreRequested()) FWrappedLines += LinesOnScreen() + 100;
      else FLaidOut = true;
    } else {
      break;
    }
  } while (TClock::now() < end);
}

void TBackgroundLayoutCtrl::ColourSome() {
  // From the start of the line where the colour ends, as the control itself colours on.
  const int line = LineFromPosition(GetEndStyled());
  const long from = PositionFromLine(line);
  const long to = std::min(FJumpUpTo, line + ColourLines < GetLineCount() ? static_cast<long>(PositionFromLine(line + ColourLines))
                                                                        : static_cast<long>(GetLength()));
  Colourise(from, to);
}

long TBackgroundLayoutCtrl::ScreenEndFrom(int line) const {
  const int after = line + LinesOnScreen() + 1;
  return after < GetLineCount() ? PositionFromLine(after) : GetLength();
}

void TBackgroundLayoutCtrl::Wait(int line, long upTo, bool movesCaret, std::function<void()> jump) {
  FJump = nullptr;
  FJumpLine = line;
  FJumpUpTo = upTo;
  FJumpMovesCaret = movesCaret;
  // A slice's work at once: a small page is laid out within it, and the jump made now.
  FJump = std::move(jump);
  Work(TClock::now() + SliceTime);
  RedrawHeld();
  if (!JumpNeedsLayout() && !JumpNeedsColour()) {
    const std::function<void()> now = std::move(FJump);
    FJump = nullptr;
    now();
    return;
  }
  wxWakeUpIdle();
}

void TBackgroundLayoutCtrl::WhenLaidOutTo(int line, std::function<void()> jump) {
  line = std::clamp(line, 0, std::max(0, GetLineCount() - 1));
  Wait(line, ScreenEndFrom(line), true, std::move(jump));
}

void TBackgroundLayoutCtrl::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key == WXK_END || key == WXK_NUMPAD_END) && (event.GetModifiers() & ~wxMOD_SHIFT) == wxMOD_CONTROL) {
    const bool extend = event.ShiftDown();
    WhenLaidOutTo(GetLineCount() - 1,
                  [this, extend] { CmdKeyExecute(extend ? wxSTC_CMD_DOCUMENTENDEXTEND : wxSTC_CMD_DOCUMENTEND); });
    return;
  }
  if (!IsModifierKey(key)) DropJump();
  event.Skip();
}

// Scrolling moves no caret, so only the colour of the lines shown is waited for. The thumb's
// place is kept as a share of the scroll bar: the lines laid out meanwhile make the bar longer.
void TBackgroundLayoutCtrl::OnScrollWin(wxScrollWinEvent& event) {
  if (event.GetOrientation() != wxVERTICAL) {
    event.Skip();
    return;
  }
  const int range = std::max(1, GetScrollRange(wxVERTICAL) - GetScrollThumb(wxVERTICAL));
  const int position =
      event.GetEventType() == wxEVT_SCROLLWIN_BOTTOM ? range : std::clamp(event.GetPosition(), 0, range);
  const int line = DocLineFromVisible(position);
  if (GetEndStyled() >= ScreenEndFrom(line)) {
    DropJump();
    event.Skip();
    return;
  }
  const double share = static_cast<double>(position) / range;
  Wait(line, ScreenEndFrom(line), false, [this, share] {
    const int newRange = std::max(0, GetScrollRange(wxVERTICAL) - GetScrollThumb(wxVERTICAL));
    SetFirstVisibleLine(static_cast<int>(share * newRange + 0.5));
  });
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
