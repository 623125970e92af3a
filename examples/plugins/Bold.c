/* Sample plug-in "加粗" (Bold): wraps the selected text in <b> and </b>.
 *
 * The smallest useful plug-in: it answers the two start-up queries and, when chosen, writes a
 * Fragment that replaces the selection. The other three pieces stay empty.
 * Texts are in the document code page (GB18030 here, the ANSI code page on Windows), so the
 * Chinese is written as escaped bytes with the text in a comment. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

/* Called once at start-up: the caption of the menu item. */
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "\xbc\xd3\xb4\xd6"); /* 加粗 */ }

/* Called once at start-up: the hint shown in the status bar. */
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "\xbc\xd3\xb4\xd6\xd1\xa1\xd6\xd0\xb5\xc4\xce\xc4\xd7\xd6"); /* 加粗选中的文字 */
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  const char* text = Selection != NULL ? Selection : ""; /* NULL: nothing selected */
  (void)OwnerWindow;
  /* Text, tags and the NUL must fit into the buffer: refuse rather than cut. */
  if (strlen(text) + strlen("<b></b>") >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, "<b>");
  strcat(Fragment, text);
  strcat(Fragment, "</b>");
  /* Every buffer must hold a string on a true result, an empty one where there is nothing. */
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
