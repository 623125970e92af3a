// The link label.
#include "ui/UrlLabel.h"

#include <wx/app.h>
#include <wx/font.h>

#include "ui/Interaction.h"

wxDEFINE_EVENT(UrlLabelClickEvent, wxCommandEvent);

TUrlLabel::TUrlLabel(wxWindow* parent, wxWindowID id, TInteraction& interaction, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxGenericStaticText(parent, id, wxEmptyString, pos, size, style), FInteraction(interaction) {
  SetCursor(wxCursor(wxCURSOR_HAND));
  wxFont font = GetFont();
  font.SetStyle(wxFONTSTYLE_NORMAL);
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  font.SetStrikethrough(false);
  font.SetUnderlined(true);
  SetFont(font);
  SetForegroundColour(wxColour(0, 255, 0));
  SetLabel("MyWebSite");
  FUrl = "http://";

  Bind(wxEVT_LEFT_DOWN, &TUrlLabel::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &TUrlLabel::OnLeftUp, this);
}

void TUrlLabel::Click() {
  // The shell always comes first; a click handler runs after it and cannot prevent it.
  FInteraction.ShellOpen(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, FUrl);
  wxCommandEvent event(UrlLabelClickEvent, GetId());
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// A click is a press and a release of the left button, both over the label. The toolkits
// deliver the release to the window that had the press, wherever the pointer went.
void TUrlLabel::OnLeftDown(wxMouseEvent& event) {
  FPressed = true;
  event.Skip();
}

void TUrlLabel::OnLeftUp(wxMouseEvent& event) {
  const bool wasPressed = FPressed;
  FPressed = false;
  event.Skip();
  if (wasPressed && GetClientRect().Contains(event.GetPosition())) Click();
}
