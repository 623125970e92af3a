// A text label that acts as a link: hand cursor, underlined text, and a click that hands its
// Url to the desktop shell before raising the ordinary click event.
#pragma once

#include <wx/event.h>
#include <wx/generic/stattextg.h>

#include <string>

class TInteraction;

// Raised after the shell has been handed the Url; a wxCommandEvent, so it travels up to the
// parent windows like a button's click.
wxDECLARE_EVENT(UrlLabelClickEvent, wxCommandEvent);

// Built on the generic label because the GTK label has no window of its own: it would
// neither receive the mouse clicks nor show a cursor of its own.
class TUrlLabel : public wxGenericStaticText {
 public:
  // After the base label's construction sets, in this order: the hand cursor, the font style
  // underline alone, pure bright green, the caption "MyWebSite" and the Url "http://".
  // The shell is reached through interaction, which must outlive the label.
  TUrlLabel(wxWindow* parent, wxWindowID id, TInteraction& interaction,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  // The target handed to the shell, UTF-8; any text, taken as it is. Setting it changes
  // nothing else (no repaint).
  const std::string& GetUrl() const { return FUrl; }
  void SetUrl(const std::string& url) { FUrl = url; }

  // Hands Url to the desktop shell (the outcome is not examined), then raises the click event.
  // A mouse click on the label calls it.
  virtual void Click();

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  TInteraction& FInteraction;
  std::string FUrl;
  bool FPressed = false;
};
