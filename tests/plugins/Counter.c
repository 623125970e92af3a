/* Test plug-in: counts its invocations in a global and returns the count as Fragment; crashes
 * (a write through a null pointer) when the selection is "crash". */
#include <stdio.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

static int Invocations;

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Counter"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Counts its invocations");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  if (Selection != NULL && strcmp(Selection, "crash") == 0) *(volatile int*)0 = 1;
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%d", ++Invocations);
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
