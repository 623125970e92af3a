// Pages in their own encoding through the real window: Open shows their text, Save and a
// plug-in's step write their own bytes, the status bar names the encoding, Undo and New bring
// the right one back.
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "platform/SystemPaths.h"
#include "RecordingBrowser.h"
#include "app/Preview.h"
#include "text/CodePage.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

const std::string Utf8Page =
    "<html><head><meta charset=\"utf-8\"></head>\r\n<body>UTF-8 页面：你好</body></html>\r\n";

class PageEncodingsTest : public PageFolderFixture {
 protected:
  PageEncodingsTest() : PageFolderFixture("quorvel-encodings-", TPlugIns::Built) {}
  // Selects the first occurrence of utf8 in the editor.
  void Select(const std::string& utf8) {
    const std::string text(Window->SourceEditor->GetText().utf8_str());
    const std::size_t at = text.find(utf8);
    ASSERT_NE(at, std::string::npos) << utf8;
    Window->SourceEditor->SetSelection(static_cast<long>(at), static_cast<long>(at + utf8.size()));
  }
  std::string Shown() { return std::string(Window->SourceEditor->GetText().utf8_str()); }
  std::string EncodingField() { return std::string(Window->StatusBar->GetStatusText(1).utf8_str()); }
  std::string Hint() { return std::string(Window->StatusBar->GetStatusText(0).utf8_str()); }
};

TEST_F(PageEncodingsTest, Utf8PageOpensReadableAndSavesItsOwnBytes) {
  const fs::path file = Write("utf8.htm", Utf8Page);
  Open(file);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_NE(Shown().find("UTF-8 页面：你好"), std::string::npos) << Shown();
  EXPECT_EQ(EncodingField(), "UTF-8");
  EXPECT_EQ(Hint(), "");
  // Typed Chinese text is stored as UTF-8, not as code-page bytes inside a UTF-8 file.
  Window->SourceEditor->DocumentEnd();
  Window->SourceEditor->AddText(wxString::FromUTF8("中文"));
  Choose(Window->SaveItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), Utf8Page + "中文");
}

// A plug-in gets the selection in the code page; what it returns goes into the page in the
// page's own encoding.
TEST_F(PageEncodingsTest, PlugInStepWritesThePagesOwnEncoding) {
  const struct {
    const char* File;
    std::string Bytes;
    const char* Selected;  // as the editor shows it
    std::string Saved;
    bool WineLacksItsRows = false;  // code pages 950 and 20932 there have no HKSCS and JIS X 0212
  } pages[] = {
      {"utf8.htm", Utf8Page, "你好",
       "<html><head><meta charset=\"utf-8\"></head>\r\n<body>UTF-8 页面：<b>你好</b></body></html>\r\n"},
      {"bom.htm", "\xEF\xBB\xBF<p>你好</p>\r\n", "你好", "\xEF\xBB\xBF<p><b>你好</b></p>\r\n"},
      {"big5.htm", "<meta charset=big5><p>\xA4\xA4\xA4\xE5</p>\r\n", "中文",
       "<meta charset=big5><p><b>\xA4\xA4\xA4\xE5</b></p>\r\n"},
      // Characters of three bytes, and codes of the NEC, IBM and HKSCS rows: the step takes
      // whole characters, so no lead byte is left outside the <b>.
      {"eucjp.htm", "<meta charset=euc-jp><p>\x8F\xB0\xA1\xB0\xA1</p>\r\n", "亜",
       "<meta charset=euc-jp><p>\x8F\xB0\xA1<b>\xB0\xA1</b></p>\r\n", true},
      {"sjis.htm", "<meta charset=shift_jis><p>\x87\x9A\xED\x40\xFA\x4A</p>\r\n", "纊",
       "<meta charset=shift_jis><p>\x87\x9A<b>\xED\x40</b>\xFA\x4A</p>\r\n"},
      {"hkscs.htm", "<meta charset=big5><p>\x88\x40\xA4\xA4</p>\r\n", "㇀",
       "<meta charset=big5><p><b>\x88\x40</b>\xA4\xA4</p>\r\n", true},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.File);
#ifdef _WIN32
    if (page.WineLacksItsRows) continue;
#endif
    const fs::path file = Write(page.File, page.Bytes);
    Open(file);
    Select(page.Selected);
    ChoosePlugIn(PlugInFile("Bold"));
    ASSERT_TRUE(User.Messages.empty()) << User.Messages[0];
    Choose(Window->SaveItem);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(LoadFileBytes(file), page.Saved);
    // Undo brings the page's own bytes back.
    Choose(Window->UndoItem);
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, page.Bytes);
    Choose(Window->SaveItem);
  }
}

// The status bar names each page's encoding; New goes back to the template in the code page.
// A byte that is no character, right before the selection, and the plug-in's first character
// would read as one other character once saved (GB18030 81 and 中 as 佒): the step is refused with
// the line named, and the page stays as it was shown. The selection carries the Pieces plug-in's
// fragment between DEL bytes; 81 7F is no character, so the page opens with the 81 apart.
TEST_F(PageEncodingsTest, StepThatWouldJoinAStrayByteToThePieceIsRefused) {
  const struct {
    const char* File;
    std::string Bytes;
    const char* Fragment;  // as the editor shows it
    bool WineLacksItsRows = false;
  } pages[] = {
      {"gb.htm", "<meta charset=gb2312>\r\n<p>\x81\x7F\xD6\xD0\x7F\x7F\x7F\x7F</p>\r\n", "中"},
      {"sjis.htm", "<meta charset=shift_jis>\r\n<p>\x81\x7F\x92\x86\x7F\x7F\x7F\x7F</p>\r\n", "中"},
      {"big5.htm", "<meta charset=big5>\r\n<p>\xA4\x7F\xA4\xA4\x7F\x7F\x7F\x7F</p>\r\n", "中"},
      {"eucjp.htm", "<meta charset=euc-jp>\r\n<p>\x8F\x7F\xB0\xA1\x7F\x7F\x7F\x7F</p>\r\n", "亜", true},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.File);
#ifdef _WIN32
    if (page.WineLacksItsRows) continue;
#endif
    Open(Write(page.File, page.Bytes));
    const std::string shown = Shown();
    Select(std::string("\x7F") + page.Fragment + "\x7F\x7F\x7F\x7F");
    User.Messages.clear();
    ChoosePlugIn(PlugInFile("Pieces"));
    ASSERT_EQ(User.Messages.size(), 1u);
    EXPECT_NE(User.Messages[0].find("第 2 行"), std::string::npos) << User.Messages[0];
    EXPECT_EQ(Shown(), shown);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, page.Bytes);
  }
}

TEST_F(PageEncodingsTest, StatusBarNamesTheEncodingOfEachPage) {
  const struct {
    const char* File;
    std::string Bytes;
    std::string Shown;
    const char* Field;
  } pages[] = {
      {"bom.htm", "\xEF\xBB\xBF<p>你好</p>", "<p>你好</p>", "UTF-8 BOM"},
      {"big5.htm", "<meta charset=big5><p>\xA4\xA4\xA4\xE5</p>", "<meta charset=big5><p>中文</p>", "Big5"},
      {"latin1.htm", "<meta charset=iso-8859-1>caf\xE9", "<meta charset=iso-8859-1>café", "windows-1252"},
      {"ascii.htm", "<p>plain</p>", "<p>plain</p>", nullptr},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.File);
    const fs::path file = Write(page.File, page.Bytes);
    Open(file);
    EXPECT_EQ(Shown(), page.Shown);
    EXPECT_EQ(EncodingField(), page.Field != nullptr ? page.Field : DocumentCodePageName());
    // Open then Save gives the same bytes back, the byte-order mark included.
    Choose(Window->SaveItem);
    EXPECT_EQ(LoadFileBytes(file), page.Bytes);
  }
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  Choose(Window->NewItem);
  EXPECT_EQ(EncodingField(), DocumentCodePageName());
  EXPECT_NE(Shown().find("charset=gb2312"), std::string::npos);
}

TEST_F(PageEncodingsTest, CharacterThePageCannotHoldStopsSaveNamingLineAndEncoding) {
  const std::string bytes = "<meta charset=iso-8859-1>\r\ncaf\xE9\r\n";
  const fs::path file = Write("latin1.htm", bytes);
  Open(file);
  Window->SourceEditor->DocumentEnd();
  Window->SourceEditor->AddText(wxString::FromUTF8("中"));
  Choose(Window->SaveItem);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("Line 3 "), std::string::npos) << User.Errors[0].Text;
  EXPECT_NE(User.Errors[0].Text.find("windows-1252"), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), bytes);
  EXPECT_TRUE(Window->SourceEditor->GetModified());
}

// A stray byte of a UTF-8 page that would join its neighbour into one character of the code page
// cannot go to a plug-in unchanged: the step is refused and nothing changes.
TEST_F(PageEncodingsTest, SelectionTheCodePageCannotCarryIsRefused) {
  if (DocumentCodePageName() != "GB18030" && DocumentCodePageName() != "CP936")
    GTEST_SKIP() << "the row is for the Chinese code pages";
  const std::string bytes = "<meta charset=utf-8><p>\xD6\xD0</p>";
  Open(Write("stray.htm", bytes));
  const std::string before = Shown();
  Window->SourceEditor->SelectAll();
  ChoosePlugIn(PlugInFile("Bold"));
  ASSERT_EQ(User.Messages.size(), 1u);
  EXPECT_NE(User.Messages[0].find(DocumentCodePageName()), std::string::npos) << User.Messages[0];
  EXPECT_EQ(Shown(), before);
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  EXPECT_FALSE(Window->SourceEditor->GetModified());
}

// Undo after Open brings back the earlier page's text in its own encoding, shown as it was.
TEST_F(PageEncodingsTest, UndoBringsBackTheSnapshotsEncoding) {
  Open(Write("utf8.htm", Utf8Page));
  Select("你好");
  ChoosePlugIn(PlugInFile("Bold"));
  User.YesNoAnswers.push_back(7);  // No: the step is not saved, and stays on the undo stack
  Open(Write("big5.htm", "<meta charset=big5><p>\xA4\xA4</p>"));
  EXPECT_EQ(EncodingField(), "Big5");
  Choose(Window->UndoItem);
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(EncodingField(), "UTF-8");
  EXPECT_NE(Shown().find("UTF-8 页面：你好"), std::string::npos) << Shown();
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, Utf8Page);
}

// The preview file holds exactly what Save writes: the page's own bytes, mark and all, so the
// browser reads the page's declaration as usual.
TEST_F(PageEncodingsTest, PreviewFileHoldsThePagesOwnBytes) {
  const std::string bytes = "\xEF\xBB\xBF<meta charset=\"utf-8\">\r\n<p>你好</p>\r\n";
  const fs::path file = Write("preview.htm", bytes);
  Open(file);
  Window->SetPreviewBrowser(std::make_unique<TRecordingBrowser>());
  Window->Tabs->SetSelection(1);
  wxTheApp->ProcessPendingEvents();
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  // The page's bytes, its mark first, with the base element that names the saved page after the
  // declaration, which stays first.
  const std::string base = "<base href=\"" + PreviewUrl(fs::absolute(file)) + "\">";
  const std::size_t declared = bytes.find('>') + 1;
  EXPECT_EQ(LoadFileBytes(Window->PreviewFile()), bytes.substr(0, declared) + base + bytes.substr(declared));
  fs::remove(Window->PreviewFile());
}

// The bytes of text in UTF-16, little- or big-endian, without a mark.
std::string Utf16(std::u16string_view text, bool little) {
  std::string out;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

// A "Unicode" page as Windows Notepad saves it (a byte-order mark, CR LF) and its big-endian
// twin open as their text, save back the same bytes, and take a plug-in's step in UTF-16.
TEST_F(PageEncodingsTest, Utf16PagesOpenSaveAndTakeAPlugInStep) {
  const struct {
    const char* File;
    bool Little;
    const char* Mark;
    const char* Field;
  } pages[] = {{"le.htm", true, "\xFF\xFE", "UTF-16 LE"}, {"be.htm", false, "\xFE\xFF", "UTF-16 BE"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.File);
    const std::string bytes = p.Mark + Utf16(u"<html><body>\r\n<p>你好</p>\r\n</body></html>\r\n", p.Little);
    const fs::path file = Write(p.File, bytes);
    Open(file);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(Shown(), "<html><body>\r\n<p>你好</p>\r\n</body></html>\r\n");
    EXPECT_EQ(EncodingField(), p.Field);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    // Open then Save with no edit: the same bytes.
    Choose(Window->SaveItem);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(LoadFileBytes(file), bytes);
    // The plug-in gets the code page and its result is written in UTF-16, line breaks included.
    Select("你好");
    ChoosePlugIn(PlugInFile("Bold"));
    ASSERT_TRUE(User.Messages.empty()) << User.Messages[0];
    Choose(Window->SaveItem);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    EXPECT_EQ(LoadFileBytes(file),
              p.Mark + Utf16(u"<html><body>\r\n<p><b>你好</b></p>\r\n</body></html>\r\n", p.Little));
    // A typed line with a lone LF is saved as CR LF in UTF-16.
    Window->SourceEditor->DocumentEnd();
    Window->SourceEditor->AddText(wxString::FromUTF8("中\n文"));
    Choose(Window->SaveItem);
    EXPECT_EQ(LoadFileBytes(file), p.Mark + Utf16(u"<html><body>\r\n<p><b>你好</b></p>\r\n</body></html>\r\n中\r\n文",
                                                   p.Little));
    // Undo brings the page before the step back, still UTF-16.
    Choose(Window->UndoItem);
    EXPECT_EQ(EncodingField(), p.Field);
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, bytes);
    Choose(Window->SaveItem);
    EXPECT_EQ(LoadFileBytes(file), bytes);
    // The preview file holds the UTF-16 bytes, which the browser reads by their mark, with the
    // base element of a saved page in UTF-16 too.
    Window->SetPreviewBrowser(std::make_unique<TRecordingBrowser>());
    Window->Tabs->SetSelection(1);
    wxTheApp->ProcessPendingEvents();
    std::string preview = LoadFileBytes(Window->PreviewFile());
    std::u16string base = u"<base href=\"";
    for (const char c : PreviewUrl(fs::absolute(file))) base += static_cast<char16_t>(static_cast<unsigned char>(c));  // ASCII
    base += u"\">";
    const std::size_t at = preview.find(Utf16(base, p.Little));
    ASSERT_NE(at, std::string::npos) << "no base element in UTF-16";
    EXPECT_EQ(at % 2, 0u);
    preview.erase(at, base.size() * 2);
    EXPECT_EQ(preview, bytes);
    Window->Tabs->SetSelection(0);
    wxTheApp->ProcessPendingEvents();
    fs::remove(Window->PreviewFile());
  }
}

// A UTF-32 page is refused with a message; the page that was open stays, and the file too.
TEST_F(PageEncodingsTest, Utf32PageIsRefusedAndNothingChanges) {
  const std::string bytes("\xFF\xFE\0\0<\0\0\0p\0\0\0", 12);
  const fs::path file = Write("utf32.htm", bytes);
  const std::string before = Shown();
  Open(file);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("UTF-32"), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(EncodingField(), DocumentCodePageName());
  EXPECT_EQ(LoadFileBytes(file), bytes);
}

// A new page whose declaration the user changes to utf-8: Save asks, and Yes writes UTF-8; No
// keeps the code page; a dismissed question writes nothing.
TEST_F(PageEncodingsTest, NewPageDeclaredUtf8IsSavedAsUtf8AfterTheQuestion) {
  const struct {
    const char* File;
    int Answer;
    const char* Field;          // nullptr: the code page
    bool Written;
  } rows[] = {{"yes.htm", 6, "UTF-8", true}, {"no.htm", 7, nullptr, true}, {"dismissed.htm", 0, nullptr, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.File);
    Choose(Window->NewItem);
    Select("gb2312");
    Window->SourceEditor->ReplaceSelection("utf-8");
    Select("<body> ");
    Window->SourceEditor->SetEmptySelection(Window->SourceEditor->GetSelectionEnd());
    Window->SourceEditor->AddText(wxString::FromUTF8("中文"));
    const std::string text = Shown();
    const fs::path file = Dir / row.File;
    User.FileAnswers.push_back({true, file});
    User.YesNoAnswers.push_back(row.Answer);
    Choose(Window->SaveItem);
    ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_NE(User.Questions[0].Text.find("UTF-8"), std::string::npos) << User.Questions[0].Text;
    EXPECT_NE(User.Questions[0].Text.find(DocumentCodePageName()), std::string::npos) << User.Questions[0].Text;
    User.Questions.clear();
    EXPECT_EQ(EncodingField(), row.Field != nullptr ? row.Field : DocumentCodePageName());
    if (!row.Written) {
      EXPECT_FALSE(fs::exists(file));
      EXPECT_TRUE(Window->SourceEditor->GetModified());
      User.YesNoAnswers.push_back(7);  // New asks to save the changes: No
      continue;
    }
    const std::string expected = row.Answer == 6 ? text : Utf8ToDocument(text);
    EXPECT_EQ(LoadFileBytes(file), expected);
    EXPECT_NE(expected.find(row.Answer == 6 ? "中文" : "\xD6\xD0\xCE\xC4"), std::string::npos);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    // Saved in UTF-8, the page agrees with itself: the next Save asks nothing.
    if (row.Answer == 6) {
      Choose(Window->SaveItem);
      EXPECT_TRUE(User.Questions.empty());
      EXPECT_EQ(LoadFileBytes(file), expected);
    }
  }
}

// Yes to a declared encoding that cannot hold the text names the line and writes nothing.
TEST_F(PageEncodingsTest, ConversionToTheDeclaredEncodingNamesTheLineItCannotHold) {
  const std::string bytes = "<meta charset=big5>\r\n<p>\xA4\xA4\xA4\xE5</p>\r\n";
  const fs::path file = Write("big5.htm", bytes);
  Open(file);
  Select("big5");
  Window->SourceEditor->ReplaceSelection("iso-8859-1");
  User.YesNoAnswers.push_back(6);
  Choose(Window->SaveItem);
  std::string shown;
  for (const auto& error : User.Errors) shown += "error box: " + error.Text + "\n";
  ASSERT_EQ(User.Errors.size(), 1u) << shown;
  EXPECT_NE(User.Errors[0].Text.find("Line 2 "), std::string::npos) << User.Errors[0].Text;
  EXPECT_NE(User.Errors[0].Text.find("windows-1252"), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), bytes);
  EXPECT_EQ(EncodingField(), "Big5");
  EXPECT_TRUE(Window->SourceEditor->GetModified());
}

}  // namespace
