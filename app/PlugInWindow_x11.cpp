// Finding a plug-in's own window on X11: a viewable top-level window transient for the editor's
// main window, or one whose _NET_WM_PID is the plug-in's host.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#endif

#include "app/PlugInWait.h"

#ifdef GDK_WINDOWING_X11
namespace {

// Gives 0 when the window has no such property or it is not one 32-bit cardinal. The waiter does
// not ask about process 0, so such a window matches no host.
long WindowProcess(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  // Xlib hands over format 32 items as longs, even where a long has 64 bits, hence the cast.
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  // Data can be set even when the value was turned down above, so it is freed apart from that
  // test.
  if (data != nullptr) XFree(data);
  return pid;
}

bool IsPlugInWindow(Display* display, Window window, long process, Window owner, Atom pidAtom) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  Window transientFor = None;
  // Without the test for None, an owner of 0 would match a hint that names no window.
  if (XGetTransientForHint(display, window, &transientFor) && transientFor == owner && owner != None) return true;
  return WindowProcess(display, window, pidAtom) == process;
}

// Looks at the children of window and, under a window manager that frames them, their children.
bool Search(Display* display, Window window, long process, Window owner, Atom pidAtom, int depth) {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  bool found = false;
  // A frame is tried before its children, and the first match ends the search.
  for (unsigned int i = 0; i < count && !found; ++i)
    found = IsPlugInWindow(display, children[i], process, owner, pidAtom) ||
            (depth > 0 && Search(display, children[i], process, owner, pidAtom, depth - 1));
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace
#endif

bool ProcessShowsWindow(long process, std::uintptr_t owner) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  // On another GDK backend, such as Wayland, the answer is false, so the box comes by time alone.
  if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  // Depth 1 covers the root's children and, at depth 0, their children, but nothing deeper.
  return Search(display, DefaultRootWindow(display), process, static_cast<Window>(owner), pidAtom, 1);
#else
  (void)process;
  (void)owner;
  return false;
#endif
}
