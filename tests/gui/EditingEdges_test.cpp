// Edges of the editing commands through the real window: Replace while the preview is shown, a
// link inside the page in the preview, Replace All beside bytes carried as escapes and at line
// ends, the note a failed Save leaves, the title of a file whose name is no text or holds control
// characters, whole words of a regular expression beside the plain search's, and an updater
// that cannot run.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <fstream>

#include "Keys.h"
#include "MainWindowFixture.h"
#include "RecordingBrowser.h"
#include "TempFolder.h"
#include "app/FindReplace.h"
#include "app/Preview.h"
#include "help/Updater.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

class EditingEdgesTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    fs::remove(Window->PreviewFile());
    Window->SourceEditor->MarkSaved();
    MainWindowFixture::TearDown();
  }
  TFindDialog& Ask(const std::string& text, bool replace, const std::string& replacement = "", bool regex = false,
                   bool wholeWord = false) {
    Choose(replace ? Window->ReplaceItem : Window->FindItem);
    TFindDialog& box = *Window->FindDialog;
    box.FindText->ChangeValue(wxString::FromUTF8(text));
    box.ReplaceText->ChangeValue(wxString::FromUTF8(replacement));
    box.MatchCaseBox->SetValue(true);
    box.WholeWordBox->SetValue(wholeWord);
    box.RegularExpressionBox->SetValue(regex);
    return box;
  }
  void Press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
  }
  void SelectTab(int index) {
    Window->Tabs->SetSelection(static_cast<size_t>(index));
    wxTheApp->ProcessPendingEvents();
  }
  fs::path Write(const fs::path& name, const std::string& bytes) {
    const fs::path file = Folder.Path() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Shown() { return Utf8(Window->SourceEditor->GetText()); }

  TTempFolder Folder{"quorvel-edges-"};
};

// The preview follows every change of the source while it is shown: the Replace box stays up
// when the user goes to the 预览 tab, and its buttons still change the source.
TEST_F(EditingEdgesTest, ReplaceFromTheBoxWhileThePreviewIsShownRefreshesIt) {
  auto browser = std::make_unique<TRecordingBrowser>();
  TRecordingBrowser& urls = *browser;
  Window->SetPreviewBrowser(std::move(browser));
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "Replace All" : "Replace");
    Window->SourceEditor->SetWholeText(TPageText("<p>old</p>\r\n"));
    Window->SourceEditor->SetSelection(3, 6);  // the match, as Find leaves it
    TFindDialog& box = Ask("old", true, "new");
    SelectTab(1);
    const std::size_t shown = urls.Urls.size();
    Press(all ? box.ReplaceAllButton : box.ReplaceButton);
    ASSERT_EQ(Window->SourceEditor->GetWholeText().Bytes, "<p>new</p>\r\n");
    // Either the preview shows the new text or the source tab is back in front.
    if (Window->Tabs->GetSelection() == 1) {
      EXPECT_GT(urls.Urls.size(), shown);
      EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), Window->SourceEditor->GetFileText().Bytes);
    }
    SelectTab(0);
  }
}

// A link to a place in the page itself (a table of contents) moves in the preview, as it does in a
// browser showing the saved file: it is not handed to the desktop as the page's folder.
TEST_F(EditingEdgesTest, InPageLinkStaysInThePreview) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine here has no browser engine";
#endif
  const fs::path page = Write("page.htm",
                              "<html><head><meta charset=\"utf-8\"></head><body><a id=\"toc\" href=\"#end\">end</a>"
                              "<div style=\"height:3000px\"></div><p id=\"end\">end</p></body></html>");
  Window->OpenFile(page);
  Window->Show();
  SelectTab(1);
  auto* view = static_cast<wxWebView*>(Window->PreviewBrowser().WebView());
  ASSERT_NE(view, nullptr);
  const auto script = [&](const std::string& text) {
    wxString result;
    return view->RunScript(wxString::FromUTF8(text), &result) ? Utf8(result) : std::string();
  };
  // The view shows about:blank, complete, until the page's load has begun: the page's own link
  // tells that the page is there.
  ASSERT_TRUE(WaitUntil(
      [&] { return !view->IsBusy() && script("document.getElementById('toc') ? document.readyState : ''") == "complete"; },
      20000));
  script("document.getElementById('toc').click()");
  WaitUntil([&] { return !User.Opened.empty(); }, 1500);
  EXPECT_TRUE(User.Opened.empty()) << User.Opened.front();
  EXPECT_NE(script("String(window.scrollY)"), "0");
  // Still the preview's copy, which holds the text being edited, not the saved file.
  EXPECT_EQ(Utf8(view->GetCurrentURL()), PreviewUrl(Window->PreviewFile()) + "#end");
}

// Replace All beside bytes that are no character of the page's encoding: what Save writes reads
// back as the text the editor showed, or Save says it cannot. A GB18030 byte left alone by a
// removed space joins the next letter into a character; a UTF-16 page left with one byte of a
// lone surrogate shifts every code unit after it.
TEST_F(EditingEdgesTest, ReplaceAllBesideEscapedBytesSavesWhatItShows) {
  struct TCase {
    const char* Name;
    std::string Bytes, Search;
  } cases[] = {
      {"GB18030", "<p>\x81 A</p>\r\n", " "},
      {"UTF-16", std::string("\xFF\xFE<\0p\0>\0\0\xD8x\0<\0/\0p\0>\0", 20), "\xF4\x8F\xBF\x98"},  // U+10FFD8: byte D8
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = Write(std::string(c.Name) + ".htm", c.Bytes);
    Window->OpenFile(file);
    TFindDialog& box = Ask(c.Search, true, "");
    Press(box.ReplaceAllButton);
    ASSERT_EQ(Utf8(Window->StatusBar->GetStatusText(0)), "已替换 1 处");
    const std::string shown = Shown();
    const std::size_t errors = User.Errors.size();
    Choose(Window->SaveItem);
    if (User.Errors.size() > errors) continue;  // refused: nothing lost
    Window->OpenFile(file);
    EXPECT_EQ(Shown(), shown) << "bytes saved: " << LoadFileBytes(file).size();
  }
}

// After a Save that failed, the status bar does not still read 已保存 from the save before it.
TEST_F(EditingEdgesTest, FailedSaveLeavesNoSavedNote) {
  const fs::path sub = Folder.Path() / "site";
  fs::create_directory(sub);
  User.FileAnswers.push_back({true, sub / "page.htm"});
  Choose(Window->SaveItem);
  ASSERT_EQ(Utf8(Window->StatusBar->GetStatusText(0)), "已保存");
  Type("<p>more</p>");
  fs::remove_all(sub);  // the folder goes (a removed stick, a network share gone)
  Choose(Window->SaveItem);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(Utf8(Window->StatusBar->GetStatusText(0)), "已保存");
  EXPECT_EQ(Utf8(Window->GetTitle()), "page.htm* - Quorvel");
}

#ifndef _WIN32
// A file's name is the user's to see, but it is no text of the program's: a name that is not
// UTF-8 still gives a title, and control characters (a line break, an escape) do not reach it.
TEST_F(EditingEdgesTest, TitleOfAFileWhoseNameIsNoPlainText) {
  struct TCase {
    const char* Name;
    std::string FileName;
  } cases[] = {{"Latin-1 name", "caf\xe9.htm"}, {"control characters", "a\nb\x1b[2J\x07.htm"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->OpenFile(Write(c.FileName, "<p>x</p>"));
    const std::string title = Utf8(Window->GetTitle());
    EXPECT_EQ(title.substr(title.size() < 10 ? 0 : title.size() - 10), " - Quorvel") << title;
    EXPECT_EQ(title.find_first_of(std::string("\n\x1b\x07", 3)), std::string::npos) << title;
  }
}
#endif

// Replace All of an empty match at each line's end reaches the last line too, when no line break
// ends the page (as a file saved without one opens).
TEST_F(EditingEdgesTest, ReplaceAllAtLineEndsReachesTheLastLine) {
  Window->OpenFile(Write("open.htm", "<p>a</p>\r\n<p>b</p>"));
  TFindDialog& box = Ask("$", true, ";", true);
  Press(box.ReplaceAllButton);
  EXPECT_EQ(Shown(), "<p>a</p>;\r\n<p>b</p>;");
  EXPECT_EQ(Utf8(Window->StatusBar->GetStatusText(0)), "已替换 2 处");
}

// Replace, one match at a time, replaces an empty match as Replace All does.
TEST_F(EditingEdgesTest, ReplaceTakesEmptyMatchesOneByOne) {
  Window->SourceEditor->SetWholeText(TPageText("a\r\nb\r\n"));
  Window->SourceEditor->GotoPos(0);
  TFindDialog& box = Ask("^", true, "> ", true);
  for (int i = 0; i < 4 && Window->SourceEditor->GetWholeText().Bytes.find("> ") == std::string::npos; ++i)
    Press(box.ReplaceButton);
  EXPECT_NE(Window->SourceEditor->GetWholeText().Bytes.find("> "), std::string::npos);
}

// Whole word finds the same words with and without a regular expression.
TEST_F(EditingEdgesTest, WholeWordIsTheSameWithARegularExpression) {
  // The pages below are UTF-8 text.
  Window->SourceEditor->SetEncoding(TPageEncoding{TPageEncoding::Utf8, {}, false});
  struct TCase {
    std::string Page, Word;
    bool Found;
  } cases[] = {{"<p>用 中文 写</p>\r\n", "中文", true}, {"<p>a café b</p>\r\n", "caf", false}};
  for (const TCase& c : cases) {
    for (const bool regex : {false, true}) {
      SCOPED_TRACE(c.Word + (regex ? " as expression" : " as text"));
      Window->SourceEditor->SetWholeText(TPageText(c.Page));
      Window->SourceEditor->GotoPos(0);
      Ask(c.Word, false, "", regex, true);
      Choose(Window->FindNextItem);
      EXPECT_EQ(Utf8(Window->SourceEditor->GetSelectedText()) == c.Word, c.Found);
    }
  }
}

#ifndef _WIN32
// 在线升级 with an updater that cannot run (no execute permission, as an unpacked archive or a
// copy from a FAT stick leaves it): the shell would start nothing and say nothing.
TEST(EditingEdgesUpdater, UpdaterThatCannotRunIsSaidSo) {
  TTempFolder folder("quorvel-updater-");
  const fs::path updater = folder.Path() / "PlugInUpdate";
  std::ofstream(updater) << "#!/bin/sh\n";
  fs::permissions(updater, fs::perms::owner_read | fs::perms::owner_write);
  TScriptedInteraction user;
  StartUpdater(nullptr, user, updater);
  EXPECT_TRUE(user.Started.empty());
  ASSERT_EQ(user.Messages.size(), 1u);
  EXPECT_NE(user.Messages[0].find(PathToUtf8(updater)), std::string::npos);
}
#endif

}  // namespace
