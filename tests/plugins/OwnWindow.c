/* Test plug-in: shows a window of its own on X11, transient for the owner window it is given,
 * for 2.6 seconds (longer than the editor waits before offering to stop a plug-in), then
 * returns "own window" as Fragment. With the selection "hang" it keeps the window for ever. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>
#include <time.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "OwnWindow"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Shows a window of its own for a while");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  Display* display = XOpenDisplay(NULL);
  const int hang = Selection != NULL && strcmp(Selection, "hang") == 0;
  if (display == NULL) return QUORVEL_FALSE;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 1, 0, 0xFFFFFF);
  XSetTransientForHint(display, window, (Window)OwnerWindow);
  XMapWindow(display, window);
  XSync(display, False);
  struct timespec pause = {2, 600 * 1000 * 1000};
  do nanosleep(&pause, NULL);
  while (hang);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  strcpy(Fragment, "own window");
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
