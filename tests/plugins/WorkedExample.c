/* Test plug-in: ignores the selection and returns fixed pieces: no fragment, a line for the end
 * of the body, attribute text for the body tag and a style line for the end of the head. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Worked example"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Worked example|Adds a style, body attributes and a closing line");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  Fragment[0] = '\0';
  strcpy(BodyTail, "<p>Made by a plug-in</p>\r\n");
  strcpy(BodyAttributes, "bgcolor=\"#FFFFE0\"");
  strcpy(HeadTail, "<style>p { color: navy }</style>\r\n");
  return QUORVEL_TRUE;
}
