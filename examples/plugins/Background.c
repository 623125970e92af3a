/* Sample plug-in "页面背景" (Page background): gives the page a light yellow background through
 * the attributes of its <body> tag.
 *
 * BodyAttributes holds attribute text only: the editor turns every "<body" into "<body " plus
 * this text, so attributes already in the tag follow it.
 * Fragment always replaces the selection, so a plug-in that works elsewhere in the page hands
 * the selection back. Blanks and line breaks at the ends of the selection are not in Selection
 * and are lost; with nothing selected the empty Fragment changes nothing. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  strcpy(Name, "\xd2\xb3\xc3\xe6\xb1\xb3\xbe\xb0"); /* 页面背景 */
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* 给页面设置浅黄色背景 */
  strcpy(Description, "\xb8\xf8\xd2\xb3\xc3\xe6\xc9\xe8\xd6\xc3\xc7\xb3\xbb\xc6\xc9\xab\xb1\xb3\xbe\xb0");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  if (Selection != NULL && strlen(Selection) >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, Selection != NULL ? Selection : "");
  BodyTail[0] = '\0';
  strcpy(BodyAttributes, "bgcolor=\"#FFFFE0\"");
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
