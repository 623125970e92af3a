// The plug-in menu and a plug-in step through the window: merge, undo, the modified flag, and
// misbehaving plug-ins that must change nothing.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <fstream>

#include "FormFixture.h"
#include "app/Interaction.h"

namespace {

const std::string Template =
    "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";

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
    ChoosePlugIn("Pieces.so");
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
  const wxMenuItem* pieces = reinterpret_cast<wxMenuItem*>(items[IndexOf("Pieces.so")]);
  EXPECT_EQ(std::string(pieces->GetItemLabel().utf8_str()), "测试 Pieces");
  EXPECT_EQ(std::string(pieces->GetHelp().utf8_str()), "Pieces|Returns the pieces encoded in the selection");
  Form->DoGiveHelp(pieces->GetHelp(), true);
  EXPECT_EQ(std::string(Form->StatusBar->GetStatusText().utf8_str()),
            "Returns the pieces encoded in the selection");
  for (const char* skipped : {"NoName.so", "NoDescription.so", "NotALibrary.so", "Folder.so", "notes.txt",
                              "PlugInUpdate", "OverrunName.so", "OverrunDescription.so"})
    for (const auto& plugIn : list) EXPECT_NE(plugIn.FileName, skipped);
}

struct TMergeCase {
  const char* Name;
  std::string Text, Fragment, BodyTail, Attributes, HeadTail;
  std::string Expected;
};

const TMergeCase MergeCases[] = {
    {"UpperCaseTags", "<HTML><HEAD></HEAD><BODY></BODY></HTML>\r\n", "", "<p>t</p>", "a=1", "<s/>",
     "<HTML><HEAD></HEAD><BODY></BODY></HTML>\r\n<p>t</p>\r\n"},
    {"TwoBodyEnds", "<body>x</body><body>y</body>\r\n", "", "T", "", "",
     "<body>xT</body><body>yT</body>\r\n"},
    {"NoBodyEnd", "<p>x</p>\r\n", "", "<p>t</p>", "", "", "<p>x</p>\r\n<p>t</p>\r\n"},
    {"MarkersInsidePieces", "<body>\r\n", "</head>", "<body", "a=1", "H",
     "H</head><body a=1>\r\n<body a=1\r\n"},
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
  RunOn("a  \t abc \r\n b", 1, 11, "Echo.so");  // "  \t abc \r\n "
  const std::string handle = std::to_string(NativeHandleOf(Form));
  EXPECT_EQ(Text(), "a[abc]b\r\n" + handle + "\r\n");
  RunOn("a \r\n b", 1, 4, "Echo.so");  // blanks only: the plug-in gets no selection
  EXPECT_EQ(Text(), "aNULLb\r\n" + handle + "\r\n");
  RunOn("a \r\n b", 1, 4, "Pieces.so");  // four empty pieces remove the blanks
  EXPECT_EQ(Text(), "ab\r\n");
}

TEST_F(PlugInsTest, StepIsUndoneWholeAndLeavesTheDocumentModified) {
  const std::string before = Text();
  RunOn(before, 0, 0, "Counter.so");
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
  ChoosePlugIn("WorkedExample.so");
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
    ChoosePlugIn("Counter.so");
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
    RunOn("", 0, 0, "Counter.so");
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
  const char* PlugIn;
  std::size_t Messages;
  std::size_t Errors;
};

TEST_F(PlugInsTest, FailingPlugInsChangeNothing) {
  const TNoChangeCase cases[] = {
      {"ReturnsFalse", "False.so", 0, 0},
      {"Returns256", "Result256.so", 0, 0},
      {"LacksGetPlugInHTML", "NoHtml.so", 1, 0},
      {"OverrunsAPiece", "OverrunHtml.so", 0, 1},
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
  RunOn(before, 0, 0, "Counter.so");
  User.YesNoAnswers.push_back(7);
  User.FileAnswers.push_back({true, file.string()});
  Choose(Form->N2);
  EXPECT_EQ(Text(), "<p>opened</p>\r\n");
  ASSERT_TRUE(Form->MMUndo->IsEnabled());
  Choose(Form->MMUndo);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Form->FileName(), file.string());
  fs::remove(file);
}

}  // namespace
