// The plug-in menu and a plug-in step through the window: merge, undo, the modified flag, and
// misbehaving plug-ins that must change nothing.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <fstream>

#include "FormFixture.h"
#include "app/Interaction.h"
#include "common/AskYesNo.h"
#include "platform/CodePage.h"
#include "platform/SystemPaths.h"

namespace {

// The selection that makes the Pieces test plug-in return these four pieces.
std::string Encode(const std::string& fragment, const std::string& bodyTail, const std::string& attributes,
                   const std::string& headTail) {
  return "\x7f" + fragment + "\x7f" + bodyTail + "\x7f" + attributes + "\x7f" + headTail + "\x7f";
}

class PlugInsTest : public FormFixture {
 protected:
  std::size_t IndexOf(const std::string& fileName) {
    const auto& list = Form->PlugInList();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].FileName == fileName) return i;
    ADD_FAILURE() << fileName << " is not listed";
    return 0;
  }
  void ChoosePlugIn(const std::string& fileName) {
    Choose(reinterpret_cast<wxMenuItem*>(Form->PlugInItems().at(IndexOf(fileName))));
  }
  // Puts text into the editor, selects [start, start + length) of it and runs the plug-in.
  void RunOn(const std::string& text, std::size_t start, std::size_t length, const std::string& plugIn) {
    Form->RichEditHTML->SetWholeText(TPageText(text));
    Form->RichEditHTML->SetSelection(static_cast<int>(start), static_cast<int>(start + length));
    ChoosePlugIn(plugIn);
  }
  // Runs Pieces with the pieces encoded in front of text; returns the editor's whole text.
  std::string Merge(const std::string& text, const std::string& fragment, const std::string& bodyTail,
                    const std::string& attributes, const std::string& headTail) {
    Form->RichEditHTML->SetWholeText(TPageText(Encode(fragment, bodyTail, attributes, headTail) + text));
    // The editor holds the line breaks of the pieces as CR LF: select up to the fifth DEL.
    const std::string held = Form->RichEditHTML->GetFileText().Bytes;
    std::size_t end = 0;
    for (int i = 0; i < 5; ++i) end = held.find('\x7f', end) + 1;
    Form->RichEditHTML->SetSelection(0, static_cast<int>(end));
    ChoosePlugIn(PlugInFile("Pieces"));
    return Form->RichEditHTML->GetWholeText().Bytes;
  }
  std::string Text() { return Form->RichEditHTML->GetWholeText().Bytes; }
};

TEST_F(PlugInsTest, MenuHoldsAnItemPerPlugInWithNameHintAndIndex) {
  const auto& list = Form->PlugInList();
  const auto& items = Form->PlugInItems();
  ASSERT_FALSE(list.empty());
  ASSERT_EQ(items.size(), list.size());
  ASSERT_EQ(Form->MIPlugIns->GetMenuItemCount(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(reinterpret_cast<wxMenuItem*>(items[i]), Form->MIPlugIns->FindItemByPosition(i));
  const wxMenuItem* pieces = reinterpret_cast<wxMenuItem*>(items[IndexOf(PlugInFile("Pieces"))]);
  EXPECT_EQ(std::string(pieces->GetItemLabel().utf8_str()), "测试 Pieces");
  EXPECT_EQ(std::string(pieces->GetHelp().utf8_str()), "Pieces|Returns the pieces encoded in the selection");
  Form->DoGiveHelp(pieces->GetHelp(), true);
  EXPECT_EQ(std::string(Form->StatusBar->GetStatusText().utf8_str()),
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
  const std::string handle = std::to_string(NativeHandleOf(Form));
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
  EXPECT_TRUE(Form->MMUndo->IsEnabled());
  EXPECT_TRUE(Form->RichEditHTML->GetModified());
  Form->RichEditHTML->MarkSaved();
  Choose(Form->MMUndo);
  EXPECT_EQ(Text(), before);
  EXPECT_FALSE(Form->MMUndo->IsEnabled());
  EXPECT_TRUE(Form->RichEditHTML->GetModified());
}

TEST_F(PlugInsTest, TemplateWithFourFixedPiecesAndNoSelectionThenUndo) {
  Form->RichEditHTML->GotoPos(0);  // a caret and no selection: the plug-in gets no text
  ChoosePlugIn(PlugInFile("WorkedExample"));
  EXPECT_EQ(Form->RichEditHTML->GetFileText().Bytes,
            "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
            "<style>p { color: navy }</style>\r\n</head>\r\n"
            "<body bgcolor=\"#FFFFE0\"> \r\n"
            "<p>Made by a plug-in</p>\r\n</body>\r\n</html>\r\n");
  Choose(Form->MMUndo);
  EXPECT_EQ(Form->RichEditHTML->GetFileText().Bytes, Template);
  EXPECT_TRUE(User.Errors.empty());
}

TEST_F(PlugInsTest, TwelveStepsAllowTenUndos) {
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) {
    texts.push_back(Text());
    Form->RichEditHTML->DocumentEnd();
    ChoosePlugIn(PlugInFile("Counter"));
  }
  for (int i = 11; i >= 2; --i) {
    ASSERT_TRUE(Form->MMUndo->IsEnabled());
    Choose(Form->MMUndo);
    EXPECT_EQ(Text(), texts[i]);
  }
  EXPECT_FALSE(Form->MMUndo->IsEnabled());
  EXPECT_EQ(Form->UndoStack().Count(), 0);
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
    Form->RichEditHTML->SetWholeText(TPageText(Template));
    Form->RichEditHTML->SetSelection(0, 6);
    ChoosePlugIn(c.PlugIn);
    EXPECT_EQ(Text(), Template);
    EXPECT_FALSE(Form->MMUndo->IsEnabled());
    EXPECT_EQ(Form->UndoStack().Count(), 0);
    EXPECT_FALSE(Form->RichEditHTML->GetModified());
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
  Choose(Form->N2);
  EXPECT_EQ(Text(), "<p>opened</p>\r\n");
  ASSERT_TRUE(Form->MMUndo->IsEnabled());
  Choose(Form->MMUndo);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Form->FileName(), file);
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
    THtmlEditor& e = *Form->RichEditHTML;
    return {e.GetWholeText().Bytes, e.GetCurrentPos(),           e.GetAnchor(),
            e.GetFirstVisibleLine(), e.GetModified(),             Form->MMUndo->IsEnabled(),
            Form->UndoStack().Count()};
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
  Form->RichEditHTML->SetWholeText(TPageText(prefix + encoded + Zhong + "</body>"));
  Form->RichEditHTML->SetSelection(Utf8Offset(prefix + encoded, prefix.size()),
                                   Utf8Offset(prefix + encoded, prefix.size() + encoded.size()));
  const int firstLine = Form->RichEditHTML->GetFirstVisibleLine();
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

  Form->RichEditHTML->AddText("y");
  EXPECT_EQ(Form->RichEditHTML->GetFileText().Bytes, "<head>x</head><body>" + eight + "y" + Zhong + "</body>\r\n");

  Choose(Form->MMUndo);
  const TSeen undone = Seen();
  EXPECT_EQ(undone.Text, prefix + encoded + Zhong + "</body>\r\n");
  EXPECT_FALSE(undone.UndoEnabled);
  EXPECT_EQ(undone.UndoCount, 0);
  EXPECT_TRUE(undone.Modified);
  // The caret was inside the part Undo took back: it goes to that part's end, on a boundary.
  const std::string raw(Form->RichEditHTML->GetCharacterPointer(), Form->RichEditHTML->GetLength());
  ASSERT_LE(static_cast<std::size_t>(undone.Caret), raw.size());
  EXPECT_NE(static_cast<unsigned char>(raw[undone.Caret]) & 0xC0, 0x80);
}

TEST_F(PlugInStepStateTest, SelectionHoldingANulIsRefusedAndNothingChanges) {
  Form->RichEditHTML->SetWholeText(TPageText(std::string("a\0b<body></body>", 16)));
  Form->RichEditHTML->SetSelection(0, 3);
  const TSeen before = Seen();
  ChoosePlugIn(PlugInFile("Echo"));
  ExpectUnchanged(before);
  ASSERT_EQ(User.Messages.size(), 1u);
  EXPECT_NE(User.Messages[0].find("NUL"), std::string::npos);
}

TEST_F(PlugInStepStateTest, StepOrUndoTheEditorRefusesLeavesNoHalfStep) {
  Form->RichEditHTML->SetSelection(0, 0);
  Form->RichEditHTML->SetTextLimit(static_cast<std::size_t>(Form->RichEditHTML->GetLength()) + 10);
  const TSeen before = Seen();
  ChoosePlugIn(PlugInFile("WorkedExample"));  // adds far more than ten bytes
  ExpectUnchanged(before);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("文本太大"), std::string::npos);

  // A step that fits, then a limit the snapshot no longer fits: Undo keeps its snapshot.
  Form->RichEditHTML->SetTextLimit(THtmlEditor::MaxTextBytes);
  ChoosePlugIn(PlugInFile("Echo"));
  Form->RichEditHTML->SetTextLimit(static_cast<std::size_t>(Form->RichEditHTML->GetLength()) - 20);
  const TSeen stepped = Seen();
  Choose(Form->MMUndo);
  ExpectUnchanged(stepped);
  EXPECT_EQ(User.Errors.size(), 2u);
}

TEST_F(PlugInStepStateTest, NoCommandRunsDuringTheCallAndACloseWaitsForItsEnd) {
  const TSeen before = Seen();
  // Queued now, handled while the plug-in runs: New, Open, another plug-in, Undo and a close.
  for (wxMenuItem* item : {Form->N3, Form->N2, Form->MMUndo,
                           reinterpret_cast<wxMenuItem*>(Form->PlugInItems().at(IndexOf(PlugInFile("Counter"))))}) {
    auto* command = new wxCommandEvent(wxEVT_MENU, item->GetId());
    command->SetEventObject(Form);
    Form->GetEventHandler()->QueueEvent(command);
  }
  Form->GetEventHandler()->QueueEvent(new wxCloseEvent(wxEVT_CLOSE_WINDOW, Form->GetId()));
  ChoosePlugIn(PlugInFile("Pump"));
  // The window is still there, the step went in from the state before the call, and none of the
  // queued commands ran inside it (each would have changed the text or asked a question).
  ASSERT_FALSE(WindowClosed());
  EXPECT_EQ(Text(), "<pumped>" + before.Text);
  EXPECT_TRUE(User.Questions.empty());
  EXPECT_TRUE(User.FileDialogs.empty());
  EXPECT_EQ(Form->UndoStack().Count(), 1);
  // The close asked for during the call is carried out now, with its question.
  User.YesNoAnswers.push_back(IdNo);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(User.Questions.size(), 1u);
  EXPECT_TRUE(WindowClosed());
}

TEST_F(PlugInStepStateTest, ADocumentChangedDuringTheCallIsNotMergedInto) {
  wxTheApp->CallAfter([this] { Form->RichEditHTML->AddText("typed"); });
  ChoosePlugIn(PlugInFile("Pump"));
  EXPECT_EQ(Text().substr(0, 5), "typed");
  EXPECT_EQ(Text().find("<pumped>"), std::string::npos);
  EXPECT_EQ(Form->UndoStack().Count(), 0);
  EXPECT_FALSE(Form->MMUndo->IsEnabled());
  ASSERT_EQ(User.Messages.size(), 1u);
}

TEST_F(PlugInsTest, CaptionsShowTheNameExactly) {
  const struct {
    std::string File;
    const char* Shown;
  } cases[] = {{PlugInFile("MarkedName"), "A&B C"}, {PlugInFile("EmptyName"), " "}};
  for (const auto& c : cases) {
    const wxMenuItem* item = reinterpret_cast<wxMenuItem*>(Form->PlugInItems().at(IndexOf(c.File)));
    EXPECT_EQ(std::string(item->GetItemLabelText().utf8_str()), c.Shown) << c.File;
    EXPECT_EQ(item->GetAccel(), nullptr) << c.File;
  }
}

}  // namespace
