// The scripted stand-in for the user and the shell.
#include "ScriptedInteraction.h"

#include <wx/dialog.h>

int TScriptedInteraction::ShowModal(wxDialog& dialog) {
  ModalDialogs.push_back(std::string(dialog.GetTitle().utf8_str()));
  Shown(&dialog);
  if (!DialogActions.empty()) {
    const auto action = DialogActions.front();
    DialogActions.pop_front();
    action(dialog);
  }
  return Pop(ModalResults, static_cast<int>(wxID_OK));
}
