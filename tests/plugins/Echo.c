/* Test plug-in: shows what the host passed. Fragment is the selection in brackets, or "NULL"
 * when the host passed none; BodyTail is the owner window handle in decimal. */
#include <stdio.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Echo"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Echoes the selection and the window handle");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  if (Selection == NULL)
    strcpy(Fragment, "NULL");
  else
    snprintf(Fragment, QUORVEL_HTML_SIZE, "[%s]", Selection);
  snprintf(BodyTail, QUORVEL_HTML_SIZE, "%lu", (unsigned long)OwnerWindow);
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
