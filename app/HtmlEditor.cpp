// The HTML source editor.
#include "app/HtmlEditor.h"

#include <algorithm>
#include <string>

#include "platform/CodePage.h"
#include "platform/TextLines.h"

namespace {

void ApplyHtmlColours(wxStyledTextCtrl& stc) {
  stc.SetLexer(wxSTC_LEX_HTML);
  const wxColour tag(0, 0, 160), attribute(160, 0, 0), value(0, 110, 0), comment(128, 128, 128);
  for (int style : {wxSTC_H_TAG, wxSTC_H_TAGEND, wxSTC_H_TAGUNKNOWN}) stc.StyleSetForeground(style, tag);
  for (int style : {wxSTC_H_ATTRIBUTE, wxSTC_H_ATTRIBUTEUNKNOWN}) stc.StyleSetForeground(style, attribute);
  for (int style : {wxSTC_H_DOUBLESTRING, wxSTC_H_SINGLESTRING, wxSTC_H_VALUE})
    stc.StyleSetForeground(style, value);
  stc.StyleSetForeground(wxSTC_H_COMMENT, comment);
  stc.StyleSetForeground(wxSTC_H_ENTITY, wxColour(128, 0, 128));
}

}  // namespace

THtmlEditor::THtmlEditor(wxWindow* parent, const wxFont& font) : wxStyledTextCtrl(parent, wxID_ANY) {
  SetCodePage(wxSTC_CP_UTF8);
  StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
  // Scintilla counts fractional sizes in hundredths of a point, so 10.5 pt becomes 1050; adding
  // 0.5 makes the truncating cast round.
  StyleSetSizeFractional(wxSTC_STYLE_DEFAULT,
                         static_cast<int>(font.GetFractionalPointSize() * wxSTC_FONT_SIZE_MULTIPLIER + 0.5));
  // Copies the default style to the other styles, so it must follow the font settings and precede
  // the colours, which it would wipe out.
  StyleClearAll();
  ApplyHtmlColours(*this);
  SetEOLMode(wxSTC_EOL_CRLF);
  SetWrapMode(wxSTC_WRAP_WORD);
  SetMarginWidth(1, 0);
  UsePopUp(wxSTC_POPUP_NEVER);
  // Tab moves the focus on, as in the other fields of the window; the editor does not take it.
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown())
      Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    else
      event.Skip();
  });
}

// The view points into the control's own memory: use it up before the text changes. Its length
// comes from the control, so a NUL does not cut it short.
std::string_view THtmlEditor::Buffer() const {
  const char* text = GetCharacterPointer();
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(GetLength())) : std::string_view();
}

TUnsavableLineError::TUnsavableLineError(std::size_t line)
    : TQuorvelError("Line " + std::to_string(line) + " holds a character that the code page " +
                    DocumentCodePageName() + " cannot hold"),
      Line(line) {}

std::string THtmlEditor::ToDocument(std::string_view utf8) const {
  try {
    return Utf8ToDocument(utf8);
  } catch (const TUnrepresentableCharError& error) {
    // Every line break of the texts converted here is CR LF.
    const auto end = utf8.begin() + static_cast<std::ptrdiff_t>(std::min(error.Offset, utf8.size()));
    throw TUnsavableLineError(1 + static_cast<std::size_t>(std::count(utf8.begin(), end, '\n')));
  }
}

std::string THtmlEditor::GetWholeText() const { return ToDocument(CanonicalWholeText(Buffer())); }

std::string THtmlEditor::GetFileText() const { return ToDocument(LineBreaksToCrLf(Buffer())); }

void THtmlEditor::Quietly(const std::function<void()>& change) {
  // Per-change notifications and the control's own undo record would cost more than the
  // insertion itself on a large text; the program's own replacements need neither.
  const int eventMask = GetModEventMask();
  SetModEventMask(0);
  SetUndoCollection(false);
  change();
  SetUndoCollection(true);
  // Steps recorded before the change hold positions in the replaced text, so they must not be
  // played back on the new one.
  EmptyUndoBuffer();
  SetModEventMask(eventMask);
}

void THtmlEditor::ReplaceAll(const std::string& utf8) {
  Quietly([&] {
    ClearAll();
    AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
  });
  GotoPos(0);
  MarkSaved();
}

void THtmlEditor::ReplaceChangedPart(std::string_view text) {
  const std::string utf8 = DocumentToUtf8(CanonicalWholeText(text));
  const std::string_view old = Buffer();
  const std::size_t shorter = std::min(old.size(), utf8.size());
  // Both texts are UTF-8: cut only where a character starts in both.
  auto inside = [](std::string_view s, std::size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx; the end of the text counts as a boundary.
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
  };
  // "é" (C3 A9) against "è" (C3 A8) first matches one byte, then backs up to 0 so that the
  // character is replaced whole.
  std::size_t prefix = 0;
  while (prefix < shorter && old[prefix] == utf8[prefix]) ++prefix;
  while (prefix > 0 && (inside(old, prefix) || inside(utf8, prefix))) --prefix;
  std::size_t suffix = 0;
  // Stopping at shorter - prefix keeps the two kept parts from overlapping: from "aa" to "aaa" the
  // prefix takes 2, the suffix 0, and one "a" is inserted.
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == utf8[utf8.size() - 1 - suffix])
    ++suffix;
  while (suffix > 0 && (inside(old, old.size() - suffix) || inside(utf8, utf8.size() - suffix))) --suffix;
  // Worked out before the change, while old is still valid.
  const long oldEnd = static_cast<long>(old.size() - suffix);
  Quietly([&] {
    SetTargetRange(static_cast<long>(prefix), oldEnd);
    ReplaceTargetRaw(utf8.data() + prefix, static_cast<int>(utf8.size() - suffix - prefix));
  });
  GotoPos(0);
  MarkSaved();
}

void THtmlEditor::SetWholeText(std::string_view text) {
  ReplaceAll(DocumentToUtf8(CanonicalWholeText(text)));
}

// Skips CanonicalWholeText, so the file's own line breaks and an unended last line stay as they
// are.
void THtmlEditor::LoadFileText(std::string_view bytes) { ReplaceAll(DocumentToUtf8(bytes)); }

std::string THtmlEditor::GetSelText() const {
  const long start = GetSelectionStart(), end = GetSelectionEnd();
  return ToDocument(Buffer().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

void THtmlEditor::SetSelText(std::string_view text) {
  const std::string utf8 = DocumentToUtf8(text);
  // With nothing selected the target is empty at the caret, which turns the replacement into an
  // insertion.
  TargetFromSelection();
  const int start = GetTargetStart();
  ReplaceTargetRaw(utf8.data(), static_cast<int>(utf8.size()));
  GotoPos(start + static_cast<int>(utf8.size()));
}

// GetModified is true if either the control's state or the flag says so, so both are reset here.
void THtmlEditor::MarkSaved() {
  SetSavePoint();
  FForcedModified = false;
}
