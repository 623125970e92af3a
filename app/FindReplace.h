// Find and Replace in the source editor's text, and the dialogs of Find, Replace and Go to
// line. The search runs in the control, over the UTF-8 text it holds: the page's characters,
// whatever the page's encoding.
#pragma once

#include <wx/dialog.h>

#include <string>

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

// Selects the next match after the selection (forward) or the one before it, going round the
// end of the text once. An empty text finds nothing.
TFindOutcome FindInEditor(wxStyledTextCtrl& editor, const TSearchOptions& options, bool forward);

// Replaces the selection when it is a match, then selects the next one. The outcome is that of
// the search for the next one; replaced says whether a replacement was made.
TFindOutcome ReplaceInEditor(wxStyledTextCtrl& editor, const TSearchOptions& options, bool& replaced);

// Replaces every match in the text as one step of the control's undo; returns how many.
long ReplaceAllInEditor(wxStyledTextCtrl& editor, const TSearchOptions& options);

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
