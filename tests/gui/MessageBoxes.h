// The real message box on screen, for tests that answer it as the user would.
#pragma once

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>  // windows.h as the toolkit includes it
#include <wx/msw/private.h>  // wxFindWinFromHandle

#include <string_view>
#else
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#endif

// Brings the visible message box to the front for the keyboard; false while there is none.
#ifdef __WXMSW__
// The box is a visible window of the system's dialog class made by this thread: hidden dialogs
// (a file dialog kept for later), other programs' boxes and the toolkit's own dialogs are passed
// over. Every wxDialog is of that class too: the plug-in's still-running box, which a close during
// a call brings at once, would otherwise take the key meant for the message after the call.
inline bool FrontMessageBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (!IsWindowVisible(window) || std::wstring_view(name) != L"#32770" || wxFindWinFromHandle(window) != nullptr)
          return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return false;
  SetForegroundWindow(box);
  return true;
}
#else
inline bool FrontMessageBox() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w != nullptr; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  g_list_free(windows);
  if (found == nullptr) return false;
  gtk_window_present(GTK_WINDOW(found));
#ifdef GDK_WINDOWING_X11
  // Without a window manager the toolkit asks for the focus with the time of its last event,
  // which the server refuses when a program gave the focus elsewhere since (as tests that drive
  // other editors with xdotool do): the box takes it with the time of now.
  GdkWindow* window = gtk_widget_get_window(found);
  if (window != nullptr && GDK_IS_X11_WINDOW(window) && gdk_window_is_viewable(window)) {
    GdkDisplay* display = gdk_window_get_display(window);
    gdk_x11_display_error_trap_push(display);
    XSetInputFocus(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
    gdk_x11_display_error_trap_pop_ignored(display);
  }
#endif
  return true;
}
#endif
