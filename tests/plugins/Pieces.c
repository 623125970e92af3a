/* Test plug-in: returns whatever pieces the test asks for, so the merge can be driven from a test.
 *
 * The selection carries the four pieces, each behind a DEL byte (0x7F), with a last DEL at the
 * end: DEL Fragment DEL BodyTail DEL BodyAttributes DEL HeadTail DEL. DEL is above 0x20, so the
 * host's trimming leaves pieces that begin or end with blanks or line breaks intact. No
 * selection gives four empty pieces. A selection in any other form makes it return false. */
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

/* "测试 Pieces" in GB18030: the name's bytes reach the menu unconverted. */
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "\xb2\xe2\xca\xd4 Pieces"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Pieces|Returns the pieces encoded in the selection");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  char* pieces[4];
  const char* at = Selection;
  int i;
  (void)OwnerWindow;
  pieces[0] = Fragment;
  pieces[1] = BodyTail;
  pieces[2] = BodyAttributes;
  pieces[3] = HeadTail;
  if (Selection == NULL) {
    for (i = 0; i < 4; ++i) pieces[i][0] = '\0';
    return QUORVEL_TRUE;
  }
  if (*at != '\x7f') return QUORVEL_FALSE;
  for (i = 0; i < 4; ++i) {
    const char* end = strchr(at + 1, '\x7f');
    size_t length;
    if (end == NULL) return QUORVEL_FALSE;
    length = (size_t)(end - (at + 1));
    if (length >= QUORVEL_HTML_SIZE) return QUORVEL_FALSE;
    memcpy(pieces[i], at + 1, length);
    pieces[i][length] = '\0';
    at = end;
  }
  return QUORVEL_TRUE;
}
