// The About box and its command.
#include "help/AboutBox.h"

#include <wx/button.h>
#include <wx/generic/statbmpg.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>

#include "help/Icons.h"
#include "ui/Interaction.h"
#include "ui/UrlLabel.h"
#include "ui/WindowFont.h"

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

TAboutBox::TAboutBox(wxWindow* parent, TInteraction& interaction)
    : wxDialog(parent, wxID_ANY, Utf8("关于Quorvel"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  SetFont(MakeWindowFont(Utf8("宋体"), 12));
  SetIcons(AboutIconBundle());

  Border = new wxStaticBox(this, wxID_ANY, wxEmptyString, wxPoint(8, 8), wxSize(297, 161));
  // Drawn from the top-left corner at 32 x 32, neither stretched nor centred in its box.
  Icon = new wxGenericStaticBitmap(this, wxID_ANY, AboutIconBundle().GetIcon(wxSize(32, 32)),
                                     wxPoint(24, 16), wxSize(33, 41));
  Icon->SetScaleMode(wxGenericStaticBitmap::Scale_None);
  ProductLabel = new wxStaticText(this, wxID_ANY, Utf8("Quorvel " QUORVEL_AUTHOR), wxPoint(88, 32));
  ProductLabel->SetFont(MakeWindowFont(Utf8("宋体"), 16));
  // The version, in the box's font, between the product's line and the contact.
  VersionLabel = new wxStaticText(this, wxID_ANY, Utf8("版本 " QUORVEL_VERSION), wxPoint(88, 56));

  ContactLink = new TUrlLabel(this, wxID_ANY, interaction, wxPoint(88, 80));
  ContactLink->SetLabel(Utf8(QUORVEL_CONTACT));
  ContactLink->SetUrl(std::string("mailto:") + QUORVEL_CONTACT);
  ContactLink->SetFont(MakeWindowFont("MS Sans Serif", 16, wxFONTSTYLE_NORMAL, true));
  ContactLink->SetForegroundColour(wxColour(0, 0, 255));

  WelcomeLabel = new wxStaticText(this, wxID_ANY, Utf8("欢迎提出改进意见，希望本软件对您有帮助"), wxPoint(40, 120));
  OkButton = new wxButton(this, wxID_OK, Utf8("确定(&O)"), wxPoint(103, 180), wxSize(75, 25));
  OkButton->SetDefault();
  OkButton->SetFocus();

  // No cancel button: Escape does nothing, while the close button still ends the dialog.
  SetEscapeId(wxID_NONE);
  SetClientSize(313, 214);
  CentreOnScreen();
  Bind(wxEVT_SHOW, &TAboutBox::OnShow, this);
}

// GTK measures a label in its own font only once the label is on screen; before that the
// auto-size uses another font's metrics. Fitting again when the dialog shows keeps the labels
// the size of their captions.
void TAboutBox::OnShow(wxShowEvent& event) {
  if (event.IsShown())
    for (wxWindow* label : {static_cast<wxWindow*>(ProductLabel), static_cast<wxWindow*>(VersionLabel),
                            static_cast<wxWindow*>(WelcomeLabel)}) {
      label->InvalidateBestSize();
      label->SetSize(label->GetBestSize());
    }
  event.Skip();
}

void ShowAboutBox(wxWindow* owner, TInteraction& interaction) {
  TAboutBox dialog(owner, interaction);
  interaction.ShowModal(dialog);
}
