/* Test plug-in for Windows: shows a message box owned by the window handle it is given, titled
 * "OwnerBox", and waits in it until the user closes it; then returns "owner box" as Fragment. */
#include <string.h>
#include <windows.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "OwnerBox"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Shows a message box owned by the editor");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)Selection;
  MessageBoxA((HWND)OwnerWindow, "Owned by the editor", "OwnerBox", MB_OK);
  strcpy(Fragment, "owner box");
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
