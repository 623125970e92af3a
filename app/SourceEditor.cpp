// The HTML source editor.
#include "app/SourceEditor.h"

#include <algorithm>
#include <string>

#include "text/CodePage.h"
#include "text/TextLines.h"
#include "text/Utf16.h"
#include "undo/ChangedParts.h"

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

TSourceEditor::TSourceEditor(wxWindow* parent, const wxFont& font) : TBackgroundLayoutCtrl(parent) {
  SetCodePage(wxSTC_CP_UTF8);
  StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
  StyleSetSizeFractional(wxSTC_STYLE_DEFAULT,
                         static_cast<int>(font.GetFractionalPointSize() * wxSTC_FONT_SIZE_MULTIPLIER + 0.5));
  StyleClearAll();
  ApplyHtmlColours(*this);
  SetEOLMode(wxSTC_EOL_CRLF);
  SetWrapMode(wxSTC_WRAP_WORD);
  SetMarginWidth(1, 0);
  // Line numbers in the first margin, as wide as the last line's number needs.
  SetMarginType(0, wxSTC_MARGIN_NUMBER);
  FitLineNumberMargin();
  Bind(wxEVT_STC_UPDATEUI, [this](wxStyledTextEvent& event) {
    FitLineNumberMargin();
    event.Skip();
  });
  for (const auto type : {wxEVT_STC_SAVEPOINTLEFT, wxEVT_STC_SAVEPOINTREACHED})
    Bind(type, [this](wxStyledTextEvent& event) {
      ModifiedMayHaveChanged();
      event.Skip();
    });
  UsePopUp(wxSTC_POPUP_NEVER);
  // The change count below is all the program reads of the control's notifications; the others
  // (a colouring step, a line's lexer state) came by the hundred thousand on a large page.
  // The container's own undo actions mark the changes that switched the encoding.
  SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT | wxSTC_MOD_CONTAINER);
#ifdef __WXGTK__
  // GTK 3 draws every window through a buffer of its own: the control's buffer was a second copy.
  SetBufferedDraw(false);
#endif
  Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event) {
    const int type = event.GetModificationType();
    if (type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) {
      ++FChangeCount;
      TextChanged();
    }
    if (type & wxSTC_MOD_CONTAINER) EncodingSwitchReplayed(event.GetToken(), (type & wxSTC_PERFORMED_UNDO) != 0);
    event.Skip();
  });
  // Tab is the control's own: it inserts a tab (or indents the selected lines), as in every
  // source editor. The window changes tabs with Ctrl+Tab.
  SetUseTabs(true);
}

std::string_view TSourceEditor::Buffer() const {
  const char* text = GetCharacterPointer();
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(GetLength())) : std::string_view();
}

TUnsavableLineError::TUnsavableLineError(std::size_t line, const std::string& encoding)
    : TQuorvelError("Line " + std::to_string(line) + " holds a character that the encoding " + encoding +
                    " cannot hold"),
      Line(line) {}

TTextTooLargeError::TTextTooLargeError(std::size_t limit)
    : TQuorvelError("文本太大：编辑器最多容纳 " + std::to_string(limit) + " 字节的文本，文档没有改变") {}

std::string TSourceEditor::ToUtf8(std::string_view page, TPart part) const {
  return PageToUtf8(TPageText(page), part == Piece ? PieceEncoding(FEncoding) : FEncoding);
}

TPageText TSourceEditor::ToPage(std::string_view utf8, std::size_t lineBase, TPart part) const {
  try {
    return Utf8ToPage(utf8, part == Piece ? PieceEncoding(FEncoding) : FEncoding);
  } catch (const TUnrepresentableCharError& error) {
    const std::size_t offset = std::min(error.Offset, utf8.size());
    throw TUnsavableLineError(1 + lineBase + CountLineBreaks(utf8.substr(0, offset)),
                              EncodingDisplayName(FEncoding));
  }
}

TPageText TSourceEditor::GetWholeText() const { return ToPage(CanonicalWholeText(Buffer())); }

TFileText TSourceEditor::GetFileText() const { return GetFileTextIn(FEncoding); }

TFileText TSourceEditor::GetFileTextIn(const TPageEncoding& encoding) const {
  // The line rule runs on the editor's UTF-8, never on the bytes of a UTF-16 file.
  return FileTextOf(LineBreaksToCrLf(Buffer()), encoding, true);
}

TFileText TSourceEditor::GetHeldFileText() const { return FileTextOf(Buffer(), FEncoding, false); }

TFileText TSourceEditor::FileTextOf(std::string_view utf8, const TPageEncoding& encoding, bool crLf) const {
  const auto lineOf = [&](std::size_t offset) {
    return 1 + CountLineBreaks(utf8.substr(0, std::min(offset, utf8.size())));
  };
  if (encoding != FEncoding)
    if (const std::size_t escape = FindEscape(utf8); escape != std::string_view::npos)
      throw TUnsavableLineError(lineOf(escape), EncodingDisplayName(encoding));
  TFileText file;
  try {
    file = PageTextToFile(Utf8ToPage(utf8, encoding), encoding);
  } catch (const TUnrepresentableCharError& error) {
    throw TUnsavableLineError(lineOf(error.Offset), EncodingDisplayName(encoding));
  }
  // Bytes kept as escapes read back as themselves only beside what they stood beside when read:
  // an edit that puts a GB18030 lead byte before a letter, or leaves one byte of a UTF-16 code
  // unit, makes them read as another character. Such a text is not saved as something it does not
  // show; the line where the reading first differs is named.
  if (FindEscape(utf8) != std::string_view::npos) {
    std::string back = PageToUtf8(FileToPageText(file, encoding), encoding);
    if (crLf) back = LineBreaksToCrLf(back);
    if (back != utf8) {
      const auto differs = std::mismatch(utf8.begin(), utf8.end(), back.begin(), back.end()).first;
      throw TUnsavableLineError(lineOf(static_cast<std::size_t>(differs - utf8.begin())),
                                EncodingDisplayName(encoding));
    }
  }
  return file;
}

std::optional<TPageEncoding> TSourceEditor::ContradictedDeclaration() const {
  return ::ContradictedDeclaration(Buffer(), FEncoding);
}

void TSourceEditor::Quietly(const std::function<void()>& change) {
  // Per-change notifications and the control's own undo record would cost more than the
  // insertion itself on a large text; the program's own replacements need neither, unless the
  // change is to be one undo step. Both come back however the change ends.
  struct TRestore {
    TSourceEditor& Editor;
    int EventMask;
    bool KeepUndo;
    ~TRestore() {
      if (KeepUndo) {
        Editor.EndUndoAction();
      } else {
        Editor.SetUndoCollection(true);
        Editor.EmptyUndoBuffer();
        Editor.FEncodingSwitches.clear();
      }
      Editor.SetModEventMask(EventMask);
    }
  } restore{*this, GetModEventMask(), FKeepUndo};
  SetModEventMask(0);
  if (FKeepUndo) BeginUndoAction();
  else SetUndoCollection(false);
  ++FChangeCount;
  TextChanged();
  change();
}

void TSourceEditor::ReplaceAll(const std::string& utf8) {
  if (utf8.size() > FTextLimit) throw TTextTooLargeError(FTextLimit);
  // The text that was there comes back when the control fails half-way (out of memory): its
  // buffers never shrink, so the old text still fits where the new one did not.
  const std::string previous(Buffer());
  const bool wasModified = GetModify();
  Quietly([&] {
    Allocate(static_cast<int>(utf8.size()));
    ClearAll();
    try {
      AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    } catch (...) {
      ClearAll();
      AddTextRaw(previous.data(), static_cast<int>(previous.size()));
      if (!wasModified) SetSavePoint();
      throw;
    }
  });
  GotoPos(0);
  MarkSaved();
}

namespace {

// Both texts are UTF-8: a cut is made only where a character starts in both.
bool InsideCharacter(std::string_view s, std::size_t at) {
  return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

}  // namespace

void TSourceEditor::ReplaceRange(std::string_view utf8, long caret) {
  if (utf8.size() > FTextLimit) throw TTextTooLargeError(FTextLimit);
  const std::string_view old = Buffer();
  const std::size_t shorter = std::min(old.size(), utf8.size());
  std::size_t prefix = 0;
  while (prefix < shorter && old[prefix] == utf8[prefix]) ++prefix;
  while (prefix > 0 && (InsideCharacter(old, prefix) || InsideCharacter(utf8, prefix))) --prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == utf8[utf8.size() - 1 - suffix]) ++suffix;
  while (suffix > 0 && (InsideCharacter(old, old.size() - suffix) || InsideCharacter(utf8, utf8.size() - suffix)))
    --suffix;
  if (caret < 0) {
    // Carry the caret: beside the same character outside the change, at the change's end inside.
    const auto oldCaret = static_cast<std::size_t>(GetCurrentPos());
    if (oldCaret <= prefix)
      caret = static_cast<long>(oldCaret);
    else if (oldCaret >= old.size() - suffix)
      caret = static_cast<long>(oldCaret - old.size() + utf8.size());
    else
      caret = static_cast<long>(utf8.size() - suffix);
  }
  const int firstLine = GetFirstVisibleLine();
  const long oldEnd = static_cast<long>(old.size() - suffix);
  // The control deletes the old part before it inserts the new one: when the insertion fails
  // (out of memory), the old part goes back in, into buffers that never shrink.
  const std::string removed(old.substr(prefix, old.size() - suffix - prefix));
  const bool wasModified = GetModify();
  Quietly([&] {
    Allocate(static_cast<int>(utf8.size()));
    SetTargetRange(static_cast<long>(prefix), oldEnd);
    try {
      ReplaceTargetRaw(utf8.data() + prefix, static_cast<int>(utf8.size() - suffix - prefix));
    } catch (...) {
      SetTargetRange(static_cast<long>(prefix), GetLength() - static_cast<long>(suffix));
      ReplaceTargetRaw(removed.data(), static_cast<int>(removed.size()));
      if (!wasModified) SetSavePoint();
      throw;
    }
  });
  SetEmptySelection(caret);
  SetFirstVisibleLine(firstLine);
  MarkSaved();
}

void TSourceEditor::ReplaceChangedPart(const TPageText& text) {
  ReplaceRange(ToUtf8(CanonicalWholeText(text.View())), -1);
}

void TSourceEditor::ReplaceChangedPartUndoably(const TPageText& text, const TPageEncoding& encoding) {
  struct TScope {
    bool& Flag;
    explicit TScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TScope() { Flag = false; }
  } scope(FKeepUndo);
  const TPageEncoding before = FEncoding;
  FEncoding = encoding;
  // The replacement and the switch of encoding are one step: the outer group holds both.
  BeginUndoAction();
  try {
    ReplaceParts(ToUtf8(CanonicalWholeText(text.View())));
  } catch (...) {
    EndUndoAction();
    FEncoding = before;
    throw;
  }
  if (encoding != before) {
    // Recorded once the text has changed, so that no switch is left in the record without it.
    AddUndoAction(static_cast<int>(FEncodingSwitches.size()), 0);
    FEncodingSwitches.push_back({before, encoding});
  }
  EndUndoAction();
  // The replaced text counts as saved, as after every replacement of the program's, from the
  // group's end on.
  MarkSaved();
}

void TSourceEditor::ReplaceParts(const std::string& utf8) {
  if (utf8.size() > FTextLimit) throw TTextTooLargeError(FTextLimit);
  const std::string_view old = Buffer();
  // The control's undo record keeps what each edit replaces: the changed parts alone, not the
  // page between a change at its top and another at its end.
  const std::vector<TTextEdit> edits = ChangedParts(old, utf8);
  if (edits.empty()) return;
  const std::size_t from = edits.front().From;
  const std::size_t oldEnd = edits.back().From + edits.back().Length;
  const std::size_t after = old.size() - oldEnd;  // the same in both texts
  // Carry the caret: beside the same character outside the changes, at the last one's end inside.
  const auto oldCaret = static_cast<std::size_t>(GetCurrentPos());
  const std::size_t caret = oldCaret <= from     ? oldCaret
                            : oldCaret >= oldEnd ? oldCaret - old.size() + utf8.size()
                                                 : edits.back().NewFrom + edits.back().NewLength;
  const int firstLine = GetFirstVisibleLine();
  // When the control fails half-way (out of memory), the old text from the first change to the
  // last goes back in, into buffers that never shrink.
  const std::string removed(old.substr(from, oldEnd - from));
  const bool wasModified = GetModify();
  Quietly([&] {
    Allocate(static_cast<int>(utf8.size()));
    try {
      // From the last edit back, so that each one's place in the old text still holds.
      for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        SetTargetRange(static_cast<long>(edit->From), static_cast<long>(edit->From + edit->Length));
        ReplaceTargetRaw(utf8.data() + edit->NewFrom, static_cast<int>(edit->NewLength));
      }
    } catch (...) {
      SetTargetRange(static_cast<long>(from), GetLength() - static_cast<long>(after));
      ReplaceTargetRaw(removed.data(), static_cast<int>(removed.size()));
      if (!wasModified) SetSavePoint();
      throw;
    }
  });
  SetEmptySelection(static_cast<long>(caret));
  SetFirstVisibleLine(firstLine);
}

void TSourceEditor::EncodingSwitchReplayed(int token, bool undone) {
  if (token < 0 || static_cast<std::size_t>(token) >= FEncodingSwitches.size()) return;
  const TEncodingSwitch& change = FEncodingSwitches[static_cast<std::size_t>(token)];
  FEncoding = undone ? change.Before : change.After;
  if (FEncodingHandler) FEncodingHandler();
}

void TSourceEditor::ReplaceChangedPart(const TPageText& text, std::size_t caret) {
  const std::string_view page = text.View();
  std::string utf8 = ToUtf8(page.substr(0, std::min(caret, page.size())));
  const auto utf8Caret = static_cast<long>(utf8.size());
  if (caret < page.size()) utf8 += ToUtf8(page.substr(caret), Piece);
  ReplaceRange(utf8, utf8Caret);
}

void TSourceEditor::SetWholeText(const TPageText& text) { ReplaceAll(ToUtf8(CanonicalWholeText(text.View()))); }

void TSourceEditor::LoadFileText(TFileText bytes) {
  ReplaceAll(ToUtf8(FileToPageText(std::move(bytes), FEncoding).View()));
}

void TSourceEditor::LoadFileText(TFileText bytes, const TPageEncoding& encoding) {
  ReplaceAll(PageToUtf8(FileToPageText(std::move(bytes), encoding), encoding));
  FEncoding = encoding;
}

TPageWithSelection TSourceEditor::GetPageWithSelection() const {
  const std::string_view buffer = Buffer();
  const auto start = static_cast<std::size_t>(GetSelectionStart());
  const auto end = static_cast<std::size_t>(GetSelectionEnd());
  // Converted piece by piece so that the selection's bounds are known in page bytes; every
  // bound stands between two characters, so the pieces join to the whole page.
  TPageText before = ToPage(buffer.substr(0, start));
  const std::size_t breaks = CountLineBreaks(buffer.substr(0, start));
  const TPageText selected = ToPage(buffer.substr(start, end - start), breaks, Piece);
  const TPageText after =
      ToPage(buffer.substr(end), breaks + CountLineBreaks(buffer.substr(start, end - start)), Piece);
  TPageWithSelection page;
  page.Selection = {before.size(), before.size() + selected.size()};
  page.ShownSelection = {start, end};
  page.Text = std::move(before);
  page.Text.Bytes.reserve(page.Text.size() + selected.size() + after.size());
  page.Text.Bytes += selected.Bytes;
  page.Text.Bytes += after.Bytes;
  return page;
}

TPageText TSourceEditor::GetSelText() const {
  const auto start = static_cast<std::size_t>(GetSelectionStart());
  const auto end = static_cast<std::size_t>(GetSelectionEnd());
  return ToPage(Buffer().substr(start, end - start), CountLineBreaks(Buffer().substr(0, start)), Piece);
}

void TSourceEditor::MarkModified() {
  FForcedModified = true;
  ModifiedMayHaveChanged();
}

void TSourceEditor::FitLineNumberMargin() {
  int digits = 1;
  for (int lines = GetLineCount(); lines >= 10; lines /= 10) ++digits;
  // At least three digits, so that the margin does not grow at the tenth and hundredth line.
  digits = std::max(digits, 3);
  if (digits == FLineNumberDigits) return;
  FLineNumberDigits = digits;
  SetMarginWidth(0, TextWidth(wxSTC_STYLE_LINENUMBER, "_" + wxString(digits, '9')));
  LayoutRestarts();  // the text is narrower or wider
}

void TSourceEditor::MarkSaved() {
  SetSavePoint();
  FForcedModified = false;
  ModifiedMayHaveChanged();
}
