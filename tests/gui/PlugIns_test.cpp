// The plug-in menu and a plug-in step through the window: merge, undo, the modified flag, and
// misbehaving plug-ins that must change nothing.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <fstream>

#include "MainWindowFixture.h"
#include "ui/Interaction.h"
#include "ui/AskYesNo.h"
#include "text/CodePage.h"
#include "platform/SystemPaths.h"

namespace {

// The selection that makes the Pieces test plug-in return these four pieces.
std::string Encode(const std::string& fragment, const std::string& bodyTail, const std::string& attributes,
                   const std::string& headTail) {
  return "\x7f" + fragment + "\x7f" + bodyTail + "\x7f" + attributes + "\x7f" + headTail + "\x7f";
}

class PlugInsTest : public MainWindowFixture {
 protected:
  PlugInsTest() : MainWindowFixture(TPlugIns::Built) {}
  std::size_t IndexOf(const std::string& fileName) {
    const auto& list = Window->PlugInList();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].FileName == fileName) return i;
    ADD_FAILURE() << fileName << " is not listed";
    return 0;
  }
  // Puts text into the editor, selects [start, start + length) of it and runs the plug-in.
  void RunOn(const std::string& text, std::size_t start, std::size_t length, const std::string& plugIn) {
    Window->SourceEditor->SetWholeText(TPageText(text));
    Window->SourceEditor->SetSelection(static_cast<int>(start), static_cast<int>(start + length));
    ChoosePlugIn(plugIn);
  }
  // Runs Pieces with the pieces encoded in front of text; returns the editor's whole text.
  std::string Merge(const std::string& text, const std::string& fragment, const std::string& bodyTail,
                    const std::string& attributes, const std::string& headTail) {
    Window->SourceEditor->SetWholeText(TPageText(Encode(fragment, bodyTail, attributes, headTail) + text));
    // The editor holds the line breaks of the pieces as CR LF: select up to the fifth DEL.
    const std::string held = Window->SourceEditor->GetFileText().Bytes;
    std::size_t end = 0;
    for (int i = 0; i < 5; ++i) end = held.find('\x7f', end) + 1;
    Window->SourceEditor->SetSelection(0, static_cast<int>(end));
    ChoosePlugIn(PlugInFile("Pieces"));
    return Window->SourceEditor->GetWholeText().Bytes;
  }
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
};

TEST_F(PlugInsTest, MenuHoldsAnItemPerPlugInWithNameHintAndIndex) {
  const auto& list = Window->PlugInList();
  const auto& items = Window->PlugInItems();
  ASSERT_FALSE(list.empty());
  ASSERT_EQ(items.size(), list.size());
  ASSERT_EQ(Window->PlugInMenu->GetMenuItemCount(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(reinterpret_cast<wxMenuItem*>(items[i]), Window->PlugInMenu->FindItemByPosition(i));
  const wxMenuItem* pieces = reinterpret_cast<wxMenuItem*>(items[IndexOf(PlugInFile("Pieces"))]);
  EXPECT_EQ(std::string(pieces->GetItemLabel().utf8_str()), "测试 Pieces");
  EXPECT_EQ(std::string(pieces->GetHelp().utf8_str()), "Pieces|Returns the pieces encoded in the selection");
  Window->DoGiveHelp(pieces->GetHelp(), true);
  EXPECT_EQ(std::string(Window->StatusBar->GetStatusText().utf8_str()),
            "Returns the pieces encoded in the selection");
  for (const std::string& skipped :
       {PlugInFile("NoName"), PlugInFile("NoDescription"), PlugInFile("NotALibrary"), PlugInFile("Folder"),
        std::string("notes.txt"), "PlugInUpdate" + std::string(ExecutableSuffix()), PlugInFile("OverrunName"),
        PlugInFile("OverrunDescription")})
    for (const auto& plugIn : list) EXPECT_NE(plugIn.FileName, skipped);
}

struct TMergeCase {
  const char* Name;
  std::string Text, Fragment, BodyTail, Attributes, HeadTail;
  std::string Expected;
};

// What the window adds to the core's merge: the fragment replaces the selection, and the line
// breaks of the pieces become the editor's lines.
const TMergeCase MergeCases[] = {
    {"BreaksInsidePieces", "<head></head><body></body>\r\n", "", "1\r2\n3\r\n", "", "x\ny",
     "<head>x\r\ny</head><body>1\r\n2\r\n3\r\n</body>\r\n"},
    {"EmptyPiecesChangeNothingButTheSelection", Template, "", "", "", "", Template},
};

TEST_F(PlugInsTest, PiecesMergeIntoThePage) {
  for (const TMergeCase& c : MergeCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Merge(c.Text, c.Fragment, c.BodyTail, c.Attributes, c.HeadTail), c.Expected);
  }
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(PlugInsTest, SelectionIsTrimmedForThePlugInAndReplacedWhole) {
  RunOn("a  \t abc \r\n b", 1, 11, PlugInFile("Echo"));  // "  \t abc \r\n "
  const std::string handle = std::to_string(NativeHandleOf(Window));
  EXPECT_EQ(Text(), "a[abc]b\r\n" + handle + "\r\n");
  RunOn("a \r\n b", 1, 4, PlugInFile("Echo"));  // blanks only: the plug-in gets no selection
  EXPECT_EQ(Text(), "aNULLb\r\n" + handle + "\r\n");
  RunOn("a \r\n b", 1, 4, PlugInFile("Pieces"));  // four empty pieces remove the blanks
  EXPECT_EQ(Text(), "ab\r\n");
}

TEST_F(PlugInsTest, StepIsUndoneWholeAndLeavesTheDocumentModified) {
  const std::string before = Text();
  RunOn(before, 0, 0, PlugInFile("Counter"));
  const std::string after = Text();
  EXPECT_NE(after, before);
  EXPECT_TRUE(Window->UndoItem->IsEnabled());
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  Window->SourceEditor->MarkSaved();
  Choose(Window->UndoItem);
  EXPECT_EQ(Text(), before);
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  EXPECT_TRUE(Window->SourceEditor->GetModified());
}

TEST_F(PlugInsTest, TemplateWithFourFixedPiecesAndNoSelectionThenUndo) {
  Window->SourceEditor->GotoPos(0);  // a caret and no selection: the plug-in gets no text
  ChoosePlugIn(PlugInFile("WorkedExample"));
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes,
            "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
            "<style>p { color: navy }</style>\r\n</head>\r\n"
            "<body bgcolor=\"#FFFFE0\"> \r\n"
            "<p>Made by a plug-in</p>\r\n</body>\r\n</html>\r\n");
  Choose(Window->UndoItem);
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, Template);
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(PlugInsTest, TwelveStepsAllowTenUndos) {
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) {
    texts.push_back(Text());
    Window->SourceEditor->DocumentEnd();
    ChoosePlugIn(PlugInFile("Counter"));
  }
  for (int i = 11; i >= 2; --i) {
    ASSERT_TRUE(Window->UndoItem->IsEnabled());
    Choose(Window->UndoItem);
    EXPECT_EQ(Text(), texts[i]);
  }
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  EXPECT_EQ(Window->UndoStack().Count(), 0);
}

TEST_F(PlugInsTest, CounterKeepsCountingWithinTheRun) {
  std::string counts;
  for (int i = 0; i < 3; ++i) {
    RunOn("", 0, 0, PlugInFile("Counter"));
    counts += Text();
  }
  // A count of its own per copy of the library: earlier tests may have run this one already.
  ASSERT_EQ(counts.size() % 3, 0u);
  const int first = std::stoi(counts.substr(0, counts.find('\r')));
  EXPECT_EQ(counts, std::to_string(first) + "\r\n" + std::to_string(first + 1) + "\r\n" +
                        std::to_string(first + 2) + "\r\n");
}

struct TNoChangeCase {
  const char* Name;
  std::string PlugIn;
  std::size_t Messages;
  std::size_t Errors;
};

TEST_F(PlugInsTest, FailingPlugInsChangeNothing) {
  const TNoChangeCase cases[] = {
      {"ReturnsFalse", PlugInFile("False"), 0, 0},
      {"Returns256", PlugInFile("Result256"), 0, 0},
      {"LacksGetPlugInHTML", PlugInFile("NoHtml"), 1, 0},
      {"OverrunsAPiece", PlugInFile("OverrunHtml"), 0, 1},
  };
  for (const TNoChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    User.Messages.clear();
    User.Errors.clear();
    Window->SourceEditor->SetWholeText(TPageText(Template));
    Window->SourceEditor->SetSelection(0, 6);
    ChoosePlugIn(c.PlugIn);
    EXPECT_EQ(Text(), Template);
    EXPECT_FALSE(Window->UndoItem->IsEnabled());
    EXPECT_EQ(Window->UndoStack().Count(), 0);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    ASSERT_EQ(User.Messages.size(), c.Messages);
    if (c.Messages > 0) {
      EXPECT_EQ(User.Messages[0], "插件加载错误!");
    }
    ASSERT_EQ(User.Errors.size(), c.Errors);
    if (c.Errors > 0) {
      EXPECT_NE(User.Errors[0].Text.find("OverrunHtml"), std::string::npos);
    }
  }
}

TEST_F(PlugInsTest, UndoAfterOpenBringsBackTheTextBeforeThePlugInStep) {
  namespace fs = std::filesystem;
  const fs::path file =
      fs::temp_directory_path() / ("quorvel-undo-open-" + std::to_string(getpid()) + ".htm");
  std::ofstream(file, std::ios::binary) << "<p>opened</p>\n";
  const std::string before = Text();
  RunOn(before, 0, 0, PlugInFile("Counter"));
  User.YesNoAnswers.push_back(7);
  User.FileAnswers.push_back({true, file});
  Choose(Window->OpenItem);
  EXPECT_EQ(Text(), "<p>opened</p>\r\n");
  ASSERT_TRUE(Window->UndoItem->IsEnabled());
  Choose(Window->UndoItem);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Window->FileName(), file);
  fs::remove(file);
}

// "中" and "文" in GB18030, and the same in UTF-8 as the control holds them.
const std::string Zhong = "\xD6\xD0", Wen = "\xCE\xC4";

// The state a user sees after an operation.
struct TSeen {
  std::string Text;
  int Caret, Anchor, FirstLine;
  bool Modified, UndoEnabled;
  int UndoCount;
};

class PlugInStepStateTest : public PlugInsTest {
 protected:
  TSeen Seen() {
    TSourceEditor& e = *Window->SourceEditor;
    return {e.GetWholeText().Bytes, e.GetCurrentPos(),           e.GetAnchor(),
            e.GetFirstVisibleLine(), e.GetModified(),             Window->UndoItem->IsEnabled(),
            Window->UndoStack().Count()};
  }
  void ExpectUnchanged(const TSeen& before) {
    const TSeen now = Seen();
    EXPECT_EQ(now.Text, before.Text);
    EXPECT_EQ(now.Caret, before.Caret);
    EXPECT_EQ(now.Anchor, before.Anchor);
    EXPECT_EQ(now.FirstLine, before.FirstLine);
    EXPECT_EQ(now.Modified, before.Modified);
    EXPECT_EQ(now.UndoEnabled, before.UndoEnabled);
    EXPECT_EQ(now.UndoCount, before.UndoCount);
  }
  // The control's UTF-8 offset of a page-byte offset into the whole text.
  int Utf8Offset(const std::string& page, std::size_t offset) {
    return static_cast<int>(DocumentToUtf8(page.substr(0, offset)).size());
  }
};

// Text grows in front of the caret (the head tail) while the fragment shrinks the selection to
// nothing: the caret must stay behind the eight characters before the selection, not at its old
// byte offset, which now falls inside the last of them.
TEST_F(PlugInStepStateTest, CaretStaysBesideTheSameCharacterAndTypingThereSavesWhole) {
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += Wen;
  const std::string prefix = "<head></head><body>" + eight;
  const std::string encoded = Encode("", "", "", "x");
  Window->SourceEditor->SetWholeText(TPageText(prefix + encoded + Zhong + "</body>"));
  Window->SourceEditor->SetSelection(Utf8Offset(prefix + encoded, prefix.size()),
                                   Utf8Offset(prefix + encoded, prefix.size() + encoded.size()));
  const int firstLine = Window->SourceEditor->GetFirstVisibleLine();
  ChoosePlugIn(PlugInFile("Pieces"));
  const std::string after = "<head>x</head><body>" + eight + Zhong + "</body>\r\n";
  const TSeen seen = Seen();
  EXPECT_EQ(seen.Text, after);
  const int caret = Utf8Offset(after, std::string("<head>x</head><body>").size() + eight.size());
  EXPECT_EQ(seen.Caret, caret);
  EXPECT_EQ(seen.Anchor, caret);
  EXPECT_EQ(seen.FirstLine, firstLine);
  EXPECT_TRUE(seen.Modified);
  EXPECT_TRUE(seen.UndoEnabled);
  EXPECT_EQ(seen.UndoCount, 1);

  Window->SourceEditor->AddText("y");
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, "<head>x</head><body>" + eight + "y" + Zhong + "</body>\r\n");

  Choose(Window->UndoItem);
  const TSeen undone = Seen();
  EXPECT_EQ(undone.Text, prefix + encoded + Zhong + "</body>\r\n");
  EXPECT_FALSE(undone.UndoEnabled);
  EXPECT_EQ(undone.UndoCount, 0);
  EXPECT_TRUE(undone.Modified);
  // The caret was inside the part Undo took back: it goes to that part's end, on a boundary.
  const std::string raw(Window->SourceEditor->GetCharacterPointer(), Window->SourceEditor->GetLength());
  ASSERT_LE(static_cast<std::size_t>(undone.Caret), raw.size());
  EXPECT_NE(static_cast<unsigned char>(raw[undone.Caret]) & 0xC0, 0x80);
}

TEST_F(PlugInStepStateTest, SelectionHoldingANulIsRefusedAndNothingChanges) {
  Window->SourceEditor->SetWholeText(TPageText(std::string("a\0b<body></body>", 16)));
  Window->SourceEditor->SetSelection(0, 3);
  const TSeen before = Seen();
  ChoosePlugIn(PlugInFile("Echo"));
  ExpectUnchanged(before);
  ASSERT_EQ(User.Messages.size(), 1u);
  EXPECT_NE(User.Messages[0].find("NUL"), std::string::npos);
}

TEST_F(PlugInStepStateTest, StepOrUndoTheEditorRefusesLeavesNoHalfStep) {
  Window->SourceEditor->SetSelection(0, 0);
  Window->SourceEditor->SetTextLimit(static_cast<std::size_t>(Window->SourceEditor->GetLength()) + 10);
  const TSeen before = Seen();
  ChoosePlugIn(PlugInFile("WorkedExample"));  // adds far more than ten bytes
  ExpectUnchanged(before);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("文本太大"), std::string::npos);

  // A step that fits, then a limit the snapshot no longer fits: Undo keeps its snapshot.
  Window->SourceEditor->SetTextLimit(TSourceEditor::MaxTextBytes);
  ChoosePlugIn(PlugInFile("Echo"));
  Window->SourceEditor->SetTextLimit(static_cast<std::size_t>(Window->SourceEditor->GetLength()) - 20);
  const TSeen stepped = Seen();
  Choose(Window->UndoItem);
  ExpectUnchanged(stepped);
  EXPECT_EQ(User.Errors.size(), 2u);
}

TEST_F(PlugInStepStateTest, NoCommandRunsDuringTheCallAndACloseWaitsForItsEnd) {
  const TSeen before = Seen();
  // Queued now, handled while the plug-in runs: New, Open, another plug-in, Undo and a close.
  for (wxMenuItem* item : {Window->NewItem, Window->OpenItem, Window->UndoItem,
                           reinterpret_cast<wxMenuItem*>(Window->PlugInItems().at(IndexOf(PlugInFile("Counter"))))}) {
    auto* command = new wxCommandEvent(wxEVT_MENU, item->GetId());
    command->SetEventObject(Window);
    Window->GetEventHandler()->QueueEvent(command);
  }
  Window->GetEventHandler()->QueueEvent(new wxCloseEvent(wxEVT_CLOSE_WINDOW, Window->GetId()));
  ChoosePlugIn(PlugInFile("Pump"));
  // The window is still there, the step went in from the state before the call, and none of the
  // queued commands ran inside it (each would have changed the text or asked a question).
  ASSERT_FALSE(WindowClosed());
  EXPECT_EQ(Text(), "<pumped>" + before.Text);
  EXPECT_TRUE(User.Questions.empty());
  EXPECT_TRUE(User.FileDialogs.empty());
  EXPECT_EQ(Window->UndoStack().Count(), 1);
  // The close asked for during the call is carried out now, with its question.
  User.YesNoAnswers.push_back(IdNo);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(User.Questions.size(), 1u);
  EXPECT_TRUE(WindowClosed());
}

TEST_F(PlugInStepStateTest, ADocumentChangedDuringTheCallIsNotMergedInto) {
  wxTheApp->CallAfter([this] { Window->SourceEditor->AddText("typed"); });
  ChoosePlugIn(PlugInFile("Pump"));
  EXPECT_EQ(Text().substr(0, 5), "typed");
  EXPECT_EQ(Text().find("<pumped>"), std::string::npos);
  EXPECT_EQ(Window->UndoStack().Count(), 0);
  EXPECT_FALSE(Window->UndoItem->IsEnabled());
  ASSERT_EQ(User.Messages.size(), 1u);
}

TEST_F(PlugInsTest, CaptionsShowTheNameExactly) {
  const struct {
    std::string File;
    const char* Shown;
  } cases[] = {{PlugInFile("MarkedName"), "A&B C"}, {PlugInFile("EmptyName"), " "}};
  for (const auto& c : cases) {
    const wxMenuItem* item = reinterpret_cast<wxMenuItem*>(Window->PlugInItems().at(IndexOf(c.File)));
    EXPECT_EQ(std::string(item->GetItemLabelText().utf8_str()), c.Shown) << c.File;
    EXPECT_EQ(item->GetAccel(), nullptr) << c.File;
  }
}

}  // namespace
