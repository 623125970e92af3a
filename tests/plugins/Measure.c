/* Test plug-in: measures the selection it is handed. Fragment is its length in bytes and its
 * FNV-1a 64-bit hash in hexadecimal ("NULL" when the host passed none), so a test can tell that a
 * selection of any size arrived whole, byte for byte. */
#include <stdio.h>
#include <string.h>

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Measure"); }

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Measures the selection");
}

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  unsigned long long hash = 14695981039346656037ULL;
  size_t length = 0;
  (void)OwnerWindow;
  if (Selection == NULL) {
    strcpy(Fragment, "NULL");
  } else {
    for (; Selection[length] != '\0'; ++length) {
      hash ^= (unsigned char)Selection[length];
      hash *= 1099511628211ULL;
    }
    snprintf(Fragment, QUORVEL_HTML_SIZE, "%llu %016llx", (unsigned long long)length, hash);
  }
  BodyTail[0] = '\0';
  BodyAttributes[0] = '\0';
  HeadTail[0] = '\0';
  return QUORVEL_TRUE;
}
