// The main window's preview tab and Help menu: switching tabs writes and navigates, About and
// the updater go through the window's commands, the window carries its icon.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MainWindowFixture.h"
#include "RecordingBrowser.h"
#include "TempFolder.h"
#include "app/Preview.h"
#include "help/Updater.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

class MainWindowPreview : public MainWindowFixture {
 protected:
  MainWindowPreview() : MainWindowFixture(TPlugIns::Built) {}
  void SetUp() override {
    MainWindowFixture::SetUp();
    fs::remove(Window->PreviewFile());
  }
  void TearDown() override {
    fs::remove(Window->PreviewFile());
    MainWindowFixture::TearDown();
  }
  // The window's preview goes to a recording browser; its list of places is the one to check.
  void Record() {
    auto browser = std::make_unique<TRecordingBrowser>();
    Recorder = browser.get();
    Window->SetPreviewBrowser(std::move(browser));
  }
  const std::vector<std::string>& Urls() const {
    static const std::vector<std::string> none;
    return Recorder != nullptr ? Recorder->Urls : none;
  }
  // Selects a tab as the user does: the page control raises its change event.
  void SelectTab(int index) {
    Window->Tabs->SetSelection(static_cast<size_t>(index));
    wxTheApp->ProcessPendingEvents();
  }

  TRecordingBrowser* Recorder = nullptr;
};

TEST_F(MainWindowPreview, EachEntryWritesWhatSaveWouldAndLeavingGoesBlank) {
  Record();
  const fs::path file = fs::temp_directory_path() / ("tmp" + std::to_string(getpid()) + ".htm");
  ASSERT_EQ(Window->PreviewFile(), file);
#ifdef _WIN32
  // The drive and any Chinese folder name spelled as the URL table of the preview tests shows.
  const std::string url = PreviewUrl(file);
#else
  // The address as the user would write it: the temporary folder's path holds nothing a URL
  // must escape.
  const std::string url = "file://" + file.string();
#endif
  Type("\xE4\xB8\xAD\xE6\x96\x87\n<p>a</p>");  // Chinese text and a lone LF
  SelectTab(1);
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), Window->SourceEditor->GetFileText().Bytes);
  EXPECT_NE(LoadFileBytes(Window->PreviewFile()).find("\xD6\xD0\xCE\xC4\r\n<p>a</p>"), std::string::npos);

  SelectTab(0);
  Type("<p>b</p>");
  SelectTab(1);  // entering again rewrites with the current text
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), Window->SourceEditor->GetFileText().Bytes);
  EXPECT_EQ(Urls(), (std::vector<std::string>{url, "about:blank", url}));
  // Writing the preview is not saving the document.
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  EXPECT_TRUE(Window->FileName().empty());
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(MainWindowPreview, PlantedLinkIsLeftAloneAndThePreviewShowsAFileOfItsOwn) {
  Record();
  const fs::path fixed = Window->PreviewFile();
  const fs::path victim = fs::path(fixed).concat(".victim");
  std::ofstream(victim, std::ios::binary) << "precious";
  if (!PlantLink(victim, fixed)) GTEST_SKIP() << "this system lets no test make a symbolic link";
  SelectTab(1);
  EXPECT_TRUE(User.Errors.empty());
  EXPECT_EQ(LoadFileBytes(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(fixed));
  const fs::path own = Window->PreviewFile();
  ASSERT_NE(own, fixed);
  EXPECT_EQ(LoadFileBytes(own), Window->SourceEditor->GetFileText().Bytes);
  EXPECT_EQ(Urls(), std::vector<std::string>{"file://" + own.string()});
  fs::remove(victim);
  fs::remove(fixed);
  fs::remove(own);
}

TEST_F(MainWindowPreview, WebViewIsMadeOnlyWhenThePreviewIsFirstEntered) {
  EXPECT_EQ(Window->PreviewBrowser().WebView(), nullptr);
  EXPECT_TRUE(Window->PreviewTab->GetChildren().empty());
  SelectTab(1);
  ASSERT_NE(Window->PreviewBrowser().WebView(), nullptr);
  EXPECT_EQ(Window->PreviewBrowser().WebView()->GetParent(), Window->PreviewTab);
  EXPECT_TRUE(fs::exists(Window->PreviewFile()));
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(MainWindowFixture, PreviewHandsOnlyWebMailAndPageLinksToTheDesktop) {
  // A page's script clicks its links unasked, while it loads and after: what goes to the desktop
  // is what a browser shows, never a program or script on disk, nor a scheme another program
  // has claimed. None of them is shown in the preview.
  const std::vector<std::string> forDesktop = {"https://example.org/a?b#c", "HTTP://example.org/",
                                               "mailto:a@example.org", "file:///site/other.htm",
                                               "file:///C:/site/%E9%A6%96.HTML?x#end", "file:///site%3F/a%23.htm"};
  const std::vector<std::string> refused = {"file:///site/run.sh",   "file:///C:/site/setup.exe",
                                            "file:///site/a.htm.lnk", "file:///site/a%2Ehtm%2Ebat",
                                            "file:///site/",          "javascript:alert(1)",
                                            "ms-msdt:/id",            "x-odd:run",
                                            "data:text/html,x",       "no scheme"};
  for (const std::vector<std::string>* urls : {&forDesktop, &refused})
    for (const std::string& url : *urls) EXPECT_FALSE(Window->PreviewBrowser().Shows(url)) << url;
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(User.Opened, forDesktop);
}

TEST_F(MainWindowFixture, AboutIsShownModallyAnewForEachCommand) {
  Choose(Window->AboutItem);
  Choose(Window->AboutItem);
  EXPECT_EQ(User.ModalDialogs, (std::vector<std::string>{"关于Quorvel", "关于Quorvel"}));
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(MainWindowFixture, OnlineUpgradeStartsTheUpdaterOrSaysThereIsNoneAndChangesNothingElse) {
  const std::vector<TPlugInInfo> plugIns = Window->PlugInList();
  const std::size_t items = Window->PlugInMenu->GetMenuItemCount();
  Choose(Window->UpgradeItem);
  // The tests' plug-in folder holds a stand-in updater on some systems only.
  if (fs::is_regular_file(UpdaterPath())) {
    EXPECT_EQ(User.Started, (std::vector<std::string>{PathToUtf8(UpdaterPath())}));
    EXPECT_TRUE(User.Messages.empty());
  } else {
    EXPECT_TRUE(User.Started.empty());
    ASSERT_EQ(User.Messages.size(), 1u);
    EXPECT_EQ(User.Messages[0], std::string(NoUpdaterText) + "\n" + PathToUtf8(UpdaterPath()));
  }
  EXPECT_TRUE(User.Errors.empty());
  // The plug-in menu stays as it was built at start-up.
  EXPECT_EQ(Window->PlugInList(), plugIns);
  EXPECT_EQ(Window->PlugInMenu->GetMenuItemCount(), items);
  EXPECT_FALSE(Window->SourceEditor->GetModified());
}

TEST_F(MainWindowFixture, WindowCarriesTheApplicationIcon) {
  const wxIconBundle& icons = Window->GetIcons();
  EXPECT_TRUE(icons.GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());
  EXPECT_TRUE(icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).IsOk());
}

}  // namespace
