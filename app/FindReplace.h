// Find and Replace in the source editor's text, and the dialogs of Find, Replace and Go to
// line. The search runs in the control, over the UTF-8 text it holds: the page's characters,
// whatever the page's encoding.
#pragma once

#include <wx/dialog.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class TEditorSearch;
class TFindWalk;
class TSourceEditor;
class wxButton;
class wxCheckBox;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;

// What to look for and what to put in its place; texts in UTF-8.
struct TSearchOptions {
  std::string Text;
  std::string Replacement;
  bool MatchCase = false;
  bool WholeWord = false;
  // Text is a regular expression (ECMAScript syntax, within one line); the replacement may name
  // its groups as $1 to $9 (or \1 to \9). A pattern that does not compile raises
  // TBadPatternError.
  bool RegularExpression = false;
};

enum class TFindOutcome { Found, FoundAfterWrap, NotFound };

// Find Next, Find Previous and Replace's search for the next match in slices between the
// window's events, as Replace All gathers its matches: each slice searches a stretch of the text
// at a time, so that a search to a far match on a large page does not hold the window. The
// match is selected when found; the text must not change meanwhile: a change by the user
// (ChangeCount) ends the search with nothing selected. A pattern that does not compile raises
// TBadPatternError when the job is made; a line too long for the pattern raises
// TLineTooLongError in Search.
class TFindJob {
 public:
  enum class TState { Searching, Ended, Cancelled, Left };

  TFindJob(TSourceEditor& editor, const TSearchOptions& options, bool forward);
  ~TFindJob();

  // Searches until deadline (at least one stretch); Ended once the search is over, the match
  // selected and Outcome saying how it went; Cancelled once the text has changed since the job
  // began; Left once the user has moved the caret or the selection elsewhere, where the search
  // must not take them away from.
  TState Search(std::chrono::steady_clock::time_point deadline);
  TFindOutcome Outcome() const { return FOutcome; }
  // Whether the job searches for what options and forward ask for.
  bool Asks(const TSearchOptions& options, bool forward) const;
  bool Forward() const { return FForward; }
  const std::string& Text() const { return FOptions.Text; }

 private:
  TSourceEditor& FEditor;
  const TSearchOptions FOptions;
  const bool FForward;
  const std::uint64_t FChanges;
  const int FSelStart, FSelEnd;
  std::unique_ptr<TFindWalk> FWalk;
  TFindOutcome FOutcome = TFindOutcome::NotFound;
};

// Replace's first half: replaces the selection when it is a match (an empty text matches
// nothing) and leaves the caret after the replacement; says whether it replaced. A TFindJob
// then selects the next match.
bool ReplaceSelectedMatch(wxStyledTextCtrl& editor, const TSearchOptions& options);

// Replace All in slices between the window's events, so that a large page does not hold the
// window: Gather collects the matches and builds the replaced stretch from the first to the last
// one, a slice at a time, reading the control's text without changing it; Apply then puts the
// stretch in with one change, one step of the control's undo. The text must not change between
// the first slice and Apply: a change by the user meanwhile (ChangeCount) ends the work, with
// nothing replaced. A pattern that does not compile raises TBadPatternError when the job is
// made; a line too long for the pattern raises TLineTooLongError in Gather, and a replaced text
// larger than the editor takes TTextTooLargeError.
class TReplaceAllJob {
 public:
  enum class TState { Gathering, Gathered, Cancelled };

  TReplaceAllJob(TSourceEditor& editor, const TSearchOptions& options);
  ~TReplaceAllJob();

  // Gathers matches until deadline (at least one search, so that every slice gets on);
  // Gathered once all are known and there is time left for Apply, else at the next call.
  // Cancelled once the text has changed since the job began.
  TState Gather(std::chrono::steady_clock::time_point deadline);
  // Once Gathered: replaces the matches, leaves the caret after the last, returns how many.
  long Apply();

 private:
  TSourceEditor& FEditor;
  const TSearchOptions FOptions;
  const std::uint64_t FChanges;
  std::unique_ptr<TEditorSearch> FSearch;
  int FLength, FFrom = 0, FFirst = -1, FDone = 0;
  long FCount = 0;
  std::string FMiddle;  // the replaced stretch [FFirst, FDone) so far
  bool FEnded = false;
};

// Moves the caret to the start of line (counted from 1, kept inside the text) and shows it.
void GoToLineInEditor(wxStyledTextCtrl& editor, long line);

// The Find and Replace box: modeless, kept once made; its buttons call the owner's handlers.
class TFindDialog : public wxDialog {
 public:
  explicit TFindDialog(wxWindow* owner);

  // Shows the box as Find (the replace row hidden) or as Replace, with the focus in the text.
  void ShowAs(bool replace);
  TSearchOptions Options() const;
  void SetSearchText(const std::string& utf8);

  wxTextCtrl* FindText = nullptr;
  wxStaticText* ReplaceLabel = nullptr;
  wxTextCtrl* ReplaceText = nullptr;
  wxCheckBox* MatchCaseBox = nullptr;
  wxCheckBox* WholeWordBox = nullptr;
  wxCheckBox* RegularExpressionBox = nullptr;
  wxButton* FindNextButton = nullptr;
  wxButton* FindPreviousButton = nullptr;
  wxButton* ReplaceButton = nullptr;
  wxButton* ReplaceAllButton = nullptr;
  wxButton* CloseButton = nullptr;
};

// The Go to line box: a line number between 1 and lineCount.
class TGoToLineDialog : public wxDialog {
 public:
  TGoToLineDialog(wxWindow* owner, long currentLine, long lineCount);
  // The line typed, kept inside 1 to lineCount; 0 when no number was typed.
  long Line() const;

  wxTextCtrl* LineText = nullptr;

 private:
  long FLineCount;
};
