// Program entry: initialise the application, create the main window, run the message loop.
#include "app/QuorvelApp.h"

wxIMPLEMENT_APP(TQuorvelApp);
