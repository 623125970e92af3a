/* A Windows test plug-in that looks for one of the editor's handles in its own process: the
 * selection is a handle number in decimal; the plug-in sets the event of that number and returns
 * "set" when that worked, "not set" otherwise. An event the editor made inheritable is set only
 * when the handle reached the plug-in. */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "SetEvent"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Sets the event the selection names");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  const HANDLE event = (HANDLE)(uintptr_t)strtoull(Selection != NULL ? Selection : "0", NULL, 10);
  strcpy(Fragment, SetEvent(event) ? "set" : "not set");
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
