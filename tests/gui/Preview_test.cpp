// The preview tab: the file's name and URL, what entering and leaving the tab write and
// navigate to, the refusal to write through a planted link, and the browser made on first use.
#include "app/Preview.h"
#include "RecordingBrowser.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "app/SourceEditor.h"
#include "common/AppFolders.h"
#include "platform/DynamicLibrary.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

TEST(PreviewFileName, TempFolderTmpNumberHtm) {
  struct TCase {
    std::string Dir;
    long Number;
    std::string Path;
  };
  const TCase cases[] = {
      {"/tmp/", 852, "/tmp/tmp852.htm"},
      {"C:\\TEMP\\", 852, "C:\\TEMP\\tmp852.htm"},
      {"/var/tmp/", 7, "/var/tmp/tmp7.htm"},
      {"/tmp/", -40, "/tmp/tmp-40.htm"},
      {"", 1, "tmp1.htm"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MakePreviewFileName(c.Dir, c.Number).string(), c.Path);
}

TEST(PreviewFileName, UrlEscapesWhatAFileUrlCannotHold) {
  struct TCase {
    std::string Path, Url;
  };
  std::vector<TCase> cases = {
      {"/tmp/tmp852.htm", "file:///tmp/tmp852.htm"},
      {"/home/u v/a#b?c%d.htm", "file:///home/u%20v/a%23b%3Fc%25d.htm"},
      {"/tmp/\xE9\xA2\x84\xE8\xA7\x88.htm", "file:///tmp/%E9%A2%84%E8%A7%88.htm"},
      {"/tmp/a-b_c.d~e", "file:///tmp/a-b_c.d~e"},
  };
  if (PathDelimiter() == '\\') {
    cases.push_back({"C:\\TEMP\\tmp852.htm", "file:///C:/TEMP/tmp852.htm"});
    // A Chinese user name in the temporary folder: the characters' UTF-8, not code-page bytes.
    cases.push_back({"C:\\Users\\张三\\AppData\\Local\\Temp\\tmp852.htm",
                     "file:///C:/Users/%E5%BC%A0%E4%B8%89/AppData/Local/Temp/tmp852.htm"});
  } else {
    cases.push_back({"/tmp/back\\slash", "file:///tmp/back%5Cslash"});
  }
  for (const TCase& c : cases) EXPECT_EQ(PreviewUrl(PathFromUtf8(c.Path)), c.Url) << c.Path;
}

class PreviewTab : public testing::Test {
 protected:

  // Runs the tab change and counts how often the text was asked for.
  void Change(int tab, const std::string& bytes) {
    PreviewTabChanged(
        tab,
        [&] {
          ++TextReads;
          return bytes;
        },
        Path, Browser);
  }

  TTempFolder Folder{"quorvel-preview-"};
  const fs::path& Dir = Folder.Path();
  fs::path Path = Dir / "tmp852.htm";
  TRecordingBrowser Browser;
  int TextReads = 0;
};

TEST_F(PreviewTab, EnteringWritesTheBytesAndNavigatesToTheFileLeavingGoesBlank) {
  // GB18030 text, CR LF and lone line ends, a byte that is no character: all kept as given.
  const std::string first = "<html><body>\xD6\xD0\xCE\xC4\r\n\x80\xFF\n</body></html>\r";
  const std::string second = "<p>\xB5\xDA\xB6\xFE</p>\r\n";
  Change(1, first);
  EXPECT_EQ(LoadFileBytes(Path), first);
  Change(0, "unused");
  Change(1, second);  // entering again rewrites and navigates again
  EXPECT_EQ(LoadFileBytes(Path), second);
  const std::string url = PreviewUrl(Path);
  EXPECT_EQ(Browser.Urls, (std::vector<std::string>{url, "about:blank", url}));
  EXPECT_EQ(TextReads, 2);
}

TEST_F(PreviewTab, OtherTabsDoNothing) {
  for (int tab : {-1, 2, 5}) Change(tab, "x");
  EXPECT_TRUE(Browser.Urls.empty());
  EXPECT_EQ(TextReads, 0);
  EXPECT_FALSE(fs::exists(Path));
}

TEST_F(PreviewTab, WriteFailureRaisesAndDoesNotNavigate) {
  Path = Dir / "no-such-folder" / "tmp852.htm";
  EXPECT_THROW(Change(1, "text"), TQuorvelError);
  EXPECT_TRUE(Browser.Urls.empty());
}

// A link planted at the fixed name is not written through: the preview goes to a private file
// of its own beside it, and stays there for the next entries.
TEST_F(PreviewTab, PlantedLinkIsNotWrittenThroughAndThePreviewStillWorks) {
  const fs::path fixed = Path;
  const fs::path victim = Dir / "victim.txt";
  std::ofstream(victim, std::ios::binary) << "precious";
  if (!PlantLink(victim, fixed)) GTEST_SKIP() << "this system lets no test make a symbolic link";
  Change(1, "first");
  EXPECT_TRUE(fs::is_symlink(fixed));
  EXPECT_EQ(LoadFileBytes(victim), "precious");
  ASSERT_NE(Path, fixed);
  EXPECT_EQ(Path.parent_path(), Dir);
  EXPECT_EQ(LoadFileBytes(Path), "first");
  EXPECT_EQ((fs::status(Path).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
  const fs::path own = Path;
  Change(1, "second");
  EXPECT_EQ(Path, own);
  EXPECT_EQ(LoadFileBytes(own), "second");
  EXPECT_EQ(Browser.Urls, (std::vector<std::string>{"file://" + own.string(), "file://" + own.string()}));
}

// A relative temporary folder: the file and the address name the same place, under the
// current folder.
TEST_F(PreviewTab, RelativeNameIsWrittenAndShownAtTheSamePlace) {
  if (PathDelimiter() == '\\') GTEST_SKIP() << "only TMPDIR of a POSIX system gives a relative temporary folder";
  fs::create_directory(Dir / "rel");
  const fs::path saved = fs::current_path();
  fs::current_path(Dir);
  Path = "rel/tmp852.htm";
  Change(1, "text");
  fs::current_path(saved);
  EXPECT_EQ(Path, Dir / "rel/tmp852.htm");
  EXPECT_EQ(LoadFileBytes(Dir / "rel/tmp852.htm"), "text");
  EXPECT_EQ(Browser.Urls, std::vector<std::string>{"file://" + Dir.string() + "/rel/tmp852.htm"});
}

TEST_F(PreviewTab, FileHoldsWhatTheEditorSaves) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "editor");
  auto* editor = new TSourceEditor(frame, frame->GetFont());
  // Mixed line ends come back as CR LF; the Chinese text stays in the document code page.
  editor->LoadFileText(TFileText("<title>\xD4\xA4\xC0\xC0</title>\n<p>a</p>\rend"));
  PreviewTabChanged(
      1, [&] { return editor->GetFileText().Bytes; }, Path, Browser);
  EXPECT_EQ(LoadFileBytes(Path), editor->GetFileText().Bytes);
  EXPECT_EQ(LoadFileBytes(Path), "<title>\xD4\xA4\xC0\xC0</title>\r\n<p>a</p>\r\nend");
  frame->Destroy();
}

TEST(PreviewBrowser, WebViewIsMadeAtTheFirstNavigationAndFillsThePage) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "preview", wxDefaultPosition, wxSize(400, 300));
  auto* page = new wxPanel(frame);
  TPreviewBrowser browser(page);
  EXPECT_EQ(browser.WebView(), nullptr);
  EXPECT_TRUE(page->GetChildren().empty());

  browser.Navigate("about:blank");  // nothing to blank yet
  EXPECT_EQ(browser.WebView(), nullptr);
  browser.Navigate("data:text/html,<p>page</p>");
  wxWindow* view = browser.WebView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetParent(), page);
  frame->SendSizeEvent();
  page->Layout();
  EXPECT_EQ(view->GetSize(), page->GetClientSize());

  browser.Navigate("about:blank");
  EXPECT_EQ(browser.WebView(), view);  // one view for the life of the page
  EXPECT_EQ(page->GetChildren().size(), 1u);
  frame->Destroy();
}

// On Windows the system's web view is linked into the program: there is no module to miss.
#ifndef _WIN32
TEST(PreviewBrowser, ModuleMissingOrForeignRaisesNamingItAndLeavesThePageEmpty) {
  const fs::path dir = fs::temp_directory_path() / ("quorvel-module-" + std::to_string(GetProcessNumber()));
  fs::create_directories(dir);
  const fs::path notALibrary = dir / (std::string("QuorvelWebView") + LibrarySuffix());
  std::ofstream(notALibrary, std::ios::binary) << "not a library";
  // A real library of the build that has no web view in it: a test plug-in.
  const fs::path plugInDir = GetAppDir() / "PlugIns";
  const std::vector<fs::path> plugIns = ListLibraryFiles(plugInDir / "");
  ASSERT_FALSE(plugIns.empty());
  // The empty path stands for a program that cannot tell its own folder.
  for (const fs::path& module : {dir / (std::string("absent") + LibrarySuffix()), notALibrary, plugInDir / plugIns.front(), fs::path()}) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "preview");
    auto* page = new wxPanel(frame);
    TPreviewBrowser browser(page, module);
    const std::string url = "data:text/html,<p>page</p>";
    try {
      browser.Navigate(url);
      ADD_FAILURE() << "no error for " << module;
    } catch (const TQuorvelError& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + PathToUtf8(module) + "\""), std::string::npos) << error.what();
    }
    EXPECT_EQ(browser.WebView(), nullptr);
    EXPECT_TRUE(page->GetChildren().empty());
    // Leaving the preview reports nothing more; entering it again tries again.
    EXPECT_NO_THROW(browser.Navigate("about:blank"));
    EXPECT_THROW(browser.Navigate(url), TQuorvelError);
    frame->Destroy();
  }
  fs::remove_all(dir);
}
#endif  // _WIN32

}  // namespace
