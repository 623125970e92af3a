// The application object: creates the main window and reports errors that escape a handler.
#pragma once

#include <wx/app.h>

#include <memory>

#include "ui/Interaction.h"

class wxCloseEvent;
class wxWindow;

// The system asks whether the session may end (log-off, shut-down): the main window is closed
// the way the user closes it, so unsaved changes bring the save question, and a close that does
// not happen (the save was cancelled or failed) holds the session end where the system lets us.
void QueryEndSession(wxWindow* mainWindow, wxCloseEvent& event);

class TQuorvelApp : public wxApp {
 public:
  bool OnInit() override;
  bool OnExceptionInMainLoop() override;

 private:
  std::unique_ptr<TInteraction> FInteraction;
};
