// Find, Replace and Go to line in the source editor.
#include "app/FindReplace.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/SourceEditor.h"
#include "text/TextSearch.h"
#include "ui/MenuShortcuts.h"

namespace {

// Looks for a plain text in [from, to) with the control's own search, backwards when from > to.
bool SearchRange(wxStyledTextCtrl& editor, const TSearchOptions& options, int from, int to) {
  int flags = 0;
  if (options.MatchCase) flags |= wxSTC_FIND_MATCHCASE;
  if (options.WholeWord) flags |= wxSTC_FIND_WHOLEWORD;
  editor.SetSearchFlags(flags);
  editor.SetTargetRange(from, to);
  return editor.SearchInTarget(wxString::FromUTF8(options.Text)) >= 0;
}

std::string_view EditorText(wxStyledTextCtrl& editor) {
  const char* text = editor.GetCharacterPointer();
  return text ? std::string_view(text, static_cast<std::size_t>(editor.GetLength())) : std::string_view();
}

// How far one search of a command that works between events looks: a few milliseconds' work
// for either search.
constexpr int StretchBytes = 64 * 1024;

bool InsideCharacter(std::string_view text, int at) {
  return at >= 0 && static_cast<std::size_t>(at) < text.size() &&
         (static_cast<unsigned char>(text[static_cast<std::size_t>(at)]) & 0xC0) == 0x80;
}

}  // namespace

// The search of one command: a plain text goes to the control's search, which is fast on large
// pages; a regular expression to our own, whose syntax users know from elsewhere.
class TEditorSearch {
 public:
  TEditorSearch(wxStyledTextCtrl& editor, const TSearchOptions& options) : FEditor(editor), FOptions(options) {
    if (options.RegularExpression) FRegex.emplace(options.Text, options.MatchCase, options.WholeWord);
  }
  // The first match starting in [from, to), or the last one before from down to to when from > to.
  // A forward search to the text's length + 1 takes in an empty match at the very end.
  std::optional<TTextMatch> Find(int from, int to) {
    if (FRegex) {
      const std::string_view text = EditorText(FEditor);
      const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
      return from <= to ? FRegex->FindForward(text, f, t) : FRegex->FindBackward(text, f, t);
    }
    return FindPlain(from, to);
  }
  // The control's search takes only a match that lies wholly inside its range, so one that starts
  // in [from, to) but ends beyond to (the match around the caret) would be missed: the range
  // reaches as far past to as a match can be long, and a match found that starts outside is not
  // taken. Ignoring case, a match may be longer in bytes than the text looked for.
  std::optional<TTextMatch> FindPlain(int from, int to) {
    const int length = FEditor.GetLength();
    const int reach = 4 * static_cast<int>(FOptions.Text.size()) - 1;
    if (from <= to) {
      if (!SearchRange(FEditor, FOptions, from, std::min(length, to + reach)) || FEditor.GetTargetStart() >= to)
        return std::nullopt;
      return Target();
    }
    // Backwards the control finds the last match ending by limit: one that starts at from or
    // later is passed over for the one before it.
    for (int limit = std::min(length, from + reach); limit > to && SearchRange(FEditor, FOptions, limit, to);
         limit = FEditor.GetTargetEnd() - 1)
      if (FEditor.GetTargetStart() < from) return Target();
    return std::nullopt;
  }
  // One stretch of [from, to) searched, from's end of it (backwards when from > to): the first
  // match in it (the last, backwards), or nothing and from moved to the stretch's other end;
  // from reaches to once the whole range has been searched. A stretch ends on a character's
  // start; for a regular expression it takes in the rest of its last line too (the first line,
  // backwards), since that search reads whole lines: a long line is read once, not once per
  // stretch.
  std::optional<TTextMatch> FindInStretch(int& from, int to) {
    const int end = StretchEnd(from, to);
    std::optional<TTextMatch> match = Find(from, end);
    if (!match) from = end;
    return match;
  }
  TTextMatch Target() const {
    TTextMatch match;
    match.Start = static_cast<std::size_t>(FEditor.GetTargetStart());
    match.End = static_cast<std::size_t>(FEditor.GetTargetEnd());
    return match;
  }
  // What replaces match (its groups filled in for a regular expression), in UTF-8.
  std::string Replacement(const TTextMatch& match) {
    return FRegex ? TRegexSearch::Expand(EditorText(FEditor), match, FOptions.Replacement) : FOptions.Replacement;
  }

 private:
  int StretchEnd(int from, int to) const {
    const std::string_view text = EditorText(FEditor);
    if (from <= to) {
      int end = from + StretchBytes;
      if (end >= to) return to;
      if (FRegex) {
        const int next = FEditor.LineFromPosition(end) + 1;
        end = next < FEditor.GetLineCount() ? FEditor.PositionFromLine(next) : to;
      }
      while (end < to && InsideCharacter(text, end)) ++end;
      return std::min(end, to);
    }
    int start = from - StretchBytes;
    if (start <= to) return to;
    if (FRegex) start = FEditor.PositionFromLine(FEditor.LineFromPosition(start));
    while (start > to && InsideCharacter(text, start)) --start;
    return std::max(start, to);
  }

  wxStyledTextCtrl& FEditor;
  const TSearchOptions& FOptions;
  std::optional<TRegexSearch> FRegex;
};

namespace {

void Select(wxStyledTextCtrl& editor, const TTextMatch& match) {
  const int start = static_cast<int>(match.Start), end = static_cast<int>(match.End);
  editor.EnsureVisibleEnforcePolicy(editor.LineFromPosition(start));
  editor.SetSelection(start, end);
  editor.ScrollRange(end, start);
}

// Replaces [start, end) with UTF-8 bytes as they are.
void ReplaceRange(wxStyledTextCtrl& editor, int start, int end, std::string_view utf8) {
  editor.SetTargetRange(start, end);
  // SCI_REPLACETARGET with a length: the bytes go in without a round trip through wxString.
  constexpr int ReplaceTargetMessage = 2194;  // SCI_REPLACETARGET
  editor.SendMsg(ReplaceTargetMessage, static_cast<wxUIntPtr>(utf8.size()),
                 reinterpret_cast<wxIntPtr>(utf8.data()));
}

}  // namespace

// Find Next or Find Previous a stretch at a time: from the selection to the end of the text
// (its start, backwards), then round from the other end back to the selection.
class TFindWalk {
 public:
  TFindWalk(wxStyledTextCtrl& editor, const TSearchOptions& options, bool forward)
      : FEditor(editor),
        FSearch(editor, options),
        FForward(forward),
        FSelStart(editor.GetSelectionStart()),
        FSelEnd(editor.GetSelectionEnd()),
        FLength(editor.GetLength()),
        FFrom(forward ? FSelEnd : FSelStart),
        FTo(forward ? FLength + 1 : 0),
        FEnded(options.Text.empty()) {}

  // Searches one stretch; true once the walk has ended, with Match what it found.
  bool Step() {
    if (FEnded) return true;
    if (FFrom == FTo) {
      if (FWrapped) return FEnded = true;
      FWrapped = true;
      // Backwards from beyond the end: a regular expression's empty match at the very end counts.
      FFrom = FForward ? 0 : FLength + 1;
      FTo = FForward ? std::min(FSelEnd + 1, FLength) : FSelStart;
      return false;
    }
    Match = FSearch.FindInStretch(FFrom, FTo);
    if (!Match) return false;
    // An empty match where the caret stands would be found again and again: the next one counts.
    const int start = static_cast<int>(Match->Start);
    if (FForward && !FWrapped && Match->Start == Match->End && start == FSelEnd && FSelStart == FSelEnd) {
      Match.reset();
      FFrom = FSelEnd < FLength ? FEditor.PositionAfter(FSelEnd) : FTo;
      return false;
    }
    return FEnded = true;
  }
  TFindOutcome Outcome() const {
    if (!Match) return TFindOutcome::NotFound;
    return FWrapped ? TFindOutcome::FoundAfterWrap : TFindOutcome::Found;
  }

  std::optional<TTextMatch> Match;

 private:
  wxStyledTextCtrl& FEditor;
  TEditorSearch FSearch;
  const bool FForward;
  const int FSelStart, FSelEnd, FLength;
  int FFrom, FTo;
  bool FWrapped = false, FEnded;
};

namespace {

// Selects the walk's match, when it found one, and says how it went.
TFindOutcome EndFind(wxStyledTextCtrl& editor, const TFindWalk& walk) {
  if (walk.Match) Select(editor, *walk.Match);
  return walk.Outcome();
}

}  // namespace

TFindJob::TFindJob(TSourceEditor& editor, const TSearchOptions& options, bool forward)
    : FEditor(editor),
      FOptions(options),
      FForward(forward),
      FChanges(editor.ChangeCount()),
      FSelStart(editor.GetSelectionStart()),
      FSelEnd(editor.GetSelectionEnd()),
      FWalk(std::make_unique<TFindWalk>(editor, FOptions, forward)) {}

TFindJob::~TFindJob() = default;

bool TFindJob::Asks(const TSearchOptions& options, bool forward) const {
  return forward == FForward && options.Text == FOptions.Text && options.MatchCase == FOptions.MatchCase &&
         options.WholeWord == FOptions.WholeWord && options.RegularExpression == FOptions.RegularExpression;
}

TFindJob::TState TFindJob::Search(std::chrono::steady_clock::time_point deadline) {
  if (FEditor.ChangeCount() != FChanges) return TState::Cancelled;
  if (FEditor.GetSelectionStart() != FSelStart || FEditor.GetSelectionEnd() != FSelEnd) return TState::Left;
  do {
    if (FWalk->Step()) {
      FOutcome = EndFind(FEditor, *FWalk);
      return TState::Ended;
    }
  } while (std::chrono::steady_clock::now() < deadline);
  return TState::Searching;
}

bool ReplaceSelectedMatch(wxStyledTextCtrl& editor, const TSearchOptions& options) {
  if (options.Text.empty()) return false;
  TEditorSearch search(editor, options);
  const int start = editor.GetSelectionStart(), end = editor.GetSelectionEnd();
  // The match that starts at the selection must be the selection. An empty match is the caret
  // itself, where Find left it.
  const std::optional<TTextMatch> match = search.Find(start, start + 1);
  if (!match || static_cast<int>(match->Start) != start || static_cast<int>(match->End) != end) return false;
  const std::string put = search.Replacement(*match);
  ReplaceRange(editor, start, end, put);
  const int after = start + static_cast<int>(put.size());
  editor.SetSelection(after, after);
  return true;
}

TReplaceAllJob::TReplaceAllJob(TSourceEditor& editor, const TSearchOptions& options)
    : FEditor(editor),
      FOptions(options),
      FChanges(editor.ChangeCount()),
      FSearch(std::make_unique<TEditorSearch>(editor, FOptions)),
      FLength(editor.GetLength()),
      FEnded(options.Text.empty()) {}

TReplaceAllJob::~TReplaceAllJob() = default;

TReplaceAllJob::TState TReplaceAllJob::Gather(std::chrono::steady_clock::time_point deadline) {
  if (FEditor.ChangeCount() != FChanges) return TState::Cancelled;
  if (FEnded) return TState::Gathered;
  const std::string_view text = EditorText(FEditor);
  do {
    if (FFrom > FLength) {
      FEnded = true;
      break;
    }
    // A stretch at a time: the search past the last match runs through the rest of the page,
    // which would hold the window for as long as a search through all of it.
    const std::optional<TTextMatch> match = FSearch->FindInStretch(FFrom, FLength + 1);
    if (!match) continue;
    const int start = static_cast<int>(match->Start), end = static_cast<int>(match->End);
    if (FFirst < 0) FFirst = FDone = start;
    FMiddle.append(text.substr(static_cast<std::size_t>(FDone), static_cast<std::size_t>(start - FDone)));
    FMiddle += FSearch->Replacement(*match);
    FDone = end;
    ++FCount;
    // The replaced text must fit in the control, as every other change: refused before it is made.
    if (static_cast<std::size_t>(FLength - (FDone - FFirst)) + FMiddle.size() > FEditor.TextLimit())
      throw TTextTooLargeError(FEditor.TextLimit());
    // After an empty match the next search starts a character further on.
    FFrom = start == end ? (end < FLength ? FEditor.PositionAfter(end) : FLength + 1) : end;
  } while (std::chrono::steady_clock::now() < deadline);
  // The change takes a pass of its own when this one has had its time.
  return FEnded && std::chrono::steady_clock::now() < deadline ? TState::Gathered : TState::Gathering;
}

long TReplaceAllJob::Apply() {
  if (FCount == 0) return 0;
  // The part from the first to the last match in one change: one step of the control's undo,
  // and one change to lay out rather than one per match.
  FEditor.BeginUndoAction();
  ReplaceRange(FEditor, FFirst, FDone, FMiddle);
  FEditor.EndUndoAction();
  const int caret = FFirst + static_cast<int>(FMiddle.size());
  FEditor.SetSelection(caret, caret);
  return FCount;
}

void GoToLineInEditor(wxStyledTextCtrl& editor, long line) {
  const int index = static_cast<int>(std::clamp<long>(line, 1, editor.GetLineCount()) - 1);
  editor.EnsureVisibleEnforcePolicy(index);
  editor.GotoLine(index);
}

TFindDialog::TFindDialog(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, wxString::FromUTF8("查找"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* fields = new wxFlexGridSizer(2, wxSize(8, 6));
  fields->AddGrowableCol(1);
  FindText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  ReplaceText = new wxTextCtrl(this, wxID_ANY);
  ReplaceLabel = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("替换为(&P):"));
  fields->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("查找内容(&N):")), 0, wxALIGN_CENTER_VERTICAL);
  fields->Add(FindText, 1, wxEXPAND);
  fields->Add(ReplaceLabel, 0, wxALIGN_CENTER_VERTICAL);
  fields->Add(ReplaceText, 1, wxEXPAND);
  MatchCaseBox = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("区分大小写(&C)"));
  WholeWordBox = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("全字匹配(&W)"));
  RegularExpressionBox = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("正则表达式(&E)"));
  auto* boxes = new wxBoxSizer(wxVERTICAL);
  for (wxCheckBox* box : {MatchCaseBox, WholeWordBox, RegularExpressionBox}) boxes->Add(box, 0, wxTOP, 4);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(fields, 0, wxEXPAND);
  left->Add(boxes, 0, wxTOP, 8);

  FindNextButton = new wxButton(this, wxID_ANY, wxString::FromUTF8("查找下一个(&F)"));
  FindPreviousButton = new wxButton(this, wxID_ANY, wxString::FromUTF8("查找上一个(&B)"));
  ReplaceButton = new wxButton(this, wxID_ANY, wxString::FromUTF8("替换(&R)"));
  ReplaceAllButton = new wxButton(this, wxID_ANY, wxString::FromUTF8("全部替换(&A)"));
  CloseButton = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("关闭"));
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (wxButton* button : {FindNextButton, FindPreviousButton, ReplaceButton, ReplaceAllButton, CloseButton})
    buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
  FindNextButton->SetDefault();

  auto* all = new wxBoxSizer(wxHORIZONTAL);
  all->Add(left, 1, wxALL | wxEXPAND, 10);
  all->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(all);
  // Closing only hides the box: its texts and choices stay for the next search and for F3.
  SetEscapeId(wxID_CANCEL);
  CloseButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
  // The box is a window of its own, which the owner's menu shortcuts do not reach: Ctrl+S, F3,
  // Ctrl+G and the rest run from the box as they run from the source.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    auto* frame = wxDynamicCast(GetParent(), wxFrame);
    wxMenuBar* menuBar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    if (menuBar == nullptr || !RunMenuShortcut(*frame, *menuBar, event)) event.Skip();
  });
}

void TFindDialog::ShowAs(bool replace) {
  SetTitle(wxString::FromUTF8(replace ? "替换" : "查找"));
  for (wxWindow* part : {static_cast<wxWindow*>(ReplaceLabel), static_cast<wxWindow*>(ReplaceText),
                         static_cast<wxWindow*>(ReplaceButton), static_cast<wxWindow*>(ReplaceAllButton)})
    part->Show(replace);
  GetSizer()->SetSizeHints(this);
  Show();
  Raise();
  FindText->SetFocus();
  FindText->SelectAll();
}

TSearchOptions TFindDialog::Options() const {
  TSearchOptions options;
  options.Text = FindText->GetValue().utf8_string();
  options.Replacement = ReplaceText->GetValue().utf8_string();
  options.MatchCase = MatchCaseBox->GetValue();
  options.WholeWord = WholeWordBox->GetValue();
  options.RegularExpression = RegularExpressionBox->GetValue();
  return options;
}

void TFindDialog::SetSearchText(const std::string& utf8) { FindText->ChangeValue(wxString::FromUTF8(utf8)); }

TGoToLineDialog::TGoToLineDialog(wxWindow* owner, long currentLine, long lineCount)
    : wxDialog(owner, wxID_ANY, wxString::FromUTF8("转到行")), FLineCount(lineCount) {
  LineText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%ld", currentLine), wxDefaultPosition, wxSize(160, -1));
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(new wxStaticText(this, wxID_ANY, wxString::Format(wxString::FromUTF8("行号（1 - %ld）:"), lineCount)), 0,
           wxLEFT | wxRIGHT | wxTOP, 10);
  all->Add(LineText, 0, wxALL | wxEXPAND, 10);
  all->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
  SetSizerAndFit(all);
  LineText->SelectAll();
  LineText->SetFocus();
}

long TGoToLineDialog::Line() const {
  // Digits as a Chinese input method types them in its full-width mode count as well.
  wxString typed = LineText->GetValue().Trim().Trim(false);
  for (wxString::iterator c = typed.begin(); c != typed.end(); ++c)
    if (*c >= wxUniChar(0xFF10) && *c <= wxUniChar(0xFF19)) *c = wxUniChar('0' + (*c).GetValue() - 0xFF10);
  const long last = std::max<long>(FLineCount, 1);
  long line = 0;
  if (typed.ToLong(&line)) return std::clamp<long>(line, 1, last);
  // A number too large for the machine is past the last line all the same (or before the first).
  const bool negative = typed.StartsWith("-");
  const wxString digits = typed.Mid(negative || typed.StartsWith("+") ? 1 : 0);
  if (digits.empty() || !digits.IsNumber()) return 0;
  return negative ? 1 : last;
}
