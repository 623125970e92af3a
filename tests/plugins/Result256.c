/* Test plug-in: returns a wide integer whose lowest byte is 0, which the host must read as false,
 * after filling all four pieces. It declares its own result type, so it skips the header's
 * prototypes. */
#include <string.h>

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name);
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description);
QUORVEL_EXPORT int QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                              char* Fragment, char* BodyTail, char* BodyAttributes,
                                              char* HeadTail);

void QUORVEL_CALL GetPlugInName(char* Name) { strcpy(Name, "Result256"); }

void QUORVEL_CALL GetPlugInDescription(char* Description) { strcpy(Description, "Returns 256"); }

int QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection, char* Fragment,
                               char* BodyTail, char* BodyAttributes, char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  strcpy(Fragment, "F");
  strcpy(BodyTail, "B");
  strcpy(BodyAttributes, "A");
  strcpy(HeadTail, "H");
  return 256;
}
