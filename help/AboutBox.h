// The About box: product, author, contact link and a word of welcome, closed with OK.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxGenericStaticBitmap;
class wxStaticBox;
class wxStaticText;
class wxWindow;
class TInteraction;
class TUrlLabel;

class TAboutBox : public wxDialog {
 public:
  // Builds the dialog from its description, centred on the screen. The contact link reaches
  // the shell through interaction, which must outlive the dialog.
  TAboutBox(wxWindow* parent, TInteraction& interaction);

  // Controls, in the order of the description (the later ones lie on top).
  wxStaticBox* Border = nullptr;
  wxGenericStaticBitmap* Icon = nullptr;
  wxStaticText* ProductLabel = nullptr;
  wxStaticText* VersionLabel = nullptr;
  TUrlLabel* ContactLink = nullptr;
  wxStaticText* WelcomeLabel = nullptr;
  wxButton* OkButton = nullptr;

 private:
  void OnShow(class wxShowEvent& event);
};

// Help > About: builds a new About box, shows it modally through interaction and destroys it.
void ShowAboutBox(wxWindow* owner, TInteraction& interaction);
