// The HTML source editor: a Scintilla control that speaks document bytes at its boundary.
#pragma once

#include <wx/stc/stc.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/QuorvelError.h"

// The editor's text holds a character the document code page cannot hold, on line Line.
class TUnsavableLineError : public TQuorvelError {
 public:
  explicit TUnsavableLineError(std::size_t line);
  std::size_t Line;
};

class THtmlEditor : public wxStyledTextCtrl {
 public:
  THtmlEditor(wxWindow* parent, const wxFont& font);

  // Texts in the document code page raise TUnsavableLineError when a character has no
  // encoding there (possible only with the narrower ANSI code pages of Windows).

  // The whole text in the document code page: every line followed by CR LF, the last one
  // included; empty for an empty editor.
  std::string GetWholeText() const;
  // Empties the editor (which clears the modified flag), then inserts the lines of text,
  // split at CR LF, lone CR and lone LF.
  void SetWholeText(std::string_view text);
  // Ends as SetWholeText does, but leaves the text at the start and at the end that stays the
  // same in place, so the control lays out again only what changed: after a plug-in step on a
  // large page that is a few lines, not the whole page.
  void ReplaceChangedPart(std::string_view text);

  // The text as a file holds it: every line break as CR LF, nothing added at the end.
  std::string GetFileText() const;
  // Replaces the content with a file's bytes as they are; the editor is then unmodified.
  void LoadFileText(std::string_view bytes);

  // The selected text, in the document code page.
  std::string GetSelText() const;
  // Replaces the selection (or inserts at the caret) with text in the document code page.
  void SetSelText(std::string_view text);

  bool GetModified() const { return FForcedModified || GetModify(); }
  // Counts the present text as a change of the user's that closing must not lose.
  void MarkModified() { FForcedModified = true; }
  // Takes the present text as saved.
  void MarkSaved();

 private:
  void ReplaceAll(const std::string& utf8);
  // Runs a change of the program's own without notifications or undo record.
  void Quietly(const std::function<void()>& change);
  std::string_view Buffer() const;
  std::string ToDocument(std::string_view utf8) const;

  bool FForcedModified = false;
};
