// The preview shows the page as a browser shows the saved file: relative images and styles from
// the page's folder, checked in the web view's own document; it follows the program's changes
// while it is shown; and a link it does not show goes to the desktop, the preview staying.
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/webview.h>

#include <fstream>

#include "Keys.h"
#include "MainWindowFixture.h"
#include "RecordingBrowser.h"
#include "TempFolder.h"
#include "app/Preview.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "ui/AskYesNo.h"

namespace fs = std::filesystem;

namespace {

class PreviewShowsPageTest : public MainWindowFixture {
 protected:
  PreviewShowsPageTest() : MainWindowFixture(TPlugIns::Built) {}
  void TearDown() override {
    fs::remove(Window->PreviewFile());
    MainWindowFixture::TearDown();
  }
  void SelectTab(int index) {
    Window->Tabs->SetSelection(static_cast<size_t>(index));
    wxTheApp->ProcessPendingEvents();
  }
  // Writes a page with a stylesheet and an image beside it, and opens it.
  // The page's folder has a name a URL must escape: a space, '#', '%', '?' and Chinese.
  fs::path OpenPageWithNeighbours() {
    fs::create_directories(Dir);
    std::ofstream(Dir / "style.css") << "body { background-color: rgb(1, 2, 3); }\n";
    wxImage dot(3, 2);
    EXPECT_TRUE(dot.SaveFile(WxOfPath(Dir / "dot.png"), wxBITMAP_TYPE_PNG));
    const fs::path page = Dir / "page.htm";
    std::ofstream(page, std::ios::binary)
        << "<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<link rel=\"stylesheet\" href=\"style.css\">\r\n"
           "</head>\r\n<body><img src=\"dot.png\"><a id=\"next\" href=\"other.htm\">next</a></body>\r\n</html>\r\n";
    User.FileAnswers.push_back({true, page});
    Choose(Window->OpenItem);
    return page;
  }
  wxWebView* View() { return static_cast<wxWebView*>(Window->PreviewBrowser().WebView()); }
  // The script's result in the preview's document; empty when it could not run.
  std::string Script(const std::string& script) {
    wxString result;
    if (!View()->RunScript(wxString::FromUTF8(script), &result)) return {};
    return std::string(result.utf8_str());
  }
  bool Loaded() {
    return !View()->IsBusy() && Script("document.readyState + (document.images.length ? document.images[0].complete : '')") == "completetrue";
  }

  TTempFolder Folder{"quorvel-preview-"};
  const fs::path Dir = Folder.Path() / PathFromUtf8("网页 #1 %41?");
};

TEST_F(PreviewShowsPageTest, RelativeImageAndStylesheetComeFromThePagesFolder) {
#ifdef _WIN32
  // Seen in the Windows GUI stage: the script call never returned.
  GTEST_SKIP() << "Wine here has no browser engine: the web view stays blank and runs no script";
#endif
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  const fs::path page = OpenPageWithNeighbours();
  Window->Show();
  SelectTab(1);
  ASSERT_NE(View(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }, 20000));
  EXPECT_EQ(Script("document.images[0].naturalWidth + 'x' + document.images[0].naturalHeight"), "3x2");
  EXPECT_EQ(Script("getComputedStyle(document.body).backgroundColor"), "rgb(1, 2, 3)");
  // The copy is still where the preview has always been, and the page itself is untouched.
  EXPECT_EQ(std::string(View()->GetCurrentURL().utf8_str()), PreviewUrl(Window->PreviewFile()));
  EXPECT_EQ(LoadFileBytes(page).find("<base"), std::string::npos);
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes.find("<base"), std::string::npos);

  // A link the preview does not show itself goes to the desktop; the preview stays.
  Script("document.getElementById('next').click()");
  ASSERT_TRUE(WaitUntil([&] { return !User.Opened.empty(); }, 10000));
  EXPECT_EQ(User.Opened, (std::vector<std::string>{PreviewUrl(Dir / "other.htm")}));
  WaitUntil([&] { return false; }, 300);
  EXPECT_EQ(std::string(View()->GetCurrentURL().utf8_str()), PreviewUrl(Window->PreviewFile()));
  EXPECT_EQ(Script("document.images.length"), "1");
  Window->SourceEditor->MarkSaved();
}

TEST_F(PreviewShowsPageTest, PreviewFollowsPlugInStepsUndoAndNewWhileShown) {
  auto browser = std::make_unique<TRecordingBrowser>();
  TRecordingBrowser& urls = *browser;
  Window->SetPreviewBrowser(std::move(browser));
  SelectTab(1);
  ASSERT_EQ(urls.Urls.size(), 1u);
  const std::string before = Window->SourceEditor->GetFileText().Bytes;
  ChoosePlugIn(PlugInFile("Counter"));
  const std::string stepped = Window->SourceEditor->GetFileText().Bytes;
  ASSERT_NE(stepped, before);
  // Each change shows at once: the copy rewritten and the view sent to it again.
  EXPECT_EQ(urls.Urls.size(), 2u);
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), stepped);
  Choose(Window->UndoItem);
  EXPECT_EQ(urls.Urls.size(), 3u);
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), before);
  User.YesNoAnswers.push_back(IdNo);
  Choose(Window->NewItem);
  EXPECT_EQ(urls.Urls.size(), 4u);
  // On the source tab nothing is previewed.
  SelectTab(0);
  Choose(Window->NewItem);
  EXPECT_EQ(urls.Urls.size(), 5u);  // the blank page on leaving, nothing after
  EXPECT_EQ(urls.Urls.back(), "about:blank");
}

TEST_F(PreviewShowsPageTest, SavingANewPageWhileShownTakesItsFolder) {
  // A new page written with images beside where it is saved: once saved from the 预览 tab, the
  // preview resolves them there at once, as it does after switching tabs.
  auto browser = std::make_unique<TRecordingBrowser>();
  TRecordingBrowser& urls = *browser;
  Window->SetPreviewBrowser(std::move(browser));
  SelectTab(1);
  ASSERT_EQ(urls.Urls.size(), 1u);
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()).find("<base"), std::string::npos);
  const fs::path page = Folder.Path() / "saved.htm";
  User.FileAnswers.push_back({true, page});
  Choose(Window->SaveItem);
  ASSERT_EQ(Window->FileName(), page);
  EXPECT_EQ(urls.Urls.size(), 2u);
  EXPECT_NE(LoadFileBytes(Window->PreviewFile()).find("<base href=\"" + PreviewUrl(page) + "\">"), std::string::npos);
}

TEST_F(PreviewShowsPageTest, FramesOfThePageLoadInThePreview) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine here has no browser engine: the web view stays blank and runs no script";
#endif
  // A page of frames shows them as a browser does: the frames' pages load inside the preview,
  // none is sent to the desktop's browser; a link followed afterwards still is.
  fs::create_directories(Dir);
  // The frame's page tells the page it has come (a file's page may not look into another's).
  std::ofstream(Dir / "inner.htm") << "<html><body><script>parent.postMessage('inner', '*')</script></body></html>";
  const fs::path page = Dir / "frames.htm";
  std::ofstream(page, std::ios::binary)
      << "<html><head><meta charset=\"utf-8\"><script>addEventListener('message', e => document.title = e.data)"
         "</script></head><body><iframe src=\"inner.htm\"></iframe><a id=\"next\" href=\"other.htm\">next</a>"
         "</body></html>";
  User.FileAnswers.push_back({true, page});
  Choose(Window->OpenItem);
  Window->Show();
  SelectTab(1);
  ASSERT_NE(View(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !View()->IsBusy() && Script("document.readyState") == "complete"; }, 20000));
  EXPECT_TRUE(WaitUntil([&] { return Script("document.title") == "inner"; }, 5000));
  EXPECT_EQ(User.Opened, std::vector<std::string>());
  Script("document.getElementById('next').click()");
  ASSERT_TRUE(WaitUntil([&] { return !User.Opened.empty(); }, 10000));
  EXPECT_EQ(User.Opened, (std::vector<std::string>{PreviewUrl(Dir / "other.htm")}));
  EXPECT_EQ(std::string(View()->GetCurrentURL().utf8_str()), PreviewUrl(Window->PreviewFile()));
  Window->SourceEditor->MarkSaved();
}

TEST_F(PreviewShowsPageTest, LinkFollowedWhileThePageLoadsGoesToTheDesktop) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine here has no browser engine: the web view stays blank and runs no script";
#endif
  // The page clicks its link as it is read, long before it has ended loading (its image comes
  // after): the link goes where a link followed later goes, and the preview stays.
  fs::create_directories(Dir);
  wxImage dot(3, 2);
  ASSERT_TRUE(dot.SaveFile(WxOfPath(Dir / "dot.png"), wxBITMAP_TYPE_PNG));
  const fs::path page = Dir / "early.htm";
  std::ofstream(page, std::ios::binary)
      << "<html><head><meta charset=\"utf-8\"></head><body><a id=\"next\" href=\"other.htm\">next</a>"
         "<script>document.getElementById('next').click()</script><img src=\"dot.png\"></body></html>";
  User.FileAnswers.push_back({true, page});
  Choose(Window->OpenItem);
  Window->Show();
  SelectTab(1);
  ASSERT_NE(View(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !User.Opened.empty(); }, 10000));
  EXPECT_EQ(User.Opened, (std::vector<std::string>{PreviewUrl(Dir / "other.htm")}));
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }, 20000));
  EXPECT_EQ(std::string(View()->GetCurrentURL().utf8_str()), PreviewUrl(Window->PreviewFile()));
  Window->SourceEditor->MarkSaved();
}

}  // namespace
