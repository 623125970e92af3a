// Find, Replace and Go to line through the window's commands and the Find box: the options,
// the wrap round the end with its note, Replace All as one undo step, pages in other encodings.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "Keys.h"
#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "app/FindReplace.h"
#include "app/SourceEditor.h"

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

struct TMatch {
  int Start, Length;
  bool operator==(const TMatch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TMatch& m) { return out << '[' << m.Start << '+' << m.Length << ']'; }

class FindReplaceTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    Window->SourceEditor->MarkSaved();
    MainWindowFixture::TearDown();
  }
  // Opens the Find box (or Replace box) and fills it in.
  TFindDialog& Ask(const std::string& text, bool matchCase = false, bool wholeWord = false, bool regex = false,
                   bool replace = false, const std::string& replacement = "") {
    Choose(replace ? Window->ReplaceItem : Window->FindItem);
    TFindDialog* box = Window->FindDialog;
    EXPECT_NE(box, nullptr);
    box->FindText->ChangeValue(wxString::FromUTF8(text));
    box->ReplaceText->ChangeValue(wxString::FromUTF8(replacement));
    box->MatchCaseBox->SetValue(matchCase);
    box->WholeWordBox->SetValue(wholeWord);
    box->RegularExpressionBox->SetValue(regex);
    return *box;
  }
  void Press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
  }
  TMatch Selected() {
    const int start = Window->SourceEditor->GetSelectionStart();
    return {start, Window->SourceEditor->GetSelectionEnd() - start};
  }
  std::string Note() { return Utf8(Window->StatusBar->GetStatusText(0)); }
  std::string Text() { return Window->SourceEditor->GetWholeText().Bytes; }
};

TEST_F(FindReplaceTest, OptionsChooseTheMatchesAndF3GoesRoundTheEnd) {
  const std::string page = "Cat cat CAT category cat_x cat\r\n";
  struct TCase {
    const char* Name;
    std::string Text;
    bool MatchCase, WholeWord, Regex;
    std::vector<TMatch> Matches;
  } cases[] = {
      {"plain", "cat", false, false, false, {{0, 3}, {4, 3}, {8, 3}, {12, 3}, {21, 3}, {27, 3}}},
      {"match case", "cat", true, false, false, {{4, 3}, {12, 3}, {21, 3}, {27, 3}}},
      {"whole word", "cat", false, true, false, {{0, 3}, {4, 3}, {8, 3}, {27, 3}}},
      {"case and word", "CAT", true, true, false, {{8, 3}}},
      {"regular expression", "[Cc]at(egory)?\\b", true, false, true, {{0, 3}, {4, 3}, {12, 8}, {27, 3}}},
      {"expression ignoring case", "^cat|cat$", false, false, true, {{0, 3}, {27, 3}}},
      {"expression as whole word", "c.t", false, true, true, {{0, 3}, {4, 3}, {8, 3}, {27, 3}}},
      {"characters taken literally", "cat(", false, false, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->SourceEditor->SetWholeText(TPageText(page));
    Window->SourceEditor->GotoPos(0);
    Ask(c.Text, c.MatchCase, c.WholeWord, c.Regex);
    std::vector<TMatch> found;
    for (std::size_t i = 0; i < c.Matches.size(); ++i) {
      Choose(Window->FindNextItem);
      found.push_back(Selected());
      EXPECT_EQ(Note(), "");
    }
    EXPECT_EQ(found, c.Matches);
    Choose(Window->FindNextItem);
    if (c.Matches.empty()) {
      EXPECT_EQ(Note(), "找不到“" + c.Text + "”");
      EXPECT_EQ(Selected(), (TMatch{0, 0}));
      continue;
    }
    // Past the last match the search goes on from the start, and says so.
    EXPECT_EQ(Selected(), c.Matches.front());
    EXPECT_EQ(Note(), "已到文档末尾，从开头继续查找");
    // Backwards from the first match: round the start to the last one.
    Window->SourceEditor->SetSelection(c.Matches.front().Start, c.Matches.front().Start + c.Matches.front().Length);
    Choose(Window->FindPreviousItem);
    EXPECT_EQ(Selected(), c.Matches.back());
    EXPECT_EQ(Note(), "已到文档开头，从末尾继续查找");
    if (c.Matches.size() > 1) {
      Choose(Window->FindPreviousItem);
      EXPECT_EQ(Selected(), c.Matches[c.Matches.size() - 2]);
    }
    EXPECT_EQ(Text(), page);
  }
}

TEST_F(FindReplaceTest, MatchAroundTheCaretIsFoundBothWaysPlainOrRegular) {
  // A click inside a word, then F3 or Shift+F3: the word around the caret counts as any other.
  struct TCase {
    const char* Name;
    std::string Page;
    int Caret;
    bool Forward;
    TMatch Found;
    std::string Note;
  } cases[] = {
      {"the only match, forward", "one abc two\r\n", 5, true, {4, 3}, "已到文档末尾，从开头继续查找"},
      {"the only match, backward", "one abc two\r\n", 5, false, {4, 3}, ""},
      {"the last of two, backward", "abc x abc\r\n", 7, false, {6, 3}, ""},
      {"the last of two, forward", "abc x abc\r\n", 7, true, {0, 3}, "已到文档末尾，从开头继续查找"},
  };
  for (const bool regex : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (regex ? ", regular expression" : ", plain"));
      Window->SourceEditor->SetWholeText(TPageText(c.Page));
      Ask("abc", false, false, regex);
      Window->SourceEditor->GotoPos(c.Caret);
      Choose(c.Forward ? Window->FindNextItem : Window->FindPreviousItem);
      EXPECT_EQ(Selected(), c.Found);
      EXPECT_EQ(Note(), c.Note);
    }
  }
  // Replace takes the selected match in place, whatever it was found with.
  Window->SourceEditor->SetWholeText(TPageText("one ABC two\r\n"));
  Window->SourceEditor->SetSelection(4, 7);
  TFindDialog& box = Ask("abc", false, false, false, true, "x");
  Press(box.ReplaceButton);
  EXPECT_EQ(Text(), "one x two\r\n");
}

TEST_F(FindReplaceTest, WholeWordTakesTheSameMatchesPlainOrRegular) {
  struct TCase {
    const char* Name;
    std::string Page, Text;
    std::vector<TMatch> Matches;
  } cases[] = {
      {"markup beside words and spaces", "<p>x</p> <p>y</p>\r\n", "<p>", {{0, 3}, {9, 3}}},
      {"Chinese letters and punctuation", "中abc，abc。\r\n", "abc", {{9, 3}}},
      {"a letter beyond ASCII", "cafés café\r\n", "café", {{7, 5}}},
  };
  for (const bool regex : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (regex ? ", regular expression" : ", plain"));
      // Typed: the control's text is UTF-8, whatever the page's encoding.
      Window->SourceEditor->ClearAll();
      Window->SourceEditor->AddText(wxString::FromUTF8(c.Page));
      Window->SourceEditor->GotoPos(0);
      Ask(c.Text, false, true, regex);
      std::vector<TMatch> found;
      for (int i = 0; i < 5; ++i) {
        Choose(Window->FindNextItem);
        if (Note() != "") break;
        found.push_back(Selected());
      }
      EXPECT_EQ(found, c.Matches);
    }
  }
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoStepAndReplaceGoesMatchByMatch) {
  const std::string page = "<td>a</td><td>b</td>\r\n<TD>c</TD>\r\n";
  Window->SourceEditor->SetWholeText(TPageText(page));
  TFindDialog& box = Ask("<td>([a-z])</td>", false, false, true, true, "<th>\\1</th>");
  EXPECT_EQ(Utf8(box.GetTitle()), "替换");
  EXPECT_TRUE(box.ReplaceAllButton->IsShown());
  Press(box.ReplaceAllButton);
  EXPECT_EQ(Text(), "<th>a</th><th>b</th>\r\n<th>c</th>\r\n");
  EXPECT_EQ(Note(), "已替换 3 处");
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  // The control's undo takes all of it back at once, as it takes back typing.
  Window->SourceEditor->Undo();
  EXPECT_EQ(Text(), page);
  EXPECT_FALSE(Window->SourceEditor->CanUndo());

  // Replace: the first press finds, each next one replaces the match and finds the next.
  Window->SourceEditor->GotoPos(0);
  Ask("td", true, false, false, true, "TH");
  Press(box.ReplaceButton);
  EXPECT_EQ(Selected(), (TMatch{1, 2}));
  EXPECT_EQ(Text(), page);
  Press(box.ReplaceButton);
  EXPECT_EQ(Text(), "<TH>a</td><td>b</td>\r\n<TD>c</TD>\r\n");
  EXPECT_EQ(Selected(), (TMatch{7, 2}));
  // An empty match is replaced once, not forever; the end of the text after its last line break
  // starts no line.
  Ask("^", false, false, true, true, "> ");
  Press(box.ReplaceAllButton);
  EXPECT_EQ(Text(), "> <TH>a</td><td>b</td>\r\n> <TD>c</TD>\r\n");
  // A pattern that does not compile is reported and changes nothing.
  Ask("(<td", false, false, true, true, "x");
  Press(box.ReplaceAllButton);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_NE(User.Errors[0].Text.find("正则表达式“(<td”有误"), std::string::npos) << User.Errors[0].Text;
  EXPECT_EQ(Text(), "> <TH>a</td><td>b</td>\r\n> <TD>c</TD>\r\n");
}

TEST_F(FindReplaceTest, SearchesThePagesCharactersInItsOwnEncoding) {
  TTempFolder folder("quorvel-find-");
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Search;
    std::vector<std::string> Found;  // the page's bytes of each match, in order
  } cases[] = {
      // 0x81 has no character in windows-1252: the editor carries it through as it is.
      {"windows-1252", "<meta charset=\"windows-1252\"><p>Caf\xe9 CAF\xe9 cafe\x81</p>", "café", {"Caf\xe9", "CAF\xe9"}},
      {"GB18030", "<meta charset=\"gb2312\"><p>\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7</p>", "世界", {"\xca\xc0\xbd\xe7"}},
      {"Shift_JIS", "<meta charset=\"Shift_JIS\"><p>\x93\xfa\x96\x7b\x8c\xea</p>", "本語", {"\x96\x7b\x8c\xea"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path file = folder.Path() / (std::string(c.Name) + ".htm");
    std::ofstream(file, std::ios::binary) << c.Bytes;
    User.FileAnswers.push_back({true, file});
    Choose(Window->OpenItem);
    Ask(c.Search);
    for (const std::string& found : c.Found) {
      Choose(Window->FindNextItem);
      EXPECT_EQ(Window->SourceEditor->GetSelText().Bytes, found);
      EXPECT_EQ(Note(), "");
    }
    Choose(Window->FindNextItem);
    EXPECT_EQ(Window->SourceEditor->GetSelText().Bytes, c.Found.front());
    // Replace All and its undo, back to the page's bytes exactly.
    Press(Ask(c.Search, false, false, false, true, "X").ReplaceAllButton);
    EXPECT_EQ(Note(), "已替换 " + std::to_string(c.Found.size()) + " 处");
    EXPECT_NE(Window->SourceEditor->GetFileText().Bytes, c.Bytes);
    Window->SourceEditor->Undo();
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, c.Bytes);
  }
}

TEST_F(FindReplaceTest, ReplaceAllGathersBetweenEventsAndGivesWayToAChange) {
  std::string page, withTh, withTH;
  for (int i = 0; i < 40; ++i) {
    page += "<td>" + std::to_string(i) + "</td>\r\n";
    withTh += "<th>" + std::to_string(i) + "</th>\r\n";
    withTH += "<TH>" + std::to_string(i) + "</TH>\r\n";
  }
  // A slice of no time takes one match at each pass of the event loop: the command returns
  // with nearly all of the matches still to gather.
  Window->SearchSlice = std::chrono::milliseconds(0);
  struct TCase {
    const char* Name;
    std::function<void(TFindDialog&)> Meanwhile;
    std::string Result, Note;
  } cases[] = {
      {"nothing meanwhile", [](TFindDialog&) {}, withTh, "已替换 80 处"},
      {"a search meanwhile", [this](TFindDialog& box) { Press(box.FindNextButton); }, withTh, "已替换 80 处"},
      {"typing meanwhile ends it", [this](TFindDialog&) { Type("x"); }, page + "x\r\n", "文本已改变，全部替换已取消"},
      {"a second Replace All takes the first's place",
       [this](TFindDialog& box) {
         box.ReplaceText->ChangeValue("TH");
         Press(box.ReplaceAllButton);
       },
       withTH, "已替换 80 处"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->SourceEditor->SetWholeText(TPageText(page));
    TFindDialog& box = Ask("td", false, false, false, true, "th");
    Press(box.ReplaceAllButton);
    EXPECT_TRUE(Window->ReplaceAllRunning());
    EXPECT_EQ(Text(), page);
    EXPECT_EQ(Note(), "正在全部替换…");
    c.Meanwhile(box);
    // The passes of the event loop that follow gather the rest, one match each.
    for (int pass = 0; pass < 1000 && Window->ReplaceAllRunning(); ++pass) wxTheApp->ProcessIdle();
    ASSERT_FALSE(Window->ReplaceAllRunning());
    EXPECT_EQ(Text(), c.Result);
    EXPECT_EQ(Note(), c.Note);
    // One undo step takes back what changed, whole: the replacement, or the typing.
    Window->SourceEditor->Undo();
    EXPECT_EQ(Text(), page);
    EXPECT_FALSE(Window->SourceEditor->CanUndo());
  }
}

TEST_F(FindReplaceTest, ReplaceAllWaitsUnderADialogAndOpenEndsIt) {
  TTempFolder folder("quorvel-find-");
  const std::filesystem::path other = folder.Path() / "other.htm";
  std::ofstream(other, std::ios::binary) << "<p>other</p>";
  std::string page;
  for (int i = 0; i < 40; ++i) page += "<td>" + std::to_string(i) + "</td>\r\n";
  Window->SourceEditor->SetWholeText(TPageText(page));
  Window->SearchSlice = std::chrono::milliseconds(0);
  Press(Ask("td", false, false, false, true, "th").ReplaceAllButton);
  ASSERT_TRUE(Window->ReplaceAllRunning());
  // Open asks nothing about a page without changes; the event loop runs on under its dialog.
  std::string underDialog;
  User.WhileShown = [&] {
    for (int pass = 0; pass < 200; ++pass) wxTheApp->ProcessIdle();
    underDialog = Text();
  };
  User.FileAnswers.push_back({true, other});
  Choose(Window->OpenItem);
  // The page the user chose to drop stays as it was until the other one replaces it: no
  // replacement lands under the dialog, to be dropped unasked.
  EXPECT_EQ(underDialog, page);
  EXPECT_TRUE(User.Questions.empty());
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, "<p>other</p>");
  // The replacement over the page dropped ends with it, nothing said.
  EXPECT_FALSE(Window->ReplaceAllRunning());
  wxTheApp->ProcessIdle();
  EXPECT_EQ(Note(), "");
}

TEST_F(FindReplaceTest, ReplaceAllThatFailsInALaterSliceSaysSoOnceAndChangesNothing) {
  std::string manyA;
  for (int i = 0; i < 100; ++i) manyA += "a ";
  struct TCase {
    const char* Name;
    std::string Page, Pattern;
    bool Regex;
    std::string Replacement, Error;
    std::size_t Limit;
  } cases[] = {
      {"a line too long for a back-reference", "aa\r\n" + std::string(20000, 'b') + "\r\n", "(a)\\1", true, "x",
       "含反向引用的正则表达式", TSourceEditor::MaxTextBytes},
      {"a replaced text larger than the editor takes", manyA + "\r\n", "a", false, "aaaaaaaa", "文本太大",
       manyA.size() + 10},
  };
  // Under the error box the event loop runs on, as under a real one (a few boxes deep at most).
  int depth = 0;
  User.WhileShown = [&] {
    if (depth++ < 3)
      for (int pass = 0; pass < 20; ++pass) wxTheApp->ProcessIdle();
    --depth;
  };
  Window->SearchSlice = std::chrono::milliseconds(0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    User.Errors.clear();
    Window->SourceEditor->SetTextLimit(c.Limit);
    Window->SourceEditor->SetWholeText(TPageText(c.Page));
    Press(Ask(c.Pattern, false, false, c.Regex, true, c.Replacement).ReplaceAllButton);
    for (int pass = 0; pass < 1000 && Window->ReplaceAllRunning(); ++pass) wxTheApp->ProcessIdle();
    EXPECT_FALSE(Window->ReplaceAllRunning());
    ASSERT_EQ(User.Errors.size(), 1u);
    EXPECT_NE(User.Errors[0].Text.find(c.Error), std::string::npos) << User.Errors[0].Text;
    EXPECT_EQ(Text(), c.Page);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Note(), "");
  }
}

TEST_F(FindReplaceTest, FindToAFarMatchGivesWayToEventsAndToAChange) {
  // A page of many stretches: "needle" far down, twice, then more lines.
  std::string page;
  int first = 0, second = 0;
  for (int i = 0; i < 12000; ++i) {
    if (i == 6000) first = static_cast<int>(page.size()) + 3;
    if (i == 10000) second = static_cast<int>(page.size()) + 3;
    page += i == 6000 || i == 10000 ? "<p>needle</p>\r\n" : "<p>line " + std::to_string(i) + "</p>\r\n";
  }
  // A slice of no time searches one stretch at each pass of the event loop: the command
  // returns with the search still on its way.
  Window->SearchSlice = std::chrono::milliseconds(0);
  const std::string typed = page + "x\r\n";
  const int afterTyped = static_cast<int>(page.size()) + 1;
  Choose(Window->NewItem);
  const std::string newPage = Text();
  const TMatch newCaret = Selected();
  struct TCase {
    const char* Name;
    int Caret;
    std::function<void()> Meanwhile;
    TMatch Found;
    std::string Note, Text;
  } cases[] = {
      {"nothing meanwhile", 0, [] {}, {first, 6}, "", page},
      {"F3 again goes on with the same search", 0, [this] { Choose(Window->FindNextItem); }, {first, 6}, "", page},
      {"Shift+F3 takes its place", 0, [this] { Choose(Window->FindPreviousItem); }, {second, 6},
       "已到文档开头，从末尾继续查找", page},
      {"round the end", second + 6, [] {}, {first, 6}, "已到文档末尾，从开头继续查找", page},
      {"typing ends it", 0, [this] { Type("x"); }, {afterTyped, 0}, "文本已改变，查找已取消", typed},
      // The user's own move is where they are: the search does not take them away from it.
      {"moving the caret ends it, nothing said", 0, [this] { Window->SourceEditor->GotoPos(5); }, {5, 0}, "", page},
      {"a new page ends it, nothing said", 0, [this] { Choose(Window->NewItem); }, newCaret, "", newPage},
      {"a search that cannot start ends it, its note too", 0,
       [this] {
         Ask("(", false, false, true).Hide();
         Choose(Window->FindNextItem);
         EXPECT_EQ(User.Errors.size(), 1u);
         User.Errors.clear();
       },
       {0, 0}, "", page},
  };
  for (const bool regex : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (regex ? ", regular expression" : ", plain"));
      Window->SourceEditor->SetWholeText(TPageText(page));
      Ask(regex ? "need[l]e" : "needle", false, false, regex).Hide();
      Window->SourceEditor->GotoPos(c.Caret);
      Choose(Window->FindNextItem);
      EXPECT_TRUE(Window->FindRunning());
      EXPECT_EQ(Selected(), (TMatch{c.Caret, 0}));
      EXPECT_EQ(Note(), "正在查找…");
      c.Meanwhile();
      for (int pass = 0; pass < 1000 && Window->FindRunning(); ++pass) wxTheApp->ProcessIdle();
      ASSERT_FALSE(Window->FindRunning());
      EXPECT_EQ(Selected(), c.Found);
      EXPECT_EQ(Note(), c.Note);
      EXPECT_TRUE(Text() == c.Text);
    }
  }
}

TEST_F(FindReplaceTest, ReplaceLooksForTheNextMatchBetweenEvents) {
  // "td" twice, far apart: Replace's search for the next one goes a stretch at each pass.
  std::string page = "<td>\r\n";
  for (int i = 0; i < 12000; ++i) page += "<p>line " + std::to_string(i) + "</p>\r\n";
  const int second = static_cast<int>(page.size()) + 1;
  page += "<td>\r\n";
  Window->SourceEditor->SetWholeText(TPageText(page));
  Window->SourceEditor->GotoPos(3);
  Window->SearchSlice = std::chrono::milliseconds(0);
  TFindDialog& box = Ask("td", true, false, false, true, "th");
  // The caret is no match: nothing is replaced, and the search for one goes round the end.
  Press(box.ReplaceButton);
  EXPECT_TRUE(Window->FindRunning());
  EXPECT_EQ(Note(), "正在查找…");
  for (int pass = 0; pass < 1000 && Window->FindRunning(); ++pass) wxTheApp->ProcessIdle();
  EXPECT_EQ(Selected(), (TMatch{second, 2}));
  EXPECT_EQ(Note(), "");
  Press(box.ReplaceButton);
  EXPECT_TRUE(Window->FindRunning());
  for (int pass = 0; pass < 1000 && Window->FindRunning(); ++pass) wxTheApp->ProcessIdle();
  EXPECT_EQ(Selected(), (TMatch{1, 2}));
  EXPECT_EQ(Note(), "已到文档末尾，从开头继续查找");
  EXPECT_EQ(Text().substr(static_cast<std::size_t>(second) - 1), "<th>\r\n");
}

TEST_F(FindReplaceTest, FindPreviousTakesAnEmptyMatchAtTheVeryEnd) {
  // The last line has no line break: its end is a match of "$", last of all, both ways.
  Window->SourceEditor->SetWholeText(TPageText("ab\r\ncd"));
  Ask("$", false, false, true).Hide();
  Window->SourceEditor->GotoPos(0);
  Choose(Window->FindPreviousItem);
  EXPECT_EQ(Selected(), (TMatch{6, 0}));
  EXPECT_EQ(Note(), "已到文档开头，从末尾继续查找");
  Choose(Window->FindPreviousItem);
  EXPECT_EQ(Selected(), (TMatch{2, 0}));
  Choose(Window->FindNextItem);
  EXPECT_EQ(Selected(), (TMatch{6, 0}));
}

TEST_F(FindReplaceTest, GoToLineTakesTheNumberTypedKeptInsideThePage) {
  Window->SourceEditor->SetWholeText(TPageText("one\r\ntwo\r\nthree\r\nfour\r\n"));  // five lines, the last empty
  struct TCase {
    const char* Typed;
    int Result;
    int Line;  // from 0, where the caret ends
  } cases[] = {{"3", wxID_OK, 2},
               {" 2 ", wxID_OK, 1},
               {"999", wxID_OK, 4},
               {"0", wxID_OK, 0},
               {"4", wxID_CANCEL, 0},
               {"x", wxID_OK, 0},
               {"2x", wxID_OK, 0},
               {"-2", wxID_OK, 0},
               // Too large for any number type: still past the last line, or before the first.
               {"99999999999999999999999", wxID_OK, 4},
               {"-99999999999999999999999", wxID_OK, 0},
               // Full-width digits, as a Chinese input method types them.
               {"\xEF\xBC\x93", wxID_OK, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::string shown;
    User.DialogActions.push_back([&](wxDialog& dialog) {
      auto& goTo = dynamic_cast<TGoToLineDialog&>(dialog);
      shown = Utf8(goTo.LineText->GetValue());
      goTo.LineText->ChangeValue(wxString::FromUTF8(c.Typed));
    });
    User.ModalResults.push_back(c.Result);
    Choose(Window->GoToLineItem);
    EXPECT_EQ(User.ModalDialogs.back(), "转到行");
    EXPECT_EQ(Window->SourceEditor->GetCurrentLine(), c.Line);
    EXPECT_EQ(Window->SourceEditor->GetCurrentPos(), Window->SourceEditor->PositionFromLine(c.Line));
    Window->SourceEditor->GotoPos(0);
    EXPECT_EQ(shown, "1");  // the box proposes the caret's line
  }
}

}  // namespace
