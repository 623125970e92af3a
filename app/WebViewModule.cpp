// The web view's module: wxWebView behind two plain functions.
#include "app/WebViewModule.h"

#include <wx/webview.h>

wxWindow* QuorvelNewWebView(wxWindow* parent) { return wxWebView::New(parent, wxID_ANY); }

namespace {

// The page the view was sent to while it loads (empty once it has loaded), kept with the view.
struct TLoadState : wxClientData {
  wxString Loading;
};

TLoadState& LoadStateOf(wxWindow* view) {
  auto* state = static_cast<TLoadState*>(view->GetClientObject());
  if (state == nullptr) {
    state = new TLoadState;
    view->SetClientObject(state);
  }
  return *state;
}

}  // namespace

void QuorvelLoadWebViewUrl(wxWindow* view, const char* url) {
  auto* webView = static_cast<wxWebView*>(view);
  const wxString place = wxString::FromUTF8(url);
  // A place in the page shown moves within it: nothing loads, and no end of a load comes.
  const bool inPage = place.Contains("#") && place.BeforeFirst('#') == webView->GetCurrentURL().BeforeFirst('#');
  if (!inPage) LoadStateOf(view).Loading = place.BeforeFirst('#');
  webView->LoadURL(place);
}

void QuorvelFilterWebViewPlaces(wxWindow* view, bool (*shows)(void* context, const char* url), void* context) {
  view->Bind(wxEVT_WEBVIEW_NAVIGATING, [view, shows, context](wxWebViewEvent& event) {
    // While the page it was sent to loads, the view also asks about the pages it loads into the
    // page's frames (WebKitGTK does, and names no frame): they come in, as in a browser. No link
    // can have been followed yet.
    if (!LoadStateOf(view).Loading.empty()) return;
    if (!shows(context, event.GetURL().utf8_str())) event.Veto();
  });
  // The end of that page's load. The end of the blank page the view starts with may come after
  // the view was sent on; any other end is that page's (or of where its script sent the view:
  // each engine writes the address its own way).
  const auto loadEnded = [view](wxWebViewEvent& event) {
    TLoadState& state = LoadStateOf(view);
    const wxString blank = "about:blank";
    if (event.GetURL().BeforeFirst('#') != blank || state.Loading == blank) state.Loading.clear();
    event.Skip();
  };
  view->Bind(wxEVT_WEBVIEW_LOADED, loadEnded);
  view->Bind(wxEVT_WEBVIEW_ERROR, loadEnded);
  // A link meant for a new window is never shown in the view: asked about like any other.
  view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [shows, context](wxWebViewEvent& event) { shows(context, event.GetURL().utf8_str()); });
}
