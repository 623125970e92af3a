// The main window's Find, Replace and Go to line commands.
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "app/FindReplace.h"
#include "app/MainWindow.h"
#include "app/SourceEditor.h"
#include "common/EditorTexts.h"
#include "ui/Interaction.h"

namespace {

// A selection worth searching for: on one line.
bool IsSearchableSelection(const wxString& text) { return !text.empty() && text.find_first_of("\r\n") == wxString::npos; }

// What the status bar says once a search in the given direction has ended.
std::string OutcomeNote(TFindOutcome outcome, bool forward, const std::string& text) {
  switch (outcome) {
    case TFindOutcome::Found: break;
    case TFindOutcome::FoundAfterWrap: return forward ? WrappedToStartNote : WrappedToEndNote;
    case TFindOutcome::NotFound: return NotFoundNote(text);
  }
  return "";
}

}  // namespace

void TMainWindow::ShowFindDialog(bool replace) {
  // The search acts on the source: from the preview the source comes back.
  if (Tabs->GetSelection() != 0) Tabs->SetSelection(0);
  if (FindDialog == nullptr) {
    FindDialog = new TFindDialog(this);
    const auto bindButton = [this](wxButton* button, std::function<void()> action) {
      button->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { RunCommand(action); });
    };
    bindButton(FindDialog->FindNextButton, [this] { FindAgain(true); });
    bindButton(FindDialog->FindPreviousButton, [this] { FindAgain(false); });
    bindButton(FindDialog->ReplaceButton, [this] { ReplaceOnce(); });
    bindButton(FindDialog->ReplaceAllButton, [this] { ReplaceAll(); });
  }
  const wxString selected = SourceEditor->GetSelectedText();
  if (IsSearchableSelection(selected)) FindDialog->SetSearchText(selected.utf8_string());
  FindDialog->ShowAs(replace);
}

void TMainWindow::ShowNote(const std::string& note) { StatusBar->SetStatusText(wxString::FromUTF8(note)); }

void TMainWindow::StopFind() {
  if (FFind == nullptr) return;
  FFind.reset();
  // The note that it runs goes with it; another note shown meanwhile stays.
  if (StatusBar->GetStatusText(0).utf8_string() == FindingNote) ShowNote("");
}

void TMainWindow::StopReplaceAll() {
  if (FReplaceAll == nullptr) return;
  FReplaceAll.reset();
  if (StatusBar->GetStatusText(0).utf8_string() == ReplacingNote) ShowNote("");
}

void TMainWindow::DropSearches() {
  StopFind();
  StopReplaceAll();
}

void TMainWindow::SearchStarts() {
  if (Tabs->GetSelection() != 0) Tabs->SetSelection(0);
  // The match shown is where the user goes now: a jump still waiting for the layout (Go to line,
  // Ctrl+End) would take the caret away from it once made.
  SourceEditor->DropJump();
}

void TMainWindow::FindAgain(bool forward) {
  // F3 before anything was searched for asks what to search for.
  if (FindDialog == nullptr || FindDialog->Options().Text.empty()) return ShowFindDialog(false);
  const TSearchOptions options = FindDialog->Options();
  // F3 again while the search runs (a key held down) lets it go on: it is already on its way to
  // the next match.
  if (FFind != nullptr && FFind->Asks(options, forward)) return;
  SearchStarts();
  StopFind();  // first: a pattern that does not compile leaves none running
  FFind = std::make_unique<TFindJob>(*SourceEditor, options, forward);
  ContinueFind();
}

void TMainWindow::ContinueFind() {
  // The first slice runs at once, so a match near the caret is selected before the command
  // returns; the rest at the next passes of the event loop. An error ends the search.
  const bool ran = Run([this] {
    switch (FFind->Search(std::chrono::steady_clock::now() + SearchSlice)) {
      case TFindJob::TState::Searching: ShowNote(FindingNote); return;
      case TFindJob::TState::Cancelled:
        FFind.reset();
        ShowNote(FindCancelledNote);
        return;
      case TFindJob::TState::Left:
        // The user went elsewhere: the search gives way, its note with it.
        FFind.reset();
        ShowNote("");
        return;
      case TFindJob::TState::Ended: break;
    }
    const std::unique_ptr<TFindJob> job = std::move(FFind);
    ShowNote(OutcomeNote(job->Outcome(), job->Forward(), job->Text()));
  });
  if (!ran) {
    // The error report has said what went wrong; nothing is being searched any more.
    FFind.reset();
    ShowNote("");
  }
}

void TMainWindow::ReplaceOnce() {
  // Replace shows the next match for the user to judge: from the preview the source comes back.
  SearchStarts();
  StopFind();  // the search in progress gives way to this one
  const TSearchOptions options = FindDialog->Options();
  ReplaceSelectedMatch(*SourceEditor, options);
  // The next match is looked for as Find Next looks, between the window's events.
  FFind = std::make_unique<TFindJob>(*SourceEditor, options, true);
  ContinueFind();
}

void TMainWindow::ReplaceAll() {
  StopFind();
  StopReplaceAll();  // first: a pattern that does not compile leaves none running
  FReplaceAll = std::make_unique<TReplaceAllJob>(*SourceEditor, FindDialog->Options());
  ContinueReplaceAll();
}

void TMainWindow::ContinueReplaceAll() {
  // The first slice runs at once, so a small page is replaced before the command returns; the
  // rest at the next passes of the event loop (the window's idle handler). An error ends it.
  const bool ran = Run([this] {
    switch (FReplaceAll->Gather(std::chrono::steady_clock::now() + SearchSlice)) {
      case TReplaceAllJob::TState::Gathering: ShowNote(ReplacingNote); return;
      case TReplaceAllJob::TState::Cancelled:
        FReplaceAll.reset();
        ShowNote(ReplaceCancelledNote);
        return;
      case TReplaceAllJob::TState::Gathered: break;
    }
    const std::unique_ptr<TReplaceAllJob> job = std::move(FReplaceAll);
    ShowNote(ReplacedNote(job->Apply()));
    // The box stays up over the 预览 tab too: the preview shows the replaced text.
    RefreshPreview();
  });
  if (!ran) {
    // The error report has said what went wrong; nothing is being replaced any more.
    FReplaceAll.reset();
    ShowNote("");
  }
}

void TMainWindow::OnFind(wxObject*) { ShowFindDialog(false); }
void TMainWindow::OnReplace(wxObject*) { ShowFindDialog(true); }
void TMainWindow::OnFindNext(wxObject*) { FindAgain(true); }
void TMainWindow::OnFindPrevious(wxObject*) { FindAgain(false); }

void TMainWindow::OnGoToLine(wxObject*) {
  if (Tabs->GetSelection() != 0) Tabs->SetSelection(0);
  TGoToLineDialog dialog(this, SourceEditor->CaretLine(), SourceEditor->GetLineCount());
  if (FInteraction.ShowModal(dialog) != wxID_OK || dialog.Line() == 0) return;
  // The line asked for is where the user goes: a search still on its way gives way at once,
  // since the jump may wait for the layout and the search's match must not come after it.
  StopFind();
  // On a large page the jump waits for the layout to reach the line.
  const long line = std::clamp<long>(dialog.Line(), 1, SourceEditor->GetLineCount());
  SourceEditor->WhenLaidOutTo(static_cast<int>(line - 1), [this, line] { GoToLineInEditor(*SourceEditor, line); });
  SourceEditor->SetFocus();
}
