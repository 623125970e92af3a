/* Plug-ins that break a rule only the checker reports (the editor would take them, with a
 * surprise for the user), or that crash or hang. One per build: the macro picks the fault.
 *   MARKER_IN_FRAGMENT   Fragment holds "</head>" while HeadTail is not empty
 *   MARKER_ALONE         Fragment holds "</head>" and HeadTail is empty: harmless
 *   ANGLE_IN_ATTRIBUTES  BodyAttributes holds ">"
 *   RESULT_TWO           returns 2
 *   UTF8_NAME            a name in UTF-8 whose last byte is no GB18030 text
 *   EMPTY_HINT           a description "short|" with nothing after the bar
 *   CRASH_ON_CHINESE     dereferences NULL when the selection starts with a non-ASCII byte
 *   CRASH_ON_NO_SELECTION reads the selection without looking for NULL, which it is handed when
 *                        nothing but blanks is selected
 *   HANG                 never returns from GetPlugInHTML
 *   EXIT_IN_CALL         ends the process with exit(3) in GetPlugInHTML
 *   NARROWED_FALSE       returns QUORVEL_FALSE narrowed from a wider value (the result register's
 *                        upper bits keep the wider value's bits, which the calling convention
 *                        leaves undefined for a one-byte result)
 *   WRITES_SELECTION     writes into the read-only selection it is handed
 *   MISSING_SYMBOL       refers to a variable no library defines, so loading it fails */
#include <stdlib.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

#if defined(MISSING_SYMBOL)
extern int QuorvelCheckerNoSuchVariable;
int* QuorvelCheckerUse = &QuorvelCheckerNoSuchVariable;
#endif

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
#if defined(UTF8_NAME)
  strcpy(Name, "\xE4\xB8\xAD"); /* "中" in UTF-8 */
#else
  strcpy(Name, PLUGIN_NAME);
#endif
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
#if defined(EMPTY_HINT)
  strcpy(Description, PLUGIN_NAME "|");
#else
  strcpy(Description, "Checker test plug-in " PLUGIN_NAME);
#endif
}

#if defined(NARROWED_FALSE)
static volatile unsigned Flags = 0x1200;
#endif

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  strcpy(Fragment, "<p>x</p>");
  strcpy(BodyTail, "");
  strcpy(BodyAttributes, "class=\"x\"");
  strcpy(HeadTail, "<meta name=\"x\">");
#if defined(MARKER_IN_FRAGMENT)
  strcpy(Fragment, "<p>x</p></head>");
#elif defined(MARKER_ALONE)
  strcpy(Fragment, "<p>x</p></head>");
  HeadTail[0] = '\0';
#elif defined(ANGLE_IN_ATTRIBUTES)
  strcpy(BodyAttributes, "class=\"x\">");
#elif defined(RESULT_TWO)
  return 2;
#elif defined(CRASH_ON_CHINESE)
  if (Selection != NULL && (unsigned char)Selection[0] >= 0x80) {
    volatile int* nothing = NULL;
    *nothing = 1;
  }
#elif defined(CRASH_ON_NO_SELECTION)
  if (((volatile const char*)Selection)[0] == '<') strcpy(Fragment, "tag");
#elif defined(HANG)
  for (volatile int forever = 1; forever;) {
  }
#elif defined(EXIT_IN_CALL)
  exit(3);
#elif defined(NARROWED_FALSE)
  return (QUORVEL_BOOL)Flags;
#elif defined(WRITES_SELECTION)
  if (Selection != NULL) ((char*)Selection)[0] = 'X';
#endif
  (void)Selection;
  return QUORVEL_TRUE;
}
