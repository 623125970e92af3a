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

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  class TCallbackTimer : public wxTimer {
   public:
    explicit TCallbackTimer(std::function<void()> callback) : FCallback(std::move(callback)) {}
    void Notify() override { FCallback(); }

   private:
    std::function<void()> FCallback;
  };

  void RunSlice(wxIdleEvent& event);
  void RedrawHeld();

  bool FInSlice = false;
  bool FRedrawHeld = false;
  std::chrono::steady_clock::time_point FLastRedraw;
  TCallbackTimer FRedrawTimer;
};
