// The HTML source editor: a Scintilla control that speaks page bytes at its boundary.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/BackgroundLayout.h"
#include "platform/QuorvelError.h"
#include "plugins/PlugInStep.h"
#include "text/PageEncoding.h"
#include "text/TextKinds.h"

// The editor's text holds a character the page's encoding cannot hold, on line Line.
class TUnsavableLineError : public TQuorvelError {
 public:
  TUnsavableLineError(std::size_t line, const std::string& encoding);
  std::size_t Line;
};

// A text too large for the control, which counts its positions in a signed 32-bit number.
class TTextTooLargeError : public TQuorvelError {
 public:
  explicit TTextTooLargeError(std::size_t limit);
};

// The page as the editor holds it (line breaks as they are) and the selection in it.
struct TPageWithSelection {
  TPageText Text;
  TPageRange Selection;
  TPageRange ShownSelection;  // the selection in the editor's UTF-8
};

class TSourceEditor : public TBackgroundLayoutCtrl {
 public:
  // The most UTF-8 bytes the control holds.
  static constexpr std::size_t MaxTextBytes = INT_MAX;

  TSourceEditor(wxWindow* parent, const wxFont& font);

  // Every page text below is in the page's encoding (Encoding()); a text taken from the editor
  // raises TUnsavableLineError when a character has no bytes there. Every change that would make
  // the text larger than MaxTextBytes raises TTextTooLargeError and changes nothing. The whole
  // texts of a UTF-8 BOM page start with the mark; the control's text never holds it.

  // The page's own encoding, kept until another one is set; the document code page at first.
  const TPageEncoding& Encoding() const { return FEncoding; }
  void SetEncoding(const TPageEncoding& encoding) { FEncoding = encoding; }

  // The whole text: every line followed by CR LF, the last one included; empty for an empty
  // editor.
  TPageText GetWholeText() const;
  // Empties the editor (which clears the modified flag), then inserts the lines of text,
  // split at CR LF, lone CR and lone LF.
  void SetWholeText(const TPageText& text);
  // Ends as SetWholeText does, but leaves the text at the start and at the end that stays the
  // same in place, so the control lays out again only what changed: after a plug-in step on a
  // large page that is a few lines, not the whole page. The caret stays beside the character it
  // stood beside; inside the changed part it moves to that part's end. The first visible line
  // stays.
  void ReplaceChangedPart(const TPageText& text);
  // The same for a text already in the whole-text form, with the caret put at caret, a byte
  // offset of text on a character boundary.
  void ReplaceChangedPart(const TPageText& text, std::size_t caret);
  // As ReplaceChangedPart(text) for a text in encoding, which becomes the page's, but the change
  // becomes one step of the control's own undo, and what it records from before stays: its Undo
  // (Ctrl+Z) takes the replaced text back whole, in the encoding it was in, and Redo does the
  // change again.
  void ReplaceChangedPartUndoably(const TPageText& text, const TPageEncoding& encoding);

  // The text as a file holds it: every line break as CR LF, nothing added at the end, in the
  // page's encoding (a UTF-16 page's in UTF-16, with its mark when it had one).
  TFileText GetFileText() const;
  // The same in another encoding, as Save writes it when the page is converted: raises
  // TUnsavableLineError also for bytes without a character of the page's encoding (escapes),
  // which have no place in another.
  TFileText GetFileTextIn(const TPageEncoding& encoding) const;
  // The text's bytes in the page's encoding with its line breaks as the editor holds them: the
  // bytes Open read, while nothing has been typed. A reading in the wrong encoding may hold a
  // line break byte that is half of a character, which the line rule would change.
  TFileText GetHeldFileText() const;
  // The encoding the page's declaration names when saving in Encoding() would contradict it.
  std::optional<TPageEncoding> ContradictedDeclaration() const;
  // Replaces the content with a file's bytes as they are; the editor is then unmodified.
  void LoadFileText(TFileText bytes);
  // The same for a file in encoding, which becomes the page's encoding once the editor holds it.
  void LoadFileText(TFileText bytes, const TPageEncoding& encoding);

  // A copy of the control's UTF-8 text, line breaks as they are: cheap on the window's thread,
  // for work elsewhere.
  std::string CopyUtf8Text() const { return std::string(Buffer()); }
  // The control's UTF-8 text itself, line breaks as they are; valid until the text changes.
  std::string_view ShownText() const { return Buffer(); }

  // The page with its line breaks as the editor holds them, and the selection in it.
  TPageWithSelection GetPageWithSelection() const;
  // The selected text.
  TPageText GetSelText() const;

  bool GetModified() const { return FForcedModified || GetModify(); }
  // Counts the present text as a change of the user's that closing must not lose.
  void MarkModified();
  // Takes the present text as saved.
  void MarkSaved();
  // The most UTF-8 bytes the editor takes: MaxTextBytes, or less where a test or a benchmark
  // sets it lower to reach the refusal without gigabytes of text.
  std::size_t TextLimit() const { return FTextLimit; }
  void SetTextLimit(std::size_t bytes) { FTextLimit = std::min(bytes, MaxTextBytes); }
  // Called whenever GetModified() may have changed: the user's first change after a save or
  // the undo back to it, MarkModified, MarkSaved and every whole-text replacement.
  void SetModifiedHandler(std::function<void()> handler) { FModifiedHandler = std::move(handler); }
  // The caret's line and column, counted from 1; the column counts a tab as the columns it fills.
  long CaretLine() const { return LineFromPosition(GetCurrentPos()) + 1; }
  long CaretColumn() const { return GetColumn(GetCurrentPos()) + 1; }

  // Called when the control's own undo or redo has changed Encoding().
  void SetEncodingHandler(std::function<void()> handler) { FEncodingHandler = std::move(handler); }

  // Grows with every change of the text, the user's and the program's alike.
  std::uint64_t ChangeCount() const { return FChangeCount; }

 private:
  void ReplaceAll(const std::string& utf8);
  void ReplaceRange(std::string_view utf8, long caret);
  // Makes the control's text utf8 by replacing only the parts that differ.
  void ReplaceParts(const std::string& utf8);
  // Runs a change of the program's own without notifications, and without undo record unless
  // FKeepUndo asks for the change as one undo step.
  void Quietly(const std::function<void()>& change);
  std::string_view Buffer() const;
  // utf8, a text of the editor's, as a file in encoding holds it (see GetFileTextIn); crLf: utf8
  // has been through the line rule.
  TFileText FileTextOf(std::string_view utf8, const TPageEncoding& encoding, bool crLf) const;
  // The control's undo or redo of a change that switched the encoding.
  void EncodingSwitchReplayed(int token, bool undone);
  // A whole page (which a UTF-8 BOM page's mark starts) or a piece of one, to and from UTF-8.
  enum TPart { WholePage, Piece };
  std::string ToUtf8(std::string_view page, TPart part = WholePage) const;
  // lineBase is the number of line breaks in front of utf8.
  TPageText ToPage(std::string_view utf8, std::size_t lineBase = 0, TPart part = WholePage) const;

  // Makes the line-number margin wide enough for the page's last line number.
  void FitLineNumberMargin();
  void ModifiedMayHaveChanged() {
    if (FModifiedHandler) FModifiedHandler();
  }

  TPageEncoding FEncoding;
  bool FForcedModified = false;
  std::function<void()> FModifiedHandler;
  int FLineNumberDigits = 0;
  std::uint64_t FChangeCount = 0;
  bool FKeepUndo = false;  // the change being made is one undo step of the control's own
  // The encodings before and after each undoable change that switched them, while the control's
  // undo record holds that change; its token there is the index.
  struct TEncodingSwitch {
    TPageEncoding Before, After;
  };
  std::vector<TEncodingSwitch> FEncodingSwitches;
  std::function<void()> FEncodingHandler;
  std::size_t FTextLimit = MaxTextBytes;
};
