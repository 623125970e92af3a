/* A Windows test plug-in whose host stops reading: its first call returns "call 1" and leaves a
 * thread behind that, 100 ms later, suspends the host's main thread for good, so the host never
 * reads the next request. Later calls (in a fresh host) return "call <n>". */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "SuspendMain"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Suspends its host's main thread after its first call");
}

static DWORD WINAPI SuspendLater(void* mainThread) {
  Sleep(100);
  SuspendThread((HANDLE)mainThread);
  return 0;
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  static int calls = 0;
  (void)OwnerWindow;
  (void)Selection;
  if (++calls == 1) {
    const HANDLE main = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
    const HANDLE thread = CreateThread(NULL, 0, SuspendLater, main, 0, NULL);
    if (thread != NULL) CloseHandle(thread);
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "call %d", calls);
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
