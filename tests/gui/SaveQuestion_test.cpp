// The save question through the real message box: Escape answers neither Yes nor No, and the
// command it interrupted is abandoned with the document kept.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "MessageBoxes.h"
#include "ScriptedInteraction.h"
#include "app/SourceEditor.h"
#include "app/MainWindow.h"
#include "ui/AskYesNo.h"

namespace {

// The scripted user, but the question goes to the real box.
class TRealQuestion : public TScriptedInteraction {
 public:
  int AskYesNo(const std::string& text, const std::string& caption) override {
    Questions.push_back({text, caption});
    return ::AskYesNo(text, caption);
  }
};

TEST(SaveQuestionBox, EscapeKeepsTheWindowAndTheText) {
  TRealQuestion user;
  auto* window = new TMainWindow(user);
  window->Show();
  window->SourceEditor->DocumentEnd();
  window->SourceEditor->AddText("<p>mine</p>");
  const std::string text = window->SourceEditor->GetFileText().Bytes;

  // Once the box is on screen, press Escape in it as the user would.
  enum { Waiting, Escaped, Answered } step = Waiting;
  wxLongLong escapedAt = 0;
  int upAfterEscape = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (step == Answered || !FrontMessageBox()) return;
    if (step == Waiting) {
      wxUIActionSimulator().Char(WXK_ESCAPE);
      step = Escaped;
      escapedAt = wxGetLocalTimeMillis();
      return;
    }
    // Still up a while after Escape. The system's Yes/No box on Windows takes no Escape:
    // it is answered Yes, and the save dialog that brings up is cancelled, which abandons the
    // command too. Elsewhere Escape must have closed it; Return ends the test's wait all the same.
#ifdef _WIN32
    if (wxGetLocalTimeMillis() - escapedAt < 500) return;
#else
    if (wxGetLocalTimeMillis() - escapedAt < 1500) return;  // a loaded machine may take its time
#endif
    ++upAfterEscape;
#ifdef _WIN32
    user.FileAnswers.push_back({false, {}});
#endif
    wxUIActionSimulator().Char(WXK_RETURN);
    step = Answered;
  });
  timer.Start(50);
  for (wxMenuItem* command : {window->ExitItem, window->NewItem}) {
    wxCommandEvent event(wxEVT_MENU, command->GetId());
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
    step = Waiting;
  }
  timer.Stop();

#ifdef _WIN32
  EXPECT_EQ(upAfterEscape, 2);
  EXPECT_EQ(user.FileDialogs.size(), 2u);
#else
  EXPECT_EQ(upAfterEscape, 0);
#endif
  ASSERT_EQ(user.Questions.size(), 2u);
  EXPECT_FALSE(wxPendingDelete.Member(window));
  EXPECT_EQ(window->SourceEditor->GetFileText().Bytes, text);
  EXPECT_TRUE(window->SourceEditor->GetModified());
  window->SourceEditor->MarkSaved();
  window->Destroy();
  wxTheApp->ProcessPendingEvents();
}

}  // namespace
