// The link label: its defaults, and that a click hands the Url to the shell before the click event.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "ScriptedInteraction.h"
#include "ui/UrlLabel.h"

namespace {

// Mouse input is built by hand and handed straight to the label, so the frame is never shown and
// no real pointer is needed. Panel and Label are children of Frame and go with it, which is why
// TearDown destroys only the frame.
class UrlLabelTest : public testing::Test {
 protected:
  void SetUp() override {
    Frame = new wxFrame(nullptr, wxID_ANY, "host");
    Panel = new wxPanel(Frame);
    // A parent font with every style set shows that the label's underline replaces them.
    wxFont styled = Panel->GetFont();
    styled.SetWeight(wxFONTWEIGHT_BOLD);
    styled.SetStyle(wxFONTSTYLE_ITALIC);
    styled.SetStrikethrough(true);
    Panel->SetFont(styled);
    Label = new TUrlLabel(Panel, wxID_ANY, User, wxPoint(10, 10));
    // Records how many targets the shell had been handed when the click event arrived.
    Panel->Bind(UrlLabelClickEvent, [this](wxCommandEvent& event) {
      ShellCallsAtClick.push_back(User.Opened.size());
      EXPECT_EQ(event.GetEventObject(), Label);
    });
  }
  void TearDown() override { Frame->Destroy(); }

  // ProcessWindowEvent runs the handlers before it returns, so a test can check the outcome right
  // after the call. Positions are relative to the label's top left corner.
  void Mouse(wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(Label);
    Label->ProcessWindowEvent(event);
  }

  TScriptedInteraction User;
  wxFrame* Frame = nullptr;
  wxPanel* Panel = nullptr;
  TUrlLabel* Label = nullptr;
  // One entry for each click event that reaches the panel, holding the size of User.Opened at that
  // moment. An entry of 0 would mean the event came before the shell had the target.
  std::vector<std::size_t> ShellCallsAtClick;
};

TEST_F(UrlLabelTest, NewLabelIsUnderlinedBrightGreenMyWebSiteWithHandCursorAndHttpUrl) {
  EXPECT_EQ(Label->GetLabel(), "MyWebSite");
  EXPECT_EQ(Label->GetUrl(), "http://");
  EXPECT_EQ(Label->GetForegroundColour(), wxColour(0, 255, 0));
  const wxFont font = Label->GetFont();
  EXPECT_TRUE(font.GetUnderlined());
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
  EXPECT_FALSE(font.GetStrikethrough());
  ASSERT_TRUE(Label->GetCursor().IsOk());
#ifdef __WXGTK__
  EXPECT_EQ(gdk_cursor_get_cursor_type(Label->GetCursor().GetCursor()), GDK_HAND2);
#endif
  // The label sizes itself to its caption.
  EXPECT_GT(Label->GetSize().GetWidth(), 0);
}

TEST_F(UrlLabelTest, ClickHandsUrlUnchangedToShellThenRaisesClick) {
  const std::string urls[] = {"http://", "", "mailto:quorvel@example.org",
                              "http://例子.example/路径?q=1&r=2"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Both records are emptied for each url, so the counts below belong to this click alone.
    User.Opened.clear();
    ShellCallsAtClick.clear();
    Label->SetUrl(url);
    Label->Click();
    EXPECT_EQ(User.Opened, std::vector<std::string>{url});
    // A single 1 proves two things: one click event arrived, and the target had already been
    // handed over. An event raised first would give {0}, and no event at all an empty vector.
    EXPECT_EQ(ShellCallsAtClick, std::vector<std::size_t>{1});
  }
}

TEST_F(UrlLabelTest, PressAndReleaseOverTheLabelIsOneClick) {
  Label->SetUrl("http://example.org/");
  const wxPoint inside(2, 2);
  // Five pixels past the right edge at the same height, so only the horizontal position separates
  // it from the inside point.
  const wxPoint outside(Label->GetSize().GetWidth() + 5, 2);
  struct TCase {
    const char* Name;
    std::vector<std::pair<wxEventType, wxPoint>> Events;
    std::size_t Clicks;
  };
  // The rows run in order on the same label, so a press left over from one would show in the next.
  // The release without a press follows the row that lets go outside, so it also checks that such
  // a release ends the press.
  const TCase cases[] = {
      {"press and release inside", {{wxEVT_LEFT_DOWN, inside}, {wxEVT_LEFT_UP, inside}}, 1},
      {"released away from the label", {{wxEVT_LEFT_DOWN, inside}, {wxEVT_LEFT_UP, outside}}, 0},
      {"release without a press", {{wxEVT_LEFT_UP, inside}}, 0},
      {"second release after one press",
       {{wxEVT_LEFT_DOWN, inside}, {wxEVT_LEFT_UP, inside}, {wxEVT_LEFT_UP, inside}},
       1},
      {"right button", {{wxEVT_RIGHT_DOWN, inside}, {wxEVT_RIGHT_UP, inside}}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    User.Opened.clear();
    ShellCallsAtClick.clear();
    for (const auto& [type, at] : c.Events) Mouse(type, at);
    EXPECT_EQ(User.Opened.size(), c.Clicks);
    EXPECT_EQ(ShellCallsAtClick.size(), c.Clicks);
    if (c.Clicks == 1) {
      // front() needs a non-empty vector; if the count above was wrong, that expectation has
      // failed but the test goes on.
      EXPECT_EQ(User.Opened.front(), "http://example.org/");
    }
  }
}

}  // namespace
