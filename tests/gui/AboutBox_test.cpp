// The About box as described, its keys and buttons, and that each showing builds a new one.
#include "help/AboutBox.h"

#include <gtest/gtest.h>

#include <regex>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/generic/statbmpg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <functional>

#include "ScriptedInteraction.h"
#include "ui/UrlLabel.h"

namespace {

std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

bool IsTopLevelWindow(const wxWindow* window) {
  for (const wxWindow* top : wxTopLevelWindows)
    if (top == window) return true;
  return false;
}

// Runs the real modal loop and drives it with steps queued inside it; a step that finds the
// dialog still open at the end closes it, so a fault cannot hang the run.
class TModalDriver : public TScriptedInteraction {
 public:
  std::vector<std::function<void(wxDialog&)>> Steps;
  std::vector<const wxDialog*> Shown;

  int ShowModal(wxDialog& dialog) override {
    Shown.push_back(&dialog);
    ModalDialogs.push_back(Text(dialog.GetTitle()));
    // Open means shown as well: on Windows a dialog ended by a step stays modal, hidden, until
    // its loop next turns, and ending it again would overwrite its result.
    for (auto& step : Steps)
      dialog.CallAfter([&dialog, &step] {
        if (dialog.IsModal() && dialog.IsShown()) step(dialog);
      });
    dialog.CallAfter([&dialog] {
      if (dialog.IsModal() && dialog.IsShown()) dialog.EndModal(-1);
    });
    return dialog.ShowModal();
  }
};

void PressEscape(wxDialog& dialog) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_ESCAPE;
  key.SetEventObject(&dialog);
  dialog.ProcessWindowEvent(key);
}

void ClickOk(wxDialog& dialog) {
  auto& about = static_cast<TAboutBox&>(dialog);
  wxCommandEvent click(wxEVT_BUTTON, about.OkButton->GetId());
  click.SetEventObject(about.OkButton);
  about.OkButton->ProcessWindowEvent(click);
}

TEST(AboutBox, DescriptionPlacesTheSixControls) {
  TScriptedInteraction user;
  TAboutBox about(nullptr, user);
  EXPECT_EQ(Text(about.GetTitle()), "关于Quorvel");
  EXPECT_EQ(about.GetClientSize(), wxSize(313, 214));
  EXPECT_FALSE(about.HasFlag(wxMINIMIZE_BOX));
  EXPECT_FALSE(about.HasFlag(wxMAXIMIZE_BOX));
  EXPECT_FALSE(about.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(about.HasFlag(wxCLOSE_BOX));
  EXPECT_TRUE(about.GetIcons().GetIcon(wxSize(32, 32)).IsOk());

  struct TPlace {
    const char* Name;
    wxWindow* Control;
    wxPoint Position;
    wxSize Size;  // wxDefaultSize: sized to its caption
  };
  const TPlace places[] = {
      {"Border", about.Border, {8, 8}, {297, 161}},
      {"Icon", about.Icon, {24, 16}, {33, 41}},
      {"ProductLabel", about.ProductLabel, {88, 32}, wxDefaultSize},
      {"VersionLabel", about.VersionLabel, {88, 56}, wxDefaultSize},
      {"ContactLink", about.ContactLink, {88, 80}, wxDefaultSize},
      {"WelcomeLabel", about.WelcomeLabel, {40, 120}, wxDefaultSize},
      {"OkButton", about.OkButton, {103, 180}, {75, 25}},
  };
  wxWindowList::compatibility_iterator child = about.GetChildren().GetFirst();
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.Name);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetData(), place.Control) << "description order";
    child = child->GetNext();
    EXPECT_EQ(place.Control->GetPosition(), place.Position);
    const wxSize size = place.Size != wxDefaultSize ? place.Size : place.Control->GetBestSize();
    EXPECT_EQ(place.Control->GetSize(), size);
  }

  EXPECT_EQ(about.Icon->GetScaleMode(), wxGenericStaticBitmap::Scale_None);
  EXPECT_EQ(about.Icon->GetBitmap().GetSize(), wxSize(32, 32));
  EXPECT_EQ(Text(about.ProductLabel->GetLabel()), "Quorvel " QUORVEL_AUTHOR);
  // The version as the build names it: numbers and dots.
  EXPECT_EQ(Text(about.VersionLabel->GetLabel()), "版本 " QUORVEL_VERSION);
  EXPECT_TRUE(std::regex_match(QUORVEL_VERSION, std::regex("[0-9]+(\\.[0-9]+)+"))) << QUORVEL_VERSION;
  EXPECT_EQ(Text(about.ContactLink->GetLabel()), QUORVEL_CONTACT);
  EXPECT_EQ(about.ContactLink->GetUrl(), "mailto:" QUORVEL_CONTACT);
  EXPECT_EQ(about.ContactLink->GetForegroundColour(), wxColour(0, 0, 255));
  EXPECT_TRUE(about.ContactLink->GetFont().GetUnderlined());
  EXPECT_EQ(Text(about.WelcomeLabel->GetLabel()), "欢迎提出改进意见，希望本软件对您有帮助");
  EXPECT_EQ(Text(about.OkButton->GetLabel()), "确定(&O)");
  EXPECT_EQ(about.GetDefaultItem(), about.OkButton);
  EXPECT_EQ(about.OkButton->GetId(), wxID_OK);
  EXPECT_EQ(about.GetEscapeId(), wxID_NONE);
}

TEST(AboutBox, CentredOnTheScreen) {
  TScriptedInteraction user;
  TAboutBox about(nullptr, user);
  const wxRect screen = wxDisplay(0u).GetClientArea();
  const wxRect frame = about.GetRect();
  // The window manager's frame may shift the outer rectangle by a few pixels.
  EXPECT_NEAR(frame.x + frame.width / 2, screen.x + screen.width / 2, 8);
  EXPECT_NEAR(frame.y + frame.height / 2, screen.y + screen.height / 2, 16);
}

TEST(AboutBox, EscapeLeavesItOpenWhileOkAndTheCloseButtonEndIt) {
  struct TCase {
    const char* Name;
    std::vector<std::function<void(wxDialog&)>> Steps;
    int Result;
  };
  const TCase cases[] = {
      {"Escape, then OK", {PressEscape, ClickOk}, wxID_OK},
      {"Escape, then the close button", {PressEscape, [](wxDialog& d) { d.Close(); }}, wxID_CANCEL},
      {"Escape alone", {PressEscape}, -1},  // still open when the driver ends it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModalDriver user;
    user.Steps = c.Steps;
    TAboutBox about(nullptr, user);
    EXPECT_EQ(user.ShowModal(about), c.Result);
  }
}

TEST(AboutBox, EachShowingBuildsAFreshDialogAndDestroysIt) {
  struct TSeen {
    std::string Url, Caption;
    wxPoint OkAt;
    bool operator==(const TSeen&) const = default;
  };
  std::vector<TSeen> seen;
  TModalDriver user;
  // The first showing spoils its dialog; the second must see none of it.
  user.Steps = {[&](wxDialog& dialog) {
                  auto& about = dynamic_cast<TAboutBox&>(dialog);
                  seen.push_back({about.ContactLink->GetUrl(), Text(about.ProductLabel->GetLabel()),
                                  about.OkButton->GetPosition()});
                  // On screen, the labels are the size of their captions in their own fonts.
                  for (wxWindow* label :
                       std::initializer_list<wxWindow*>{about.ProductLabel, about.ContactLink, about.WelcomeLabel}) {
                    label->InvalidateBestSize();
                    EXPECT_EQ(label->GetSize(), label->GetBestSize()) << Text(label->GetLabel());
                  }
                  about.ContactLink->Click();  // the link works inside the open dialog and leaves it open
                  EXPECT_TRUE(dialog.IsModal());
                  about.ContactLink->SetUrl("spoilt");
                  about.ProductLabel->SetLabel("spoilt");
                  about.OkButton->Move(0, 0);
                },
                ClickOk};
  ShowAboutBox(nullptr, user);
  ShowAboutBox(nullptr, user);
  const TSeen described{"mailto:" QUORVEL_CONTACT, "Quorvel " QUORVEL_AUTHOR, {103, 180}};
  EXPECT_EQ(seen, (std::vector<TSeen>{described, described}));
  EXPECT_EQ(user.ModalDialogs, (std::vector<std::string>{"关于Quorvel", "关于Quorvel"}));
  EXPECT_EQ(user.Opened, (std::vector<std::string>{"mailto:" QUORVEL_CONTACT, "mailto:" QUORVEL_CONTACT}));
  for (const wxDialog* shown : user.Shown) EXPECT_FALSE(IsTopLevelWindow(shown));
}

}  // namespace
