/* Sample plug-in "页脚" (Footer): adds a footer line in front of </body>.
 *
 * BodyTail goes in front of every "</body>"; in a page without one it is appended at the end,
 * on a line of its own. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "\xd2\xb3\xbd\xc5"); /* 页脚 */ }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* 在页面末尾加入页脚 */
  strcpy(Description, "\xd4\xda\xd2\xb3\xc3\xe6\xc4\xa9\xce\xb2\xbc\xd3\xc8\xeb\xd2\xb3\xbd\xc5");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  /* Hand the selection back: Fragment replaces it (see Background.c). */
  if (Selection != NULL && strlen(Selection) >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, Selection != NULL ? Selection : "");
  /* <hr> and 本页由 Quorvel 制作 ("made with Quorvel") */
  strcpy(BodyTail, "<hr>\r\n<p><small>\xb1\xbe\xd2\xb3\xd3\xc9 Quorvel \xd6\xc6\xd7\xf7</small></p>\r\n");
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
