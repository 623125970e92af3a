/* A plug-in to start from: wraps the selection in <mark> and adds a style for it to the head.
 * Rename it, change the three functions, and keep to the rules in QuorvelPlugIn.h. */
#include <stdio.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  /* The menu caption: bytes in the document code page, at most 255 of them. */
  strcpy(Name, "Mark");
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* "short|long": the status bar shows the part after the first "|". */
  strcpy(Description, "Mark|Highlights the selected text");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow; /* the owner of any dialog you show */
  if (Selection == NULL) return QUORVEL_FALSE; /* nothing selected: change nothing */
  /* A selection can be longer than a piece holds; cutting it would lose text, so decline. */
  if (strlen(Selection) > QUORVEL_HTML_SIZE - 1 - strlen("<mark></mark>")) return QUORVEL_FALSE;
  snprintf(Fragment, QUORVEL_HTML_SIZE, "<mark>%s</mark>", Selection);
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  strcpy(HeadTail, "<style>mark { background: #ffe070; }</style>\r\n");
  return QUORVEL_TRUE;
}
