/* Test plug-in: stays in its call for a while and lets the editor's event loop run meanwhile, as
 * a plug-in with a modeless window or a progress loop of its own does. Where the toolkit's main
 * loop is in the calling process it turns that loop itself; elsewhere it only waits, and the
 * editor keeps its window going while it waits. Returns "<pumped>" as the fragment. */
#define _GNU_SOURCE
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <time.h>
#endif

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Pump"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Runs the event loop during its call");
}

static void Wait(void) {
#ifdef _WIN32
  Sleep(300);
#else
  typedef int (*TIteration)(void* context, int mayBlock);
  void* symbol = dlsym(RTLD_DEFAULT, "g_main_context_iteration");
  TIteration iteration;
  memcpy(&iteration, &symbol, sizeof iteration);
  struct timespec pause = {0, 10 * 1000 * 1000};
  int i;
  for (i = 0; i < 30; ++i) {
    if (iteration != NULL)
      while (iteration(NULL, 0)) {
      }
    nanosleep(&pause, NULL);
  }
#endif
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  Wait();
  strcpy(Fragment, "<pumped>");
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
