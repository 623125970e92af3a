/* Sample plug-in "插入表格" (Insert table): inserts a table of two rows and two columns, with the
 * selected text, if any, in its first cell.
 *
 * Line breaks inside a piece become line breaks of the page; CR LF, CR or LF all do. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
  strcpy(Name, "\xb2\xe5\xc8\xeb\xb1\xed\xb8\xf1"); /* 插入表格 */
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  /* 表格|插入一个两行两列的表格，选中的文字放进第一格 */
  strcpy(Description,
         "\xb1\xed\xb8\xf1|"
         "\xb2\xe5\xc8\xeb\xd2\xbb\xb8\xf6\xc1\xbd\xd0\xd0\xc1\xbd\xc1\xd0\xb5\xc4\xb1\xed\xb8\xf1"
         "\xa3\xac\xd1\xa1\xd6\xd0\xb5\xc4\xce\xc4\xd7\xd6\xb7\xc5\xbd\xf8\xb5\xda\xd2\xbb\xb8\xf1");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  static const char Head[] = "<table border=\"1\">\r\n<tr><td>";
  static const char Rest[] =
      "</td><td>&nbsp;</td></tr>\r\n<tr><td>&nbsp;</td><td>&nbsp;</td></tr>\r\n</table>";
  const char* first = Selection != NULL ? Selection : "\xb5\xa5\xd4\xaa\xb8\xf1"; /* 单元格 */
  (void)OwnerWindow;
  if (strlen(Head) + strlen(first) + strlen(Rest) >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
  strcpy(Fragment, Head);
  strcat(Fragment, first);
  strcat(Fragment, Rest);
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
