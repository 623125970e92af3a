// The About box and its command.
#include "help/frmAbout.h"

#include <wx/button.h>
#include <wx/generic/statbmpg.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>

#include "app/Interaction.h"
#include "app/WindowFont.h"
#include "components/UrlLabel.h"
#include "help/Icons.h"

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

TFormAbout::TFormAbout(wxWindow* parent, TInteraction& interaction)
    : wxDialog(parent, wxID_ANY, Utf8("关于Quorvel"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  SetFont(MakeWindowFont(Utf8("宋体"), 12));
  SetIcons(AboutIconBundle());

  Bevel1 = new wxStaticBox(this, wxID_ANY, wxEmptyString, wxPoint(8, 8), wxSize(297, 161));
  // Drawn from the top-left corner at 32 x 32, neither stretched nor centred in its box.
  Image1 = new wxGenericStaticBitmap(this, wxID_ANY, AboutIconBundle().GetIcon(wxSize(32, 32)),
                                     wxPoint(24, 16), wxSize(33, 41));
  Image1->SetScaleMode(wxGenericStaticBitmap::Scale_None);
  Label1 = new wxStaticText(this, wxID_ANY, Utf8("Quorvel " QUORVEL_AUTHOR), wxPoint(88, 32));
  Label1->SetFont(MakeWindowFont(Utf8("宋体"), 16));

  UrlLabel1 = new TUrlLabel(this, wxID_ANY, interaction, wxPoint(88, 80));
  UrlLabel1->SetLabel(Utf8(QUORVEL_CONTACT));
  UrlLabel1->SetUrl(std::string("mailto:") + QUORVEL_CONTACT);
  UrlLabel1->SetFont(MakeWindowFont("MS Sans Serif", 16, wxFONTSTYLE_NORMAL, true));
  UrlLabel1->SetForegroundColour(wxColour(0, 0, 255));

  Label2 = new wxStaticText(this, wxID_ANY, Utf8("欢迎提出改进意见，希望本软件对您有帮助"), wxPoint(40, 120));
  OKBtn = new wxButton(this, wxID_OK, Utf8("确定(&O)"), wxPoint(103, 180), wxSize(75, 25));
  OKBtn->SetDefault();
  OKBtn->SetFocus();

  // No cancel button: Escape does nothing, while the close button still ends the dialog.
  SetEscapeId(wxID_NONE);
  SetClientSize(313, 214);
  CentreOnScreen();
  Bind(wxEVT_SHOW, &TFormAbout::OnShow, this);
}

// GTK measures a label in its own font only once the label is on screen; before that the
// auto-size uses another font's metrics. Fitting again when the dialog shows keeps the labels
// the size of their captions.
void TFormAbout::OnShow(wxShowEvent& event) {
  if (event.IsShown())
    for (wxWindow* label : {static_cast<wxWindow*>(Label1), static_cast<wxWindow*>(Label2)}) {
      label->InvalidateBestSize();
      label->SetSize(label->GetBestSize());
    }
  event.Skip();
}

void ShowAboutBox(wxWindow* owner, TInteraction& interaction) {
  TFormAbout dialog(owner, interaction);
  interaction.ShowModal(dialog);
}
