// New, Open, Save and closing: the save question, what reaches the disk, and failures.
#include <sys/stat.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "MainWindowFixture.h"
#include "SystemText.h"
#include "TempFolder.h"
#include "app/QuorvelApp.h"
#include "ui/AskYesNo.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

// The error boxes shown, one per line: what a failed count of them prints.
std::string ErrorTexts(const TScriptedInteraction& user) {
  std::string texts;
  for (const TScriptedInteraction::TError& error : user.Errors) texts += "error box: " + error.Text + "\n";
  return texts;
}

// Binary mode matters: in text mode Windows would turn each \n into \r\n, and the line-break tests
// would no longer start from the bytes they name. An existing file is emptied first. The temporary
// stream closes at the end of the statement, so the file is complete when the next line opens it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class DocumentsTest : public PageFolderFixture {
 protected:
  DocumentsTest() : PageFolderFixture("quorvel-docs-") {}
  // Picks path in the save dialog. The answer is queued before the command runs, because the
  // dialog comes up inside it. Use this only while the document has no name: a named one is saved
  // without a dialog, and the answer would wait for the next dialog to come.
  void SaveAs(const fs::path& path) {
    User.FileAnswers.push_back({true, path});
    Choose(Window->SaveItem);
  }
};

// One page for the round trip: Bytes is what lies on disk before it is opened, Saved what must lie
// there after Save.
struct TCorpusCase {
  const char* Name;
  std::string Bytes;
  std::string Saved;
};

std::vector<TCorpusCase> Corpus() {
  const std::string longLine(10 * 1024 * 1024, 'a');
  // In "Mixed" every break becomes \r\n, whatever it was; \n\r counts as two breaks, not as one
  // reversed pair, so an empty line stands between d and e. "NulBytes" passes its lengths, since a
  // plain literal would end at the first zero byte: 5 bytes go in and 6 come out, the one \n
  // having become two.
  return {
      {"Lf", "a\nb\n", "a\r\nb\r\n"},
      {"Cr", "a\rb\r", "a\r\nb\r\n"},
      {"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"Mixed", "a\r\nb\nc\rd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
      {"NoFinalBreak", "<p>x</p>", "<p>x</p>"},
      {"Gb18030", "<p>\xD6\xD0\xCE\xC4\x81\x30\x89\x38\x95\x32\x82\x36</p>\n",
       "<p>\xD6\xD0\xCE\xC4\x81\x30\x89\x38\x95\x32\x82\x36</p>\r\n"},
      {"InvalidSequences", "\x80\xFF\xD6\x20\xD6\x7F\x81\x30\x81\n\xD6",
       "\x80\xFF\xD6\x20\xD6\x7F\x81\x30\x81\r\n\xD6"},
      {"NulBytes", std::string("a\0b\n\0", 5), std::string("a\0b\r\n\0", 6)},
      {"TenMegabyteLine", longLine, longLine},
  };
}

TEST_F(DocumentsTest, OpenThenSaveChangesOnlyLineBreaks) {
  for (const TCorpusCase& c : Corpus()) {
    SCOPED_TRACE(c.Name);
    const fs::path file = Dir / (std::string(c.Name) + ".htm");
    WriteFile(file, c.Bytes);
    Open(file);
    EXPECT_EQ(Window->FileName(), file);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    // Save has to write although the page is unmodified: "Lf" is opened with 4 bytes and must be 6
    // on disk afterwards.
    Choose(Window->SaveItem);
    const std::string saved = LoadFileBytes(file);
    // The sizes are compared first and the contents only as a bool, so a failure prints two
    // numbers instead of two strings of ten megabytes.
    EXPECT_EQ(saved.size(), c.Saved.size());
    EXPECT_TRUE(saved == c.Saved);
  }
  EXPECT_TRUE(User.Errors.empty()) << ErrorTexts(User);
  EXPECT_EQ(User.FileDialogs.size(), Corpus().size());  // Save never asked: each file had its name
}

TEST_F(DocumentsTest, SaveAddsHtmToANameTypedWithoutExtensionAndAsksBeforeReplacingThatPage) {
  // A file with the bare name is there too, to show that it is neither overwritten nor asked
  // about: the name that counts is the one with .htm added.
  WriteFile(Dir / "page", "old");
  SaveAs(Dir / "page");
  EXPECT_EQ(LoadFileBytes(Dir / "page.htm"), Template);
  EXPECT_EQ(LoadFileBytes(Dir / "page"), "old");
  EXPECT_EQ(Window->FileName(), Dir / "page.htm");
  EXPECT_TRUE(User.Questions.empty());

  // The dialog asked about "other", not "other.htm", which is there: the question comes now.
  struct TCase {
    int Answer;
    std::string Kept;
  } cases[] = {{IdNo, "old"}, {TScriptedInteraction::Dismissed, "old"}, {IdYes, Template}};
  for (const TCase& c : cases) {
    // New takes the name away, so the next Save brings up the dialog again. The page is unmodified
    // here, so New asks nothing and the queued answer is left for the question about replacing.
    Choose(Window->NewItem);
    // Written afresh in each round, so that Kept tells what this round's answer did to the file.
    WriteFile(Dir / "other.htm", "old");
    User.YesNoAnswers.push_back(c.Answer);
    SaveAs(Dir / "other");
    ASSERT_FALSE(User.Questions.empty());
    EXPECT_EQ(User.Questions.back().Text, "“other.htm”已经存在，是否替换它？");
    EXPECT_EQ(User.Questions.back().Caption, "确认保存");
    EXPECT_EQ(LoadFileBytes(Dir / "other.htm"), c.Kept);
    // When replacing is declined or dismissed, the page does not take the name either: it stays
    // unnamed, which is the empty path.
    EXPECT_EQ(Window->FileName(), c.Answer == IdYes ? Dir / "other.htm" : fs::path());
    EXPECT_FALSE(fs::exists(Dir / "other"));
  }
  // A name with an extension, whatever it is, is written as typed.
  Choose(Window->NewItem);
  SaveAs(Dir / "notes.txt");
  EXPECT_EQ(LoadFileBytes(Dir / "notes.txt"), Template);
}

TEST_F(DocumentsTest, SaveProposesANewPagesNameInTheFolderSavedToLast) {
  User.FileAnswers.push_back({false, ""});
  Choose(Window->SaveItem);
  ASSERT_EQ(User.FileDialogs.size(), 1u);
  // Nothing has been saved yet, so the proposal is a bare name without a folder. After a.htm is
  // saved in Dir, the same name is proposed inside Dir.
  EXPECT_EQ(User.FileDialogs[0].Proposed, PathFromUtf8("新网页.htm"));
  SaveAs(Dir / "a.htm");
  Choose(Window->NewItem);
  User.FileAnswers.push_back({false, ""});
  Choose(Window->SaveItem);
  EXPECT_EQ(User.FileDialogs.back().Proposed, Dir / PathFromUtf8("新网页.htm"));
}

TEST_F(DocumentsTest, SaveWithTheDialogCancelledWritesNothingAndAsksAgain) {
  User.FileAnswers.push_back({false, ""});
  Choose(Window->SaveItem);
  EXPECT_TRUE(Window->FileName().empty());
  EXPECT_TRUE(fs::is_empty(Dir));
  SaveAs(Dir / "a.htm");
  EXPECT_EQ(User.FileDialogs.size(), 2u);
  // The pattern for all files is taken from wxWidgets because it differs by platform: *.* on
  // Windows, * elsewhere.
  EXPECT_EQ(User.FileDialogs[0].Wildcard, std::string("网页文件 (*.htm;*.html)|*.htm;*.html|所有文件|") +
                                              std::string(wxString(wxFileSelectorDefaultWildcardStr).utf8_str()));
}

TEST_F(DocumentsTest, SuccessfulSaveClearsTheModifiedFlag) {
  Type("x");
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  SaveAs(Dir / "a.htm");
  EXPECT_FALSE(Window->SourceEditor->GetModified());
}

// One way for a save to fail. Prepare sets up the obstacle in the test's folder just before the
// save.
struct TFailureCase {
  const char* Name;
  std::function<fs::path(const fs::path& dir)> Prepare;  // returns the path the user picks
  TSystemError Error;  // the failure whose system text the report ends in
};

TEST_F(DocumentsTest, FailedOpenReportsAndChangesNothing) {
  const fs::path named = Dir / "named.htm";
  SaveAs(named);
  Type("edited");
  const std::string before = Window->SourceEditor->GetWholeText().Bytes;
  const fs::path missing = Dir / "missing.htm";
  // The typed text makes Open ask whether to save first. No lets it go on to the missing file with
  // the edit still unsaved, which is the state in which a failed open could lose it.
  User.YesNoAnswers.push_back(IdNo);
  Open(missing);
  ASSERT_EQ(User.Errors.size(), 1u) << "Questions: " << User.Questions.size();
  EXPECT_EQ(User.Errors[0].Text,
            "Cannot open file \"" + PathToUtf8(missing) + "\". " + SystemSentence(FileMissing));
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, before);
  EXPECT_EQ(Window->FileName(), named);
}

TEST_F(DocumentsTest, FailedSaveReportsKeepsTheFileAndTheName) {
  const std::vector<TFailureCase> cases = {
      {"ReadOnlyTarget",
       [](const fs::path& dir) {
         WriteFile(dir / "ro.htm", "kept");
         fs::permissions(dir / "ro.htm",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return dir / "ro.htm";
       },
       AccessDenied},
      {"MissingFolder", [](const fs::path& dir) { return dir / "no" / "such.htm"; }, FolderMissing},
  };
  // The cases share one window. Each failed save must leave the page unnamed, or the next SaveAs
  // would not get its dialog.
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    User.Errors.clear();
    const fs::path target = c.Prepare(Dir);
    const bool existed = fs::exists(target);
    // Entries are counted relative to the start of the round, because ro.htm from the first case
    // is still in the folder during the second: 1 before and 1 after.
    const auto filesBefore = std::distance(fs::directory_iterator(Dir), fs::directory_iterator());
    SaveAs(target);
    ASSERT_EQ(User.Errors.size(), 1u);
    EXPECT_EQ(User.Errors[0].Text,
              "Cannot create file \"" + PathToUtf8(target) + "\". " + SystemSentence(c.Error));
    EXPECT_TRUE(Window->FileName().empty());
    if (existed) {
      EXPECT_EQ(LoadFileBytes(target), "kept");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()),
              filesBefore);  // no temporary left
  }
}

// The four ways to give up the current document. The first three are menu commands; EndSession
// comes as an event from the system.
enum TCommand { Close, New, OpenFile, EndSession };

// One row of the table: the state of the document, what the user answers, and what must come of
// it. Written means that the target file holds the edited text afterwards.
struct TDropCase {
  const char* Name;
  TCommand Command;
  bool Modified;
  int Answer;            // 6 Yes, 7 No, 0 neither (Escape, the close button)
  bool Named;            // the document has a file name
  bool DialogConfirmed;  // the save dialog, when Yes brings it up
  bool SaveFails;
  bool Proceeds;  // the window closes / the new document or the opened file replaces it
  bool Written;
};

// The rows keep one rule: the command proceeds if the document is unmodified, if the answer is No,
// or if it is Yes and the save succeeded. So in the Yes rows Proceeds equals Written. In the
// unmodified rows Answer is unused, as no question comes. A new row should fit this rule.
const TDropCase DropCases[] = {
    {"CloseUnmodified", Close, false, 0, false, false, false, true, false},
    {"CloseNo", Close, true, 7, false, false, false, true, false},
    {"CloseYesNamed", Close, true, 6, true, false, false, true, true},
    {"CloseYesUnnamedConfirmed", Close, true, 6, false, true, false, true, true},
    {"CloseYesUnnamedCancelled", Close, true, 6, false, false, false, false, false},
    {"CloseYesNamedFails", Close, true, 6, true, false, true, false, false},
    {"CloseYesUnnamedFails", Close, true, 6, false, true, true, false, false},
    {"NewUnmodified", New, false, 0, true, false, false, true, false},
    {"NewNo", New, true, 7, true, false, false, true, false},
    {"NewYesNamed", New, true, 6, true, false, false, true, true},
    {"NewYesUnnamedCancelled", New, true, 6, false, false, false, false, false},
    {"NewYesNamedFails", New, true, 6, true, false, true, false, false},
    {"OpenUnmodified", OpenFile, false, 0, false, false, false, true, false},
    {"OpenNo", OpenFile, true, 7, true, false, false, true, false},
    {"OpenYesUnnamedConfirmed", OpenFile, true, 6, false, true, false, true, true},
    {"OpenYesUnnamedCancelled", OpenFile, true, 6, false, false, false, false, false},
    {"OpenYesNamedFails", OpenFile, true, 6, true, false, true, false, false},
    {"EndSessionUnmodified", EndSession, false, 0, false, false, false, true, false},
    {"EndSessionNo", EndSession, true, 7, false, false, false, true, false},
    {"EndSessionYesNamed", EndSession, true, 6, true, false, false, true, true},
    {"EndSessionYesUnnamedCancelled", EndSession, true, 6, false, false, false, false, false},
    {"EndSessionYesNamedFails", EndSession, true, 6, true, false, true, false, false},
    // Escape or the box's close button: neither Yes nor No, so the command is abandoned.
    {"CloseDismissed", Close, true, 0, false, false, false, false, false},
    {"NewDismissed", New, true, 0, true, false, false, false, false},
    {"OpenDismissed", OpenFile, true, 0, true, false, false, false, false},
    {"EndSessionDismissed", EndSession, true, 0, false, false, false, false, false},
};

class DropTest : public DocumentsTest, public testing::WithParamInterface<TDropCase> {};

TEST_P(DropTest, AsksOnlyWhenModifiedAndKeepsUnsavedWork) {
  const TDropCase& c = GetParam();
  const fs::path target = Dir / "doc.htm";
  const fs::path other = Dir / "other.htm";
  WriteFile(other, "<p>other</p>\r\n");
  // The order matters: the save gives the page its name and puts the template on disk, and the
  // typing after it makes the page modified again, so that file and editor differ.
  if (c.Named) SaveAs(target);
  if (c.Modified) Type("<p>mine</p>");
  const std::string text = Window->SourceEditor->GetFileText().Bytes;
  const std::string onDisk = c.Named ? LoadFileBytes(target) : std::string();
  // Write permission goes only now, since the SaveAs above had to succeed on the same file.
  if (c.SaveFails && c.Named) fs::permissions(target, fs::perms::owner_read);
  // An unnamed page has no file yet, so an empty read-only one is put where the dialog's answer
  // will point. It must still be empty at the end.
  if (c.SaveFails && !c.Named) {
    WriteFile(target, "");
    fs::permissions(target, fs::perms::owner_read);
  }
  // A named row has already shown one dialog in SaveAs; only those after this point belong to the
  // command.
  const std::size_t dialogsBefore = User.FileDialogs.size();
  if (c.Modified) User.YesNoAnswers.push_back(c.Answer);
  // The answers are taken in the order they are queued, so the save dialog's comes before the open
  // dialog's below. In "OpenYesUnnamedCancelled" the second answer must stay unused, as the open
  // dialog is never reached.
  if (c.Modified && c.Answer == 6 && !c.Named)
    User.FileAnswers.push_back({c.DialogConfirmed, target});
  if (c.Command == OpenFile && (!c.Modified || c.Answer != 0)) User.FileAnswers.push_back({true, other});

  wxCloseEvent endSession(wxEVT_QUERY_END_SESSION);
  // A wxCloseEvent may be vetoed only if it says so, and the veto is how the window holds up the
  // end of the session.
  endSession.SetCanVeto(true);
  switch (c.Command) {
    case Close:
      Choose(Window->ExitItem);
      break;
    case New:
      Choose(Window->NewItem);
      break;
    case OpenFile:
      Choose(Window->OpenItem);
      break;
    case EndSession:
      QueryEndSession(Window, endSession);
      break;
  }

  // An assertion that stops the test, because the first question is read next and must exist.
  ASSERT_EQ(User.Questions.size(), c.Modified ? 1u : 0u);
  if (c.Modified) {
    EXPECT_EQ(User.Questions[0].Text, "文件已经修改，是否保存？");
    EXPECT_EQ(User.Questions[0].Caption, "提示");
  }
  EXPECT_EQ(User.Errors.size(), c.SaveFails ? 1u : 0u) << ErrorTexts(User);
  // What the target must hold, by how it came to be: the edited text if saved; else the earlier
  // save's bytes for a named page; else the empty file put there to make the save fail; else there
  // is no file at all.
  if (c.Written) {
    EXPECT_EQ(LoadFileBytes(target), text);
  } else if (c.Named) {
    EXPECT_EQ(LoadFileBytes(target), onDisk);
  } else if (c.SaveFails) {
    EXPECT_EQ(LoadFileBytes(target), "");
  } else {
    EXPECT_FALSE(fs::exists(target));
  }
  switch (c.Command) {
    case Close:
      EXPECT_EQ(WindowClosed(), c.Proceeds);
      break;
    case EndSession:
      EXPECT_EQ(WindowClosed(), c.Proceeds);
      EXPECT_EQ(endSession.GetVeto(), !c.Proceeds);  // a window kept open holds the session end
      break;
    case New:
      // Each New row that must not proceed has typed text, so there the editor differs from the
      // template and equality would mean the work was lost.
      EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes == Template, c.Proceeds);
      break;
    case OpenFile:
      EXPECT_EQ(Window->FileName() == other, c.Proceeds);
      // One dialog for saving an unnamed page plus one for opening: "OpenYesUnnamedConfirmed"
      // expects 1 + 1, "OpenYesUnnamedCancelled" 1 + 0 and "OpenNo" 0 + 1.
      EXPECT_EQ(User.FileDialogs.size() - dialogsBefore,
                (c.Modified && c.Answer == 6 && !c.Named ? 1u : 0u) + (c.Proceeds ? 1u : 0u));
      break;
  }
  if (!c.Proceeds) {
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, text);
  }
}

// The row's Name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Table, DropTest, testing::ValuesIn(DropCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentsTest, ContextMenuFollowsSelectionAndClipboard) {
  struct TPopupCase {
    const char* Name;
    bool Select;
    const char* Clipboard;  // nullptr: empty clipboard
    bool CopyCutDelete;
    bool Paste;
  };
  const TPopupCase cases[] = {
      {"NothingAnywhere", false, nullptr, false, false},
      {"ClipboardOnly", false, "x", false, true},
      {"SelectionOnly", true, nullptr, true, false},
      {"Both", true, "x", true, true},
  };
  for (const TPopupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      // The locker keeps the clipboard open until the end of this block; it must be closed again
      // before the menu handler below looks at it.
      wxClipboardLocker locker;
      ASSERT_TRUE(!!locker);
      // SetData takes over the data object, so it is created with new and not deleted here.
      if (c.Clipboard != nullptr)
        wxTheClipboard->SetData(new wxTextDataObject(c.Clipboard));
      else
        wxTheClipboard->Clear();
    }
    if (c.Select) {
      Window->SourceEditor->SetSelection(0, 6);
    } else {
      Window->SourceEditor->SetEmptySelection(0);
    }
    // The handler is called directly, so the items' states can be checked without a menu on the
    // screen.
    Window->OnEditorMenuPopup(nullptr);
    EXPECT_EQ(Window->CopyItem->IsEnabled(), c.CopyCutDelete);
    EXPECT_EQ(Window->CutItem->IsEnabled(), c.CopyCutDelete);
    EXPECT_EQ(Window->DeleteItem->IsEnabled(), c.CopyCutDelete);
    EXPECT_EQ(Window->PasteItem->IsEnabled(), c.Paste);
  }
}

TEST_F(DocumentsTest, DeleteKeepsTheClipboardAndCutReplacesIt) {
  {
    wxClipboardLocker locker;
    wxTheClipboard->SetData(new wxTextDataObject("kept"));
  }
  Window->SourceEditor->SetSelection(0, 6);  // "<html>"
  Choose(Window->DeleteItem);
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, Template.substr(6));
  Window->SourceEditor->SetSelection(2, 8);  // "<head>"
  Choose(Window->PasteItem);
  // Paste has put 4 characters in place of the 6 selected, so the text starts with 2 + 4 + 2 = 8
  // known ones and "kept" lies from 2 to 6, which is the selection that is cut next.
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes.substr(0, 8), "\r\nkept\r\n");
  Window->SourceEditor->SetSelection(2, 6);
  Choose(Window->CutItem);
  wxClipboardLocker locker;
  wxTextDataObject data;
  ASSERT_TRUE(wxTheClipboard->GetData(data));
  EXPECT_EQ(data.GetText(), "kept");
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  EXPECT_TRUE(Window->FileName().empty());
}

TEST_F(DocumentsTest, SaveDialogAsksBeforeReplacingAFile) {
  SaveAs(Dir / "a.htm");
  ASSERT_EQ(User.FileDialogs.size(), 1u);
  // Style is a set of flags, so only this one bit is tested.
  EXPECT_NE(User.FileDialogs[0].Style & wxFD_OVERWRITE_PROMPT, 0);
}

TEST_F(DocumentsTest, AFileTooLargeForTheEditorIsRefusedAndTheDocumentStays) {
  const fs::path named = Dir / "named.htm";
  SaveAs(named);
  Type("edited");
  const std::string before = Window->SourceEditor->GetWholeText().Bytes;
  // Three gibibytes without the disk space: a sparse file.
  const fs::path huge = Dir / "huge.htm";
  WriteFile(huge, "");
  // 3 << 30 is 3221225472, above INT_MAX at 2147483647. The ull suffix keeps the shift from
  // overflowing an int.
  fs::resize_file(huge, 3ull << 30);
  User.YesNoAnswers.push_back(IdNo);
  Open(huge);
  ASSERT_EQ(User.Errors.size(), 1u);
  // Only the limit's number is looked for, so the rest of the message may be reworded.
  EXPECT_NE(User.Errors[0].Text.find(std::to_string(INT_MAX)), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(Window->SourceEditor->GetWholeText().Bytes, before);
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  EXPECT_EQ(Window->FileName(), named);
}

// A character the page's encoding cannot hold: U+E81E for GB18030 (the converter of systems
// without an ANSI code page); on Windows, whose GB pages go through its GB18030 (54936), which
// holds every character, Thai U+0E01 in a windows-1252 page. The error names its line counted as
// the whole text counts lines: a lone CR ends a line too.
TEST_F(DocumentsTest, AnUnsavableCharacterNamesItsLineAndWritesNothing) {
  const fs::path file = Dir / "kept.htm";
#ifdef _WIN32
  const std::string bytes = "<meta charset=windows-1252>\rtwo\nthree\r\n";
#else
  const std::string bytes = "one\rtwo\nthree\r\n";
#endif
  WriteFile(file, bytes);
  Open(file);
  Window->SourceEditor->DocumentEnd();
#ifdef _WIN32
  Window->SourceEditor->AddText(wxString::FromUTF8("\xE0\xB8\x81"));  // on line 4
#else
  Window->SourceEditor->AddText(wxString::FromUTF8("\xEE\xA0\x9E"));  // on line 4
#endif
  Choose(Window->SaveItem);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("Line 4 "), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(LoadFileBytes(file), bytes);
  EXPECT_TRUE(Window->SourceEditor->GetModified());

  // Selected for a plug-in, the same character is named on its line of the document too.
  Window->SourceEditor->SetSelection(Window->SourceEditor->GetLength() - 3, Window->SourceEditor->GetLength());
  // The inner handler checks the line number and throws the error on, so that EXPECT_THROW still
  // sees its type. Without the rethrow the test would fail for want of an exception.
  EXPECT_THROW(
      {
        try {
          Window->SourceEditor->GetSelText();
        } catch (const TUnsavableLineError& error) {
          EXPECT_EQ(error.Line, 4u);
          throw;
        }
      },
      TUnsavableLineError);
}

}  // namespace
