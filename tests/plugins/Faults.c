/* Test plug-ins at the edges of the contract, one per build: the macro given when the file is
 * built picks the one way in which the plug-in differs from a well-behaved one.
 *   NO_NAME, NO_DESCRIPTION, NO_HTML   the export is missing (NO_DESCRIPTION's name reports how
 *                                      often GetPlugInName has run in this load: "calls:N")
 *   LONG_NAME                          a name of exactly 255 bytes
 *   NO_NUL_NAME                        256 name bytes without a NUL
 *   OVERRUN_NAME, OVERRUN_DESCRIPTION  writes 40 bytes past the query buffer
 *   FALSE_RESULT                       fills the pieces and returns false
 *   OVERRUN_HTML                       writes 40 bytes past BodyTail and returns true
 *   NO_NUL_PIECE                       leaves HeadTail without a NUL and returns true
 *   EMPTY_NAME                         an empty name
 *   MARKED_NAME                        a name holding an ampersand and a tab
 * PLUGIN_NAME is the name otherwise reported. */
#include <stdio.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

#ifndef NO_NAME
void QUORVEL_CALL GetPlugInName(char* Name) {
#if defined(LONG_NAME)
  memset(Name, 'N', QUORVEL_NAME_SIZE - 1);
  Name[0] = '<';
  Name[QUORVEL_NAME_SIZE - 2] = '>';
  Name[QUORVEL_NAME_SIZE - 1] = '\0';
#elif defined(NO_NUL_NAME)
  memset(Name, 'X', QUORVEL_NAME_SIZE);
#elif defined(OVERRUN_NAME)
  memset(Name, 'O', QUORVEL_NAME_SIZE + 40);
  Name[QUORVEL_NAME_SIZE + 39] = '\0';
#elif defined(EMPTY_NAME)
  Name[0] = '\0';
#elif defined(MARKED_NAME)
  strcpy(Name, "A&B\tC");
#elif defined(NO_DESCRIPTION)
  static int calls;
  snprintf(Name, QUORVEL_NAME_SIZE, "calls:%d", ++calls);
#else
  strcpy(Name, PLUGIN_NAME);
#endif
}
#endif

#ifndef NO_DESCRIPTION
void QUORVEL_CALL GetPlugInDescription(char* Description) {
#if defined(OVERRUN_DESCRIPTION)
  memset(Description, 'O', QUORVEL_NAME_SIZE + 40);
  Description[QUORVEL_NAME_SIZE + 39] = '\0';
#else
  strcpy(Description, "Test plug-in " PLUGIN_NAME);
#endif
}
#endif

#ifndef NO_HTML
QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection, char* Fragment,
                                        char* BodyTail, char* BodyAttributes, char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  strcpy(Fragment, "F");
  strcpy(BodyTail, "B");
  strcpy(BodyAttributes, "A");
  strcpy(HeadTail, "H");
#if defined(OVERRUN_HTML)
  memset(BodyTail, 'O', QUORVEL_HTML_SIZE + 40);
  BodyTail[QUORVEL_HTML_SIZE + 39] = '\0';
#elif defined(NO_NUL_PIECE)
  memset(HeadTail, 'x', QUORVEL_HTML_SIZE);
#endif
#if defined(FALSE_RESULT)
  return QUORVEL_FALSE;
#else
  return QUORVEL_TRUE;
#endif
}
#endif
