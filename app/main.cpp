// Program entry: initialise the application, create the main window, run the message loop.
#include "app/CommandLine.h"
#include "app/QuorvelApp.h"

#ifdef __WXMSW__
// The toolkit reads the wide command line itself: a file name arrives whole.
wxIMPLEMENT_APP(TQuorvelApp);
#else
wxIMPLEMENT_APP_NO_MAIN(TQuorvelApp);

int main(int argc, char** argv) {
  wxDISABLE_DEBUG_SUPPORT();
  KeepProgramArguments(argc, argv);
  return wxEntry(argc, argv);
}
#endif
