// The main window's waiter during a plug-in call, and its "still running" box.
#include "app/PlugInWait.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "ui/Interaction.h"

namespace {

// A box shown again this long after the user chose to keep waiting.
constexpr std::chrono::milliseconds BoxAgainAfter{5000};
// How often to look for a window of the plug-in's own once the box is due.
constexpr std::chrono::milliseconds LookInterval{200};

wxString Named(const char* text, const std::string& name) {
  std::string message = text;
  message.replace(message.find("%s"), 2, name);
  return wxString::FromUTF8(message);
}

// Lets through input only for the windows of the box.
class TInputFilter : public wxEventFilter {
 public:
  explicit TInputFilter(wxDialog* const& box) : FBox(box) {}
  int FilterEvent(wxEvent& event) override {
    if (!event.IsKindOf(wxCLASSINFO(wxKeyEvent)) && !event.IsKindOf(wxCLASSINFO(wxMouseEvent))) return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (FBox != nullptr && window != nullptr && wxGetTopLevelParent(window) == FBox) return Event_Skip;
    return Event_Ignore;
  }

 private:
  wxDialog* const& FBox;
};

}  // namespace

TPlugInWait::TPlugInWait(wxWindow* mainWindow, const std::string& plugInName, TPlugInWait** current)
    : FMainWindow(mainWindow),
      FPlugInName(plugInName),
      FCurrent(current),
      FInputFilter(std::make_unique<TInputFilter>(FBox)) {
  if (FCurrent != nullptr) *FCurrent = this;
  wxEvtHandler::AddFilter(FInputFilter.get());
  if (wxEventLoopBase::GetActive() == nullptr && wxTheApp != nullptr) {
    FOwnLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
    FOwnLoopActive = std::make_unique<wxEventLoopActivator>(FOwnLoop.get());
  }
}

TPlugInWait::~TPlugInWait() {
  if (FCurrent != nullptr) *FCurrent = nullptr;
  CloseBox();
  wxEvtHandler::RemoveFilter(FInputFilter.get());
  FOwnLoopActive.reset();
}

TWaitAnswer TPlugInWait::operator()(std::chrono::milliseconds elapsed, long hostProcess) {
  FElapsed = elapsed;
  if (FStopOffered) {
    FStopOffered = false;
    FBoxForced = true;
    if (FBox == nullptr) ShowBox();
  }
  // A plug-in waiting in its own window for the user is not hung; the box would only hide it.
  // Looking costs the window system a round trip per window, so it is done a few times a second.
  if (!FBoxForced && elapsed >= FBoxDue && elapsed >= FNextLook) {
    FNextLook = elapsed + LookInterval;
    // Once its window has gone, the plug-in gets the whole delay again to finish its work before
    // the box comes: the user has just answered it, and the call usually ends at once.
    const bool ownWindow = hostProcess != 0 && ProcessShowsWindow(hostProcess, NativeHandleOf(FMainWindow));
    if (ownWindow) {
      FBoxDue = elapsed + BoxDelay;
      CloseBox();
    } else if (FBox == nullptr) {
      ShowBox();
    }
  }
  // Everything queued runs, so the window paints; the filter keeps keys and mouse away from it,
  // and the window refuses commands while a call is in progress.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
  return FStopAsked ? TWaitAnswer::Stop : TWaitAnswer::Continue;
}

void TPlugInWait::ShowBox() {
  FBox = new wxDialog(FMainWindow, wxID_ANY, FMainWindow->GetLabel(), wxDefaultPosition, wxDefaultSize,
                      wxCAPTION | wxCLOSE_BOX);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(FBox, wxID_ANY, Named(PlugInStillRunningText, FPlugInName)), 0, wxALL, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* stop = new wxButton(FBox, wxID_STOP, wxString::FromUTF8(StopPlugInText));
  auto* wait = new wxButton(FBox, wxID_CANCEL, wxString::FromUTF8(KeepWaitingText));
  buttons->Add(stop, 0, wxRIGHT, 8);
  buttons->Add(wait);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  FBox->SetSizerAndFit(column);
  stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FStopAsked = true; });
  const auto keepWaiting = [this] {
    FBoxDue = FElapsed + BoxAgainAfter;
    FBoxForced = false;
    CloseBox();
  };
  wait->Bind(wxEVT_BUTTON, [keepWaiting](wxCommandEvent&) { keepWaiting(); });
  FBox->Bind(wxEVT_CLOSE_WINDOW, [keepWaiting](wxCloseEvent&) { keepWaiting(); });
  FBox->SetEscapeId(wxID_CANCEL);
  FBox->CentreOnParent();
  FBox->Show();
}

void TPlugInWait::CloseBox() {
  if (FBox == nullptr) return;
  FBox->Hide();
  FBox->Destroy();
  FBox = nullptr;
}
