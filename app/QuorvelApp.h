// The application object: creates the main window and reports errors that escape a handler.
#pragma once

#include <memory>

#include <wx/app.h>

#include "app/Interaction.h"

class TQuorvelApp : public wxApp {
public:
  bool OnInit() override;
  bool OnExceptionInMainLoop() override;

private:
  std::unique_ptr<TInteraction> FInteraction;
};
