// The web view's module: wxWebView behind two plain functions.
#include "app/WebViewModule.h"

#include <wx/webview.h>

#include <type_traits>

#ifdef __WXGTK__
#include <dlfcn.h>
#include <glib-object.h>
#endif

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

#ifdef __WXGTK__

// WebKitGTK's own word on a navigation of the view's page: whether the user started it (a link
// clicked, a form sent). The toolkit's web view of this version does not pass it on, and the
// build has no WebKitGTK headers: the calls are looked up in the engine the view has loaded.
struct TWebKitCalls {
  void* (*NavigationAction)(void* decision);
  int (*NavigationType)(void* action);
  void* (*Request)(void* action);
  const char* (*Uri)(void* request);
  void (*Ignore)(void* decision);
};

const TWebKitCalls* WebKitCalls() {
  static const TWebKitCalls* const calls = []() -> const TWebKitCalls* {
    void* engine = nullptr;
    for (const char* name : {"libwebkit2gtk-4.1.so.0", "libwebkit2gtk-4.0.so.37"})
      if ((engine = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) != nullptr) break;
    if (engine == nullptr) return nullptr;
    static TWebKitCalls found;
    const auto find = [engine](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(engine, name));
      return call != nullptr;
    };
    const bool all = find(found.NavigationAction, "webkit_navigation_policy_decision_get_navigation_action") &&
                     find(found.NavigationType, "webkit_navigation_action_get_navigation_type") &&
                     find(found.Request, "webkit_navigation_action_get_request") &&
                     find(found.Uri, "webkit_uri_request_get_uri") &&
                     find(found.Ignore, "webkit_policy_decision_ignore");
    return all ? &found : nullptr;
  }();
  return calls;
}

struct TPlaceFilter {
  wxWindow* View;
  bool (*Shows)(void* context, const char* url);
  void* Context;
};

// WebKitGTK's "decide-policy", after the toolkit's (which asks while nothing loads): while the
// page loads, a link the user follows is asked about as any link is.
gboolean DecideWhileLoading(gpointer, void* decision, int type, gpointer data) {
  constexpr int NavigationActionDecision = 0;        // WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
  constexpr int LinkClicked = 0, FormSubmitted = 1;  // WEBKIT_NAVIGATION_TYPE_...
  const auto* filter = static_cast<const TPlaceFilter*>(data);
  const TWebKitCalls* calls = WebKitCalls();
  if (calls == nullptr || type != NavigationActionDecision || LoadStateOf(filter->View).Loading.empty()) return FALSE;
  void* action = calls->NavigationAction(decision);
  const int kind = calls->NavigationType(action);
  if (kind != LinkClicked && kind != FormSubmitted) return FALSE;
  if (filter->Shows(filter->Context, calls->Uri(calls->Request(action)))) return FALSE;
  calls->Ignore(decision);
  return TRUE;
}

#endif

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
    // page's frames (WebKitGTK does, and names no frame): they come in, as in a browser. A link
    // the user follows meanwhile is asked about as any other, where the engine says the user
    // started it (Edge does here; WebKitGTK's word comes through DecideWhileLoading).
    if (!LoadStateOf(view).Loading.empty() && event.GetNavigationAction() != wxWEBVIEW_NAV_ACTION_USER) return;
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
#ifdef __WXGTK__
  g_signal_connect_data(static_cast<wxWebView*>(view)->GetNativeBackend(), "decide-policy",
                        G_CALLBACK(DecideWhileLoading), new TPlaceFilter{view, shows, context},
                        [](gpointer filter, GClosure*) { delete static_cast<TPlaceFilter*>(filter); },
                        GConnectFlags(0));
#endif
  view->Bind(wxEVT_WEBVIEW_LOADED, loadEnded);
  view->Bind(wxEVT_WEBVIEW_ERROR, loadEnded);
  // A link meant for a new window is never shown in the view: asked about like any other.
  view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [shows, context](wxWebViewEvent& event) { shows(context, event.GetURL().utf8_str()); });
}
