// The window never waits for the scan of the plug-in folder: it is shown and used while
// libraries that hang at load are asked, the 插件 menu fills as the scan answers and says what
// it waits for, and Exit closes the window meanwhile.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "platform/SystemPaths.h"
#include "plugins/PlugInHost.h"
#include "ui/AskYesNo.h"

namespace {

// A plug-in folder of the test's own: a plug-in that answers, two libraries that hang at load
// while the test runs, and a plug-in after them.
class THangingPlugIns {
 public:
  THangingPlugIns() {
    Add("Echo", "a");
    Add("HangAtLoad", "b");
    Add("HangAtLoad", "c");
    Add("Counter", "d");
    SetHang("1");
  }
  ~THangingPlugIns() { SetHang(nullptr); }
  std::string Dir() const { return PathToUtf8(FFolder.Path()) + PathDelimiter(); }

 private:
  void Add(const std::string& plugIn, const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(QUORVEL_TEST_BIN_DIR) / "PlugIns" / PlugInFile(plugIn),
                               FFolder.Path() / PlugInFile(name));
  }
  // The hosts the scan starts inherit it.
  static void SetHang(const char* value) {
#ifdef _WIN32
    _putenv_s("QUORVEL_TEST_HANG_AT_LOAD", value != nullptr ? value : "");
#else
    if (value != nullptr) setenv("QUORVEL_TEST_HANG_AT_LOAD", value, 1);
    else unsetenv("QUORVEL_TEST_HANG_AT_LOAD");
#endif
  }
  TTempFolder FFolder{"quorvel_hanging_plugins_"};
};

std::vector<std::string> MenuNames(TMainWindow& window) {
  std::vector<std::string> names;
  for (const TPlugInInfo& plugIn : window.PlugInList()) names.push_back(plugIn.Name);
  return names;
}

// Once the window is shown, waits until the scan is asking the first hanging library.
bool WaitForTheHang(TMainWindow& window) {
  return WaitUntil([&] {
    return window.PlugInScanItem() != nullptr &&
           window.PlugInScanItem()->GetItemLabelText().utf8_string().find(PlugInFile("b")) != std::string::npos;
  }, 20000);
}

TEST(PlugInScan, TheWindowIsUsedWhileLibrariesHangAndTheMenuFillsAsTheScanAnswers) {
  THangingPlugIns folder;
  TScriptedInteraction user;
  auto* window = new TMainWindow(user, folder.Dir());
  window->Show();
  EXPECT_TRUE(window->PlugInScanRunning()) << "the window was made only after the scan";

  // The plug-in that answered is in the menu; the menu's last item and the status bar say
  // which library the scan waits for.
  ASSERT_TRUE(WaitForTheHang(*window)) << "the menu never named the library the scan waits for";
  EXPECT_EQ(MenuNames(*window), std::vector<std::string>{"Echo"});
  ASSERT_EQ(window->PlugInMenu->GetMenuItemCount(), 2u);
  EXPECT_FALSE(window->PlugInScanItem()->IsEnabled());
  EXPECT_NE(window->StatusBar->GetStatusText(0).utf8_string().find(PlugInFile("b")), std::string::npos);

  // A command is answered while the scan still waits.
  window->SourceEditor->DocumentEnd();
  window->SourceEditor->AddText("typed");
  user.YesNoAnswers.push_back(IdNo);
  wxCommandEvent newPage(wxEVT_MENU, window->NewItem->GetId());
  newPage.SetEventObject(window);
  window->ProcessWindowEvent(newPage);
  EXPECT_EQ(window->SourceEditor->GetFileText().Bytes, Template);
  EXPECT_TRUE(window->PlugInScanRunning()) << "the command waited for the scan";

  // Once the hanging libraries are given up, the menu holds every plug-in that answered, in
  // order, and nothing of the scan is left.
  ASSERT_TRUE(WaitUntil([&] { return !window->PlugInScanRunning(); }, 60000));
  EXPECT_EQ(MenuNames(*window), (std::vector<std::string>{"Echo", "Counter"}));
  ASSERT_EQ(window->PlugInMenu->GetMenuItemCount(), 2u);
  EXPECT_EQ(window->PlugInMenu->FindItemByPosition(1)->GetItemLabelText(), "Counter");
  EXPECT_EQ(window->PlugInScanItem(), nullptr);
  EXPECT_EQ(window->StatusBar->GetStatusText(0), "");
  EXPECT_TRUE(user.Errors.empty());
  window->Destroy();
  wxTheApp->ProcessIdle();
}

TEST(PlugInScan, ExitClosesTheWindowWithoutWaitingForAHangingLibrary) {
  THangingPlugIns folder;
  TScriptedInteraction user;
  auto* window = new TMainWindow(user, folder.Dir());
  bool destroyed = false;
  window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == window) destroyed = true;
    event.Skip();
  });
  window->Show();
  ASSERT_TRUE(WaitForTheHang(*window));

  const auto start = std::chrono::steady_clock::now();
  wxCommandEvent exit(wxEVT_MENU, window->ExitItem->GetId());
  exit.SetEventObject(window);
  window->ProcessWindowEvent(exit);
  wxTheApp->ProcessIdle();
  const auto taken = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(destroyed);
  // The hanging library is given up with its host at once, not when its time to answer runs out.
  EXPECT_LT(taken, ScanAnswerTime);
  EXPECT_TRUE(user.Questions.empty());
}

}  // namespace
