// The web view's own module: the two functions the editor calls in it. The module links the
// browser engine, so the editor pays for loading it only when the preview is first shown.
#pragma once

class wxWindow;

extern "C" {
// Makes a web view inside parent; null when the browser cannot be made.
wxWindow* QuorvelNewWebView(wxWindow* parent);
// Starts loading a UTF-8 URL into a view QuorvelNewWebView made, without waiting for it.
void QuorvelLoadWebViewUrl(wxWindow* view, const char* url);
// Asks shows(context, url) before the view goes to another place, a link's or a new window's:
// the view goes there only when it returns true. While a page QuorvelLoadWebViewUrl sent it to
// loads, the places it loads into the page's frames come in without asking.
void QuorvelFilterWebViewPlaces(wxWindow* view, bool (*shows)(void* context, const char* url), void* context);
}

using TNewWebViewProc = decltype(&QuorvelNewWebView);
using TLoadWebViewUrlProc = decltype(&QuorvelLoadWebViewUrl);
using TFilterWebViewPlacesProc = decltype(&QuorvelFilterWebViewPlaces);

// The exports' names, and the module's file name beside the executable before the platform's
// library suffix.
inline constexpr const char* NewWebViewName = "QuorvelNewWebView";
inline constexpr const char* LoadWebViewUrlName = "QuorvelLoadWebViewUrl";
inline constexpr const char* FilterWebViewPlacesName = "QuorvelFilterWebViewPlaces";
inline constexpr const char* WebViewModuleStem = "QuorvelWebView";
