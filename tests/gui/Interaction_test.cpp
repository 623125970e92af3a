// Paths between the toolkit and the file calls: a name from a file dialog reaches the disk with
// every character, through the window too, and the error box's text is readable UTF-8.
#include "ui/Interaction.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

// Chinese, a character whose second CP936 byte has the backslash's code (乗 = 81 5C), and
// characters that no Chinese ANSI code page can spell.
const char* const Names[] = {"首页.htm", "乗.htm", "한글 ῷ.htm"};

// The names in folder, in UTF-8.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(PathToUtf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DialogPath, KeepsEveryCharacterOnItsWayToTheFileAndBack) {
  TTempFolder folder("quorvel-dialog-");
  const wxString site = WxOfPath(folder.Path()) + wxFILE_SEP_PATH + wxString::FromUTF8("网站 文件");
  ASSERT_TRUE(fs::create_directory(PathOfWx(site)));
  for (const char* name : Names) {
    // What the dialog hands back: the toolkit's string of the chosen path.
    const wxString chosen = site + wxFILE_SEP_PATH + wxString::FromUTF8(name);
    const fs::path path = PathOfWx(chosen);
    EXPECT_EQ(WxOfPath(path), chosen);
    SaveFileBytes(path, "<p>\xCA\xD7\xD2\xB3</p>\r\n");
    EXPECT_EQ(LoadFileBytes(path), "<p>\xCA\xD7\xD2\xB3</p>\r\n");
  }
  std::vector<std::string> expected(std::begin(Names), std::end(Names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(PathOfWx(site)), expected);
}

class ForeignDocument : public MainWindowFixture {
 protected:
  void Type(const std::string& text) {
    Window->SourceEditor->DocumentEnd();
    Window->SourceEditor->AddText(wxString::FromUTF8(text));
  }
  TTempFolder Folder{"quorvel-window-"};
  const fs::path Site = Folder.Path() / PathFromUtf8("网站 文件");
};

TEST_F(ForeignDocument, SavedUnderItsNameAndOpenedAgainThroughTheWindow) {
  fs::create_directory(Site);
  const fs::path page = Site / PathFromUtf8("首页.htm");
  Type("<p>你好</p>");
  User.FileAnswers.push_back({true, page});
  Choose(Window->SaveItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(NamesIn(Site), std::vector<std::string>{"首页.htm"});
  const std::string saved = LoadFileBytes(page);
  EXPECT_NE(saved.find("</html>\r\n<p>\xC4\xE3\xBA\xC3</p>"), std::string::npos) << saved;  // GB18030/936, CR LF

  Choose(Window->NewItem);
  User.FileAnswers.push_back({true, page});
  Choose(Window->OpenItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(Window->FileName(), page);
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, saved);
  // The dialog proposes the name confirmed last, as it is.
  User.FileAnswers.push_back({false, {}});
  Choose(Window->OpenItem);
  EXPECT_EQ(User.FileDialogs.back().Proposed, page);
}

TEST_F(ForeignDocument, FailedSaveShowsThePathAndTheSystemsReasonAsReadableText) {
  const fs::path page = Site / PathFromUtf8("首页.htm");  // the folder does not exist
  Type("<p>x</p>");
  User.FileAnswers.push_back({true, page});
  Choose(Window->SaveItem);
  ASSERT_EQ(User.Errors.size(), 1u);
  const std::string& text = User.Errors[0].Text;
  const std::string start = "Cannot create file \"" + PathToUtf8(page) + "\". ";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The box shows UTF-8: text in any other encoding comes out of the conversion empty.
  const wxString shown = wxString::FromUTF8(text);
  EXPECT_FALSE(shown.empty());
  EXPECT_GT(shown.length(), wxString::FromUTF8(start).length() + 1) << text;
  EXPECT_TRUE(Window->SourceEditor->GetModified());
}

}  // namespace
