/* Sample plug-in "插入链接" (Insert link): turns the selected address into a link to itself.
 *
 * Shows a plug-in that declines: with nothing selected there is nothing to link, so it returns
 * false and the editor leaves the page and the undo history alone. Its description has the form
 * "short|long": the status bar shows the part after the "|". */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  strcpy(Name, "\xb2\xe5\xc8\xeb\xc1\xb4\xbd\xd3"); /* 插入链接 */
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* 链接|把选中的网址变成超链接 */
  strcpy(Description,
         "\xc1\xb4\xbd\xd3|"
         "\xb0\xd1\xd1\xa1\xd6\xd0\xb5\xc4\xcd\xf8\xd6\xb7\xb1\xe4\xb3\xc9\xb3\xac\xc1\xb4\xbd\xd3");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  if (Selection == NULL) return QUORVEL_FALSE; /* the buffers are not read after false */
  /* The selection goes in twice: as the address and as the visible text. */
  if (2 * strlen(Selection) + strlen("<a href=\"\"></a>") >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, "<a href=\"");
  strcat(Fragment, Selection);
  strcat(Fragment, "\">");
  strcat(Fragment, Selection);
  strcat(Fragment, "</a>");
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
