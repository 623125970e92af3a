// The main window's waiter during a plug-in call, and its "still running" box.
#include "app/PlugInWait.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/Interaction.h"

namespace {

// A box shown again this long after the user chose to keep waiting.
constexpr std::chrono::milliseconds BoxAgainAfter{5000};

wxString Named(const char* text, const std::string& name) {
  std::string message = text;
  message.replace(message.find("%s"), 2, name);
  return wxString::FromUTF8(message);
}

}  // namespace

TPlugInWait::TPlugInWait(wxWindow* mainWindow, const std::string& plugInName)
    : FMainWindow(mainWindow), FPlugInName(plugInName) {
  if (wxEventLoopBase::GetActive() == nullptr && wxTheApp != nullptr) {
    FOwnLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
    FOwnLoopActive = std::make_unique<wxEventLoopActivator>(FOwnLoop.get());
  }
}

TPlugInWait::~TPlugInWait() {
  CloseBox();
  FOwnLoopActive.reset();
}

TWaitAnswer TPlugInWait::operator()(std::chrono::milliseconds elapsed, long hostProcess) {
  FElapsed = elapsed;
  // A plug-in waiting in its own window for the user is not hung; the box would only hide it.
  const bool ownWindow = hostProcess != 0 && elapsed >= FBoxDue &&
                         ProcessShowsWindow(hostProcess, NativeHandleOf(FMainWindow));
  if (FBox == nullptr && elapsed >= FBoxDue && !ownWindow) ShowBox();
  if (FBox != nullptr && ownWindow) CloseBox();
  // Without the box only painting and layout run, no input; with it the box takes input and
  // the main window is disabled.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    loop->YieldFor(FBox != nullptr ? wxEVT_CATEGORY_ALL : wxEVT_CATEGORY_UI);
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
    CloseBox();
  };
  wait->Bind(wxEVT_BUTTON, [keepWaiting](wxCommandEvent&) { keepWaiting(); });
  FBox->Bind(wxEVT_CLOSE_WINDOW, [keepWaiting](wxCloseEvent&) { keepWaiting(); });
  FBox->SetEscapeId(wxID_CANCEL);
  FBox->CentreOnParent();
  // Every other window of ours takes no input while the box shows.
  FDisabler = std::make_unique<wxWindowDisabler>(FBox);
  FBox->Show();
}

void TPlugInWait::CloseBox() {
  if (FBox == nullptr) return;
  FDisabler.reset();
  FBox->Hide();
  FBox->Destroy();
  FBox = nullptr;
}
