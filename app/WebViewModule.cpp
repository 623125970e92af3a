// The web view's module: wxWebView behind two plain functions.
#include "app/WebViewModule.h"

#include <wx/webview.h>

wxWindow* QuorvelNewWebView(wxWindow* parent) { return wxWebView::New(parent, wxID_ANY); }

void QuorvelLoadWebViewUrl(wxWindow* view, const char* url) {
  static_cast<wxWebView*>(view)->LoadURL(wxString::FromUTF8(url));
}

void QuorvelFilterWebViewPlaces(wxWindow* view, bool (*shows)(void* context, const char* url), void* context) {
  view->Bind(wxEVT_WEBVIEW_NAVIGATING, [shows, context](wxWebViewEvent& event) {
    if (!shows(context, event.GetURL().utf8_str())) event.Veto();
  });
  // A link meant for a new window is never shown in the view: asked about like any other.
  view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [shows, context](wxWebViewEvent& event) { shows(context, event.GetURL().utf8_str()); });
}
