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

TFindOutcome FindInEditor(wxStyledTextCtrl& editor, const TSearchOptions& options, bool forward) {
  if (options.Text.empty()) return TFindOutcome::NotFound;
  TEditorSearch search(editor, options);
  const int length = editor.GetLength();
  const int selStart = editor.GetSelectionStart(), selEnd = editor.GetSelectionEnd();
  std::optional<TTextMatch> match;
  bool wrapped = false;
  if (forward) {
    match = search.Find(selEnd, length + 1);
    // An empty match where the caret stands would be found again and again: the next one counts.
    if (match && match->Start == match->End && static_cast<int>(match->Start) == selEnd && selStart == selEnd)
      match = selEnd < length ? search.Find(editor.PositionAfter(selEnd), length + 1) : std::nullopt;
    if (!match) {
      match = search.Find(0, std::min(selEnd + 1, length));
      wrapped = true;
    }
  } else {
    match = search.Find(selStart, 0);
    if (!match) {
      match = search.Find(length, selStart);
      // The regular expressions' backward search takes matches that start at length too.
      wrapped = true;
    }
  }
  if (!match) return TFindOutcome::NotFound;
  Select(editor, *match);
  return wrapped ? TFindOutcome::FoundAfterWrap : TFindOutcome::Found;
}

TFindOutcome ReplaceInEditor(wxStyledTextCtrl& editor, const TSearchOptions& options, bool& replaced) {
  replaced = false;
  if (options.Text.empty()) return TFindOutcome::NotFound;
  {
    TEditorSearch search(editor, options);
    const int start = editor.GetSelectionStart(), end = editor.GetSelectionEnd();
    // The match that starts at the selection must be the selection. An empty match is the caret
    // itself, where Find left it.
    const std::optional<TTextMatch> match = search.Find(start, start + 1);
    if (match && static_cast<int>(match->Start) == start && static_cast<int>(match->End) == end) {
      const std::string put = search.Replacement(*match);
      ReplaceRange(editor, start, end, put);
      const int after = start + static_cast<int>(put.size());
      editor.SetSelection(after, after);
      replaced = true;
    }
  }
  return FindInEditor(editor, options, true);
}

namespace {

// How far one search of Replace All looks: a few milliseconds' work for either search.
constexpr int StretchBytes = 64 * 1024;

// The end of the stretch that starts at from: on a character's start, or past the text's end
// (its length + 1, which takes in an empty match at the very end).
int StretchEnd(std::string_view text, int from) {
  auto end = static_cast<std::size_t>(from) + StretchBytes;
  if (end >= text.size()) return static_cast<int>(text.size()) + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return static_cast<int>(end);
}

}  // namespace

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
    const int stretchEnd = StretchEnd(text, FFrom);
    const std::optional<TTextMatch> match = FSearch->Find(FFrom, stretchEnd);
    if (!match) {
      FFrom = stretchEnd;
      continue;
    }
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
