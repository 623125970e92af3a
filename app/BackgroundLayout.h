// A Scintilla control that wraps and colours a large text in idle time in slices of a few
// milliseconds, and repaints for that work a few times a second rather than at every frame.
#pragma once

#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

class TBackgroundLayoutCtrl : public wxStyledTextCtrl {
 public:
  // How long one idle event may work on the control's background layout: short enough that
  // input waits no longer than a frame or two.
  static constexpr std::chrono::milliseconds SliceTime{20};
  // The longest a repaint that the background layout asked for waits.
  static constexpr std::chrono::milliseconds RedrawDelay{100};

  explicit TBackgroundLayoutCtrl(wxWindow* parent);

  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
  // True while a repaint the background layout asked for waits.
  bool RepaintWaiting() const { return FRedrawHeld; }

  // A jump of the caret to a line the layout has not reached makes the control lay out every
  // line still to do, and a place shown beyond the coloured part makes it colour every line up
  // to there, at once: on a page of many megabytes that holds the window for seconds. Such a jump
  // waits instead: after a slice's work at once, the layout runs on in idle-time slices, with
  // events answered between them, and the jump is made once line and the screen of lines behind it are laid out and coloured. A
  // jump the layout has reached runs at once. A later jump takes a waiting one's place; a key or
  // a click in the control, or a change of the text, drops it. Ctrl+End and the vertical scroll
  // bar moved by its thumb or to its end go this way by themselves.
  void WhenLaidOutTo(int line, std::function<void()> jump);
  bool JumpWaiting() const { return static_cast<bool>(FJump); }
  void DropJump() { FJump = nullptr; }

 protected:
  bool TryBefore(wxEvent& event) override;
  // The control may have every line to lay out again: another width of the text (a margin, the
  // window's size) or another zoom.
  void LayoutRestarts() {
    FLaidOut = false;
    FWrappedLines = 0;
  }
  // The text changed: the layout may have lines to do again, and a waiting jump is dropped.
  void TextChanged() {
    LayoutRestarts();
    DropJump();
  }

 private:
  class TCallbackTimer : public wxTimer {
   public:
    explicit TCallbackTimer(std::function<void()> callback) : FCallback(std::move(callback)) {}
    void Notify() override { FCallback(); }

   private:
    std::function<void()> FCallback;
  };

  void RunSlice(wxIdleEvent& event);
  // Runs the layout's steps, and the colouring a waiting jump needs first, until end or until
  // nothing is left to do.
  void Work(std::chrono::steady_clock::time_point end);
  void RedrawHeld();
  // Queues jump to wait for the lines up to line to be laid out (when it moves the caret) and
  // those up to position upTo to be coloured.
  void Wait(int line, long upTo, bool movesCaret, std::function<void()> jump);
  bool JumpNeedsLayout() const { return FJumpMovesCaret && !FLaidOut && FJumpLine >= FWrappedLines; }
  bool JumpNeedsColour() const { return GetEndStyled() < FJumpUpTo; }
  // Colours the next lines for a waiting jump.
  void ColourSome();
  // The position right after the screen of lines from line on.
  long ScreenEndFrom(int line) const;
  void OnKeyDown(wxKeyEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);

  bool FInSlice = false;
  bool FRedrawHeld = false;
  std::chrono::steady_clock::time_point FLastRedraw;
  // No layout work was left at the last idle time, and nothing has changed since.
  bool FLaidOut = false;
  // Every line before this one is laid out: the control lays out the lines still to do from the
  // first on, a screen and a hundred lines at each idle step. Counted from the last restart of
  // the layout, so it never runs ahead of the control.
  int FWrappedLines = 0;
  std::function<void()> FJump;
  int FJumpLine = 0;
  long FJumpUpTo = 0;
  bool FJumpMovesCaret = false;
  TCallbackTimer FRedrawTimer;
};
