/* Sample plug-in "样式表" (Style sheet): adds a style sheet in front of </head>.
 *
 * HeadTail goes in front of every "</head>"; a page without one (or written as "</HEAD>": the
 * markers are case-sensitive) does not receive it. End the piece with a line break so that
 * "</head>" keeps a line of its own. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  strcpy(Name, "\xd1\xf9\xca\xbd\xb1\xed"); /* 样式表 */
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* 样式表|在页面头部加入一段样式表 */
  strcpy(Description,
         "\xd1\xf9\xca\xbd\xb1\xed|"
         "\xd4\xda\xd2\xb3\xc3\xe6\xcd\xb7\xb2\xbf\xbc\xd3\xc8\xeb\xd2\xbb\xb6\xce\xd1\xf9"
         "\xca\xbd\xb1\xed");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  /* Hand the selection back: Fragment replaces it (see Background.c). */
  if (Selection != NULL && strlen(Selection) >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, Selection != NULL ? Selection : "");
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  strcpy(HeadTail,
         "<style type=\"text/css\">\r\n"
         "body { font-family: sans-serif; line-height: 1.5; }\r\n"
         "b { color: #A00000; }\r\n"
         "</style>\r\n");
  return QUORVEL_TRUE;
}
