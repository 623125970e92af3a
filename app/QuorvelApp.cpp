// The application object.
#include "app/QuorvelApp.h"

#include <wx/window.h>

#include <exception>

#include "app/CommandLine.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "text/CodePage.h"
#include "ui/Translations.h"

void QueryEndSession(wxWindow* mainWindow, wxCloseEvent& event) {
  if (mainWindow != nullptr && !mainWindow->Close(!event.CanVeto())) event.Veto();
}

bool TQuorvelApp::OnInit() {
  // The file dialogs, the question's buttons and the error boxes speak the user's language.
  UseSystemLanguage();
  // The plug-in menu needs the tables: they are built while the window is.
  PrepareCodePage();
  Bind(wxEVT_QUERY_END_SESSION, [this](wxCloseEvent& event) { QueryEndSession(GetTopWindow(), event); });
  FInteraction = std::make_unique<TWxInteraction>();
  auto* window = new TMainWindow(*FInteraction);
  SetTopWindow(window);
  window->Show();
  // A page an editor left when it ended without saving comes first; the pages named on the
  // command line then open in editors of their own, so that it is not dropped.
  bool recovered = false;
  window->RunCommand([&] { recovered = window->OfferRecovery(); });
  std::error_code noFolder;
  OpenCommandLineFiles(*window, ProgramArguments(argv), std::filesystem::current_path(noFolder), StartEditorWith,
                       recovered);
  return true;
}

bool TQuorvelApp::OnExceptionInMainLoop() {
  // Handlers report their own errors; this catches anything that still got through, so the
  // program goes on with the next message as the error report promises.
  try {
    throw;
  } catch (const std::exception& error) {
    ReportError(*FInteraction, error.what());
  } catch (...) {
    ReportError(*FInteraction, "Unknown error");
  }
  return true;
}
