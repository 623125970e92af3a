// The encoding commands through the real window: a page's bytes reopened in another encoding, a
// page saved converted to another, and Undo across both.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "app/EncodingMenu.h"
#include "platform/TextFile.h"
#include "text/CodePage.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  return bytes;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

class EncodingMenuTest : public PageFolderFixture {
 protected:
  EncodingMenuTest() : PageFolderFixture("quorvel-encoding-menu-", TPlugIns::Built) {}
  void Open(const fs::path& path) {
    PageFolderFixture::Open(path);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  }
  // The item of the encoding shown as name in one of the encoding menu's lists.
  wxMenuItem* ItemOf(wxMenu* list, const std::string& name) {
    for (wxMenuItem* item : list->GetMenuItems())
      if (item->GetItemLabelText().utf8_string() == name) return item;
    ADD_FAILURE() << name << " is not listed";
    return list->FindItemByPosition(0);
  }
  void Reopen(const std::string& name) { Choose(ItemOf(Window->EncodingMenu().ReopenMenu, name)); }
  void SaveIn(const std::string& name) { Choose(ItemOf(Window->EncodingMenu().SaveInMenu, name)); }
  void Select(const std::string& utf8) {
    const std::string text = Shown();
    const std::size_t at = text.find(utf8);
    ASSERT_NE(at, std::string::npos) << utf8;
    Window->SourceEditor->SetSelection(static_cast<long>(at), static_cast<long>(at + utf8.size()));
  }
  std::string Shown() { return Window->SourceEditor->GetText().utf8_string(); }
  std::string EncodingField() { return Window->StatusBar->GetStatusText(1).utf8_string(); }
};

// The File menu holds the encoding submenu before Exit, each list naming every encoding.
TEST_F(EncodingMenuTest, FileMenuListsTheEncodings) {
  const TEncodingMenu& menu = Window->EncodingMenu();
  const std::size_t count = Window->FileMenu->GetMenuItemCount();
  EXPECT_EQ(Window->FileMenu->FindItemByPosition(count - 2)->GetSubMenu(), menu.Menu);
  EXPECT_EQ(Window->FileMenu->FindItemByPosition(count - 1), Window->ExitItem);
  for (wxMenu* list : {menu.ReopenMenu, menu.SaveInMenu}) {
    ASSERT_EQ(list->GetMenuItemCount(), menu.Encodings.size());
    for (const char* name : {"UTF-8", "UTF-16 LE", "Big5", "Shift_JIS", "EUC-JP", "windows-1252"})
      EXPECT_NE(ItemOf(list, name), nullptr);
  }
}

// A short Big5 page without a declaration opens in the code page; reopened as Big5 it shows its
// text, saves the same bytes, and Undo takes the reopening back.
TEST_F(EncodingMenuTest, ReopenReadsTheBytesAgainAndUndoTakesItBack) {
  const std::string bytes = "<p>\xA4\xA4\xA4\xE5</p>\r\n";
  const fs::path file = Write("big5.htm", bytes);
  Open(file);
  ASSERT_EQ(EncodingField(), DocumentCodePageName()) << "the row needs a page the detector leaves in the code page";
  const std::string before = Shown();
  Reopen("Big5");
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(Shown(), "<p>中文</p>\r\n");
  EXPECT_EQ(EncodingField(), "Big5");
  EXPECT_TRUE(Window->UndoItem->IsEnabled());
  EXPECT_EQ(Window->SourceEditor->GetCurrentPos(), 0);
  // Typed text is stored in the new encoding.
  Type("文");
  Choose(Window->SaveItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), bytes + "\xA4\xE5");
  Choose(Window->UndoItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(EncodingField(), DocumentCodePageName());
  EXPECT_EQ(Shown(), before);
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  Choose(Window->SaveItem);
  EXPECT_EQ(LoadFileBytes(file), bytes);
}

// A UTF-16 page reopened in the code page and then in UTF-16 again reads its own bytes: the line
// breaks of the wrong reading, halves of code units, go back as they were read.
TEST_F(EncodingMenuTest, ReopenInAWrongEncodingAndBackReadsTheSameBytes) {
  const std::string bytes = "\xFF\xFE" + Utf16Le(u"<p>你好</p>\r\n<p>一</p>\r\n");
  const fs::path file = Write("utf16.htm", bytes);
  Open(file);
  ASSERT_EQ(EncodingField(), "UTF-16 LE");
  Reopen(DocumentCodePageName());
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  Reopen("UTF-16 LE");
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(Shown(), "<p>你好</p>\r\n<p>一</p>\r\n");
  Choose(Window->SaveItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), bytes);
}

// Save in another encoding converts the page; what the encoding cannot hold is named by its line
// and nothing is written.
TEST_F(EncodingMenuTest, SaveInConvertsOrNamesTheLineAndWritesNothing) {
  if (DocumentToUtf8("\xD6\xD0") != "中") GTEST_SKIP() << "the rows hold GB bytes; the code page is " << DocumentCodePageName();
  const std::string bytes = "<p>abc</p>\r\n<p>\xD6\xD0\xCE\xC4</p>\r\n";
  const fs::path file = Write("gb.htm", bytes);
  Open(file);
  SaveIn("windows-1252");
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("Line 2 "), std::string::npos) << User.Errors[0].Text;
  EXPECT_NE(User.Errors[0].Text.find("nothing was written"), std::string::npos) << User.Errors[0].Text;
  User.Errors.clear();
  EXPECT_EQ(LoadFileBytes(file), bytes);
  EXPECT_EQ(EncodingField(), DocumentCodePageName());

  const struct {
    const char* Encoding;
    std::string Saved;
  } rows[] = {
      {"UTF-8", "<p>abc</p>\r\n<p>中文</p>\r\n"},
      {"UTF-16 BE", "\xFE\xFF" + Utf16Be(u"<p>abc</p>\r\n<p>中文</p>\r\n")},
      {"Big5", "<p>abc</p>\r\n<p>\xA4\xA4\xA4\xE5</p>\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Encoding);
    SaveIn(row.Encoding);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(LoadFileBytes(file), row.Saved);
    EXPECT_EQ(EncodingField(), row.Encoding);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Shown(), "<p>abc</p>\r\n<p>中文</p>\r\n");
  }
  // A new page whose name dialog is cancelled keeps its encoding and writes nothing.
  Choose(Window->NewItem);
  User.FileAnswers.push_back({false, {}});
  SaveIn("UTF-8");
  EXPECT_TRUE(User.Errors.empty());
  EXPECT_EQ(EncodingField(), DocumentCodePageName());
}

// Undo after a plug-in step and a save in another encoding brings back the step's snapshot in
// the encoding it was taken in.
TEST_F(EncodingMenuTest, UndoWorksAcrossASaveInAnotherEncoding) {
  if (DocumentToUtf8("\xD6\xD0") != "中") GTEST_SKIP() << "the rows hold GB bytes; the code page is " << DocumentCodePageName();
  const std::string bytes = "<p>\xD6\xD0\xCE\xC4</p>\r\n";
  const fs::path file = Write("gb.htm", bytes);
  Open(file);
  Select("中文");
  ChoosePlugIn(PlugInFile("Bold"));
  ASSERT_TRUE(User.Messages.empty()) << User.Messages[0];
  SaveIn("UTF-8");
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), "<p><b>中文</b></p>\r\n");
  Choose(Window->UndoItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(EncodingField(), DocumentCodePageName());
  EXPECT_EQ(Shown(), "<p>中文</p>\r\n");
  Choose(Window->SaveItem);
  EXPECT_EQ(LoadFileBytes(file), bytes);
}

}  // namespace
