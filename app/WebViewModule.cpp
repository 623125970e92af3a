// The web view's module: wxWebView behind two plain functions.
#include "app/WebViewModule.h"

#include <wx/webview.h>

wxWindow* QuorvelNewWebView(wxWindow* parent) { return wxWebView::New(parent, wxID_ANY); }

void QuorvelLoadWebViewUrl(wxWindow* view, const char* url) {
  static_cast<wxWebView*>(view)->LoadURL(wxString::FromUTF8(url));
}
