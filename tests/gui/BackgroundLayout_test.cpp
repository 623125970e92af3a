// The source editor's background layout: done to the end in idle-time slices, and no repaint it
// asks for is lost, whether the work runs to its end or the idle events stop half-way.
#include "app/BackgroundLayout.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Counts the repaints asked of the toolkit's window (held ones included, then once more when
// they are done).
class TCountingCtrl : public TBackgroundLayoutCtrl {
 public:
  using TBackgroundLayoutCtrl::TBackgroundLayoutCtrl;
  void Refresh(bool eraseBackground, const wxRect* rect) override {
    ++Refreshes;
    TBackgroundLayoutCtrl::Refresh(eraseBackground, rect);
  }
  int Refreshes = 0;
};

class BackgroundLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    Frame = new wxFrame(nullptr, wxID_ANY, "layout", wxDefaultPosition, wxSize(400, 300));
    Editor = new TCountingCtrl(Frame);
    Editor->SetWrapMode(wxSTC_WRAP_WORD);
    // No blinking caret: its timer's repaints would be counted with the held one.
    Editor->SetCaretPeriod(0);
    Frame->Show();
    Frame->SendSizeEvent();
    // Lines of words that wrap to several rows at this width, far more than one slice lays out.
    std::string line;
    while (line.size() < 300) line += "word ";
    std::string text;
    for (int i = 0; i < LineCount; ++i) text += line + "\n";
    Editor->AppendText(wxString::FromUTF8(text));
  }
  void TearDown() override { Frame->Destroy(); }

  static constexpr int LineCount = 20000;
  wxFrame* Frame = nullptr;
  TCountingCtrl* Editor = nullptr;
};

TEST_F(BackgroundLayoutTest, WrapsEveryLineAndLeavesNoRepaintWaiting) {
  int rounds = 0;
  while (wxTheApp->ProcessIdle()) ASSERT_LT(++rounds, 100000) << "the background layout never ended";
  ASSERT_GT(rounds, 1) << "the layout was done in one slice: the text is too short to test slices";
  EXPECT_FALSE(Editor->RepaintWaiting());
  // What the background wrapped, read from the rows each line takes on screen: asking a line's
  // wrap count would lay the line out on demand and hide work the background left undone.
  std::vector<int> heights;
  for (int line = 0; line < LineCount; line += 997)
    heights.push_back(Editor->VisibleFromDocLine(line + 1) - Editor->VisibleFromDocLine(line));
  const int lastHeight = Editor->VisibleFromDocLine(LineCount) - Editor->VisibleFromDocLine(LineCount - 1);
  const int screenRows = Editor->VisibleFromDocLine(LineCount);
  const int rows = Editor->WrapCount(0);  // laid out now: the rows a line of this text needs
  EXPECT_GT(rows, 1);
  for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(heights[i], rows) << "line " << i * 997;
  EXPECT_EQ(lastHeight, rows);
  EXPECT_EQ(screenRows, LineCount * rows);
}

TEST_F(BackgroundLayoutTest, HeldRepaintComesWhenIdleTimeStops) {
  // Slices until one holds its repaint (it came soon after the one before) with work left.
  int rounds = 0;
  while (!Editor->RepaintWaiting()) {
    ASSERT_TRUE(wxTheApp->ProcessIdle()) << "the layout ended before a slice held a repaint";
    ASSERT_LT(++rounds, 1000);
  }
  Editor->Refreshes = 0;
  wxMilliSleep(2 * TBackgroundLayoutCtrl::RedrawDelay.count());
  // Timers only: an idle event would run a slice, which repaints by itself.
#ifdef _WIN32
  // The toolkit's yield leaves the timer's message in the queue there: it is handed out as the
  // window's own loop would.
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&message);
#else
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  loop.YieldFor(wxEVT_CATEGORY_TIMER);
#endif
  EXPECT_FALSE(Editor->RepaintWaiting());
  EXPECT_EQ(Editor->Refreshes, 1);
}

}  // namespace
