// The web view's own module: the two functions the editor calls in it. The module links the
// browser engine, so the editor pays for loading it only when the preview is first shown.
#pragma once

class wxWindow;

extern "C" {
// Makes a web view inside parent; null when the browser cannot be made.
wxWindow* QuorvelNewWebView(wxWindow* parent);
// Starts loading a UTF-8 URL into a view QuorvelNewWebView made, without waiting for it.
void QuorvelLoadWebViewUrl(wxWindow* view, const char* url);
}

using TNewWebViewProc = decltype(&QuorvelNewWebView);
using TLoadWebViewUrlProc = decltype(&QuorvelLoadWebViewUrl);

// The exports' names, and the module's file name beside the executable before the platform's
// library suffix.
inline constexpr const char* NewWebViewName = "QuorvelNewWebView";
inline constexpr const char* LoadWebViewUrlName = "QuorvelLoadWebViewUrl";
inline constexpr const char* WebViewModuleStem = "QuorvelWebView";
