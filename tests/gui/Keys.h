// Keys pressed as the user presses them: through the system's input (XTest on X11, SendInput on
// Windows) into the shown window that has the focus.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>

// Lets the toolkit run until done() holds or limitMs have passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 5000) {
  const wxLongLong until = wxGetLocalTimeMillis() + limitMs;
  while (!done()) {
    if (wxGetLocalTimeMillis() > until) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

// Shows the window's frame, brings it to the front and gives target the keyboard focus.
inline bool FocusForKeys(wxWindow* target) {
  wxWindow* frame = wxGetTopLevelParent(target);
  frame->Show();
  frame->Raise();
  target->SetFocus();
  return WaitUntil([&] { return wxWindow::FindFocus() == target; });
}

// Presses key with modifiers (wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT) and lets the toolkit
// take it in; the caller waits for what the key does.
inline void PressKey(int key, int modifiers = wxMOD_NONE) {
  wxUIActionSimulator().Char(key, modifiers);
  wxTheApp->Yield(true);
}
