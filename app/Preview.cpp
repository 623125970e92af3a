// The preview tab.
#include "app/Preview.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <utility>

#include "app/WebViewModule.h"
#include "common/AppFolders.h"
#include "common/PreviewPage.h"
#include "platform/DynamicLibrary.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

std::filesystem::path MakePreviewFileName(const std::filesystem::path& tempDir, long number) {
  // The folder ends in its delimiter already: the name is appended directly.
  return std::filesystem::path(tempDir).concat("tmp" + std::to_string(number) + ".htm");
}

namespace {

bool KeptInUrl(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/' || c == ':';
}

}  // namespace

std::string PreviewUrl(const std::filesystem::path& file) {
  static const char Hex[] = "0123456789ABCDEF";
  // UTF-8 holds no byte of a separator's code inside a character, so every one found is one.
  const std::string path = PathToUtf8(file);
  // A drive-letter path has no leading separator; the URL's path always starts with one.
  std::string url =
      !path.empty() && (path.front() == '/' || path.front() == PathDelimiter()) ? "file://" : "file:///";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == PathDelimiter() || KeptInUrl(c)) {
      url += ch == PathDelimiter() ? '/' : ch;
    } else {
      url += '%';
      url += Hex[c >> 4];
      url += Hex[c & 0x0F];
    }
  }
  return url;
}

std::filesystem::path DefaultWebViewModule() {
  const std::filesystem::path appDir = GetAppDir();
  // Without the program's own folder there is no module: nothing is loaded from elsewhere.
  return appDir.empty() ? std::filesystem::path() : appDir / (std::string(WebViewModuleStem) + LibrarySuffix());
}

TPreviewBrowser::TPreviewBrowser(wxWindow* page, std::filesystem::path webViewModule)
    : FPage(page), FModulePath(std::move(webViewModule)) {}

namespace {

const char* const BlankPage = "about:blank";

}  // namespace

void TPreviewBrowser::Navigate(const std::string& url) {
  // Leaving the preview blanks the browser; with none made (its module failed to load, which
  // was reported on entering), there is nothing to blank and nothing to report again.
  if (FWebView == nullptr && url == BlankPage) return;
  if (FWebView == nullptr) CreateWebView();
  FUrl = url;
  FLoadUrl(FWebView, url.c_str());
}

bool TPreviewBrowser::Shows(const std::string& url) {
  if (PreviewShowsUrl(url, FUrl)) return true;
  // A link to a place in the page itself: the copy's base names the saved file, and the view
  // must stay on the copy, which holds the text being edited.
  if (std::string place = InPagePlace(url, FPageUrl, FUrl); !place.empty()) {
    // Through the view's own queue: a view that goes first takes the call with it.
    FWebView->CallAfter([this, place = std::move(place)] { Navigate(place); });
    return false;
  }
  // Opened once the view's own handling of the link is over; a page's script clicks its links
  // too, unasked, so only what a browser shows goes out.
  if (FLinkOpener && LinkForDesktop(url)) wxTheApp->CallAfter([opener = FLinkOpener, url] { opener(url); });
  return false;
}

namespace {

struct TWebViewProcs {
  TNewWebViewProc NewWebView;
  TLoadWebViewUrlProc LoadUrl;
  TFilterWebViewPlacesProc FilterPlaces;
};

TWebViewProcs WebViewProcs(const std::filesystem::path& modulePath) {
#ifdef QUORVEL_WEB_VIEW_LINKED
  (void)modulePath;
  return {&QuorvelNewWebView, &QuorvelLoadWebViewUrl, &QuorvelFilterWebViewPlaces};
#else
  TDynamicLibrary module = TDynamicLibrary::Load(modulePath);
  const std::string name = "The web browser module \"" + PathToUtf8(modulePath) + "\"";
  if (!module) throw TQuorvelError(name + " could not be loaded");
  const TWebViewProcs procs{module.Lookup<TNewWebViewProc>(NewWebViewName),
                            module.Lookup<TLoadWebViewUrlProc>(LoadWebViewUrlName),
                            module.Lookup<TFilterWebViewPlacesProc>(FilterWebViewPlacesName)};
  if (procs.NewWebView == nullptr || procs.LoadUrl == nullptr || procs.FilterPlaces == nullptr)
    throw TQuorvelError(name + " is not the one of this program");
  // The web view's code stays in use until the process ends: the module is never unloaded.
  module.KeepLoaded();
  return procs;
#endif
}

}  // namespace

void TPreviewBrowser::CreateWebView() {
  const TWebViewProcs procs = WebViewProcs(FModulePath);
  FWebView = procs.NewWebView(FPage);
  if (FWebView == nullptr) throw TQuorvelError("The web browser control could not be created");
  FLoadUrl = procs.LoadUrl;
  procs.FilterPlaces(
      FWebView, [](void* browser, const char* url) { return static_cast<TPreviewBrowser*>(browser)->Shows(url); },
      this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(FWebView, 1, wxEXPAND);
  FPage->SetSizer(sizer);
  FPage->Layout();
}

std::string PreviewPageUrl(const std::filesystem::path& pageFile) {
  if (pageFile.empty()) return {};
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(pageFile, error);
  return error ? std::string() : PreviewUrl(file);
}

std::string PreviewCopyOf(std::string pageBytes, const std::filesystem::path& pageFile) {
  const std::string pageUrl = PreviewPageUrl(pageFile);
  // The base names the saved file itself, as its own address does in a browser: relative
  // places resolve against its folder, and a link to "#end" names the page.
  return pageUrl.empty() ? pageBytes : WithPreviewBase(pageBytes, pageUrl);
}

void PreviewTabChanged(int tabIndex, const std::function<std::string()>& fileBytes,
                       std::filesystem::path& previewFile, TPreviewBrowser& browser) {
  if (tabIndex == 1) {
    if (previewFile.is_relative()) {
      std::error_code error;
      std::filesystem::path absolute = std::filesystem::absolute(previewFile, error);
      if (error) throw TQuorvelError("Cannot create file \"" + PathToUtf8(previewFile) + "\". " + error.message());
      previewFile = std::move(absolute);
    }
    // A fixed, guessable name in a shared folder: never written through a link or into
    // another user's file.
    previewFile = SavePrivateFileBytes(previewFile, fileBytes());
    browser.Navigate(PreviewUrl(previewFile));
  } else if (tabIndex == 0) {
    browser.Navigate(BlankPage);
  }
}
