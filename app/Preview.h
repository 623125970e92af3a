// The preview tab: the preview file's name, its file: URL, the browser made on first use,
// and the step the page control's change runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class wxWindow;

// tempDir (ending in a delimiter), "tmp", number in signed decimal, ".htm".
std::filesystem::path MakePreviewFileName(const std::filesystem::path& tempDir, long number);

// The file: URL of an absolute path: the bytes of its UTF-8 text percent-encoded except the
// unreserved ones, '/' and ':'; the platform's folder separator becomes '/'.
std::string PreviewUrl(const std::filesystem::path& path);

// The full path of the web view's module: beside the executable.
std::filesystem::path DefaultWebViewModule();

// The browser of the preview page. The web view and its browser engine cost about half a second
// to load and make, so both come at the first navigation, which only entering the page brings
// about: the engine lives in a module of its own that is loaded then.
class TPreviewBrowser {
 public:
  // page: the preview tab's panel; the web view, once made, fills it. webViewModule: the full
  // path of the module that makes the web view (not loaded where the web view is linked in).
  explicit TPreviewBrowser(wxWindow* page, std::filesystem::path webViewModule = DefaultWebViewModule());
  virtual ~TPreviewBrowser() = default;
  TPreviewBrowser(const TPreviewBrowser&) = delete;
  TPreviewBrowser& operator=(const TPreviewBrowser&) = delete;

  // Starts loading url without waiting for it. Raises when the module cannot be loaded or the
  // web view cannot be made; the next navigation tries again. "about:blank" before any web view
  // was made does nothing: there is no page to blank.
  virtual void Navigate(const std::string& url);

  // The web view, null until the first navigation.
  wxWindow* WebView() const { return FWebView; }
  // Where the preview sends a link it does not show itself (another page, a web address): the
  // view stays on the preview. Without one, such links are refused.
  void SetLinkOpener(std::function<void(const std::string& url)> opener) { FLinkOpener = std::move(opener); }
  // The saved page's own URL (empty for a page without a file): a link to it, or to a place in
  // it, moves within the preview instead of leaving it.
  void SetPageUrl(std::string pageUrl) { FPageUrl = std::move(pageUrl); }
  // Whether the view may go to url: the preview's own places. A link to the saved page itself
  // is refused and the view goes, later, to the same place in the preview; any other url is
  // refused, and handed to the link opener, later, when it is one for the desktop's browser
  // (LinkForDesktop).
  bool Shows(const std::string& url);

 private:
  void CreateWebView();

  wxWindow* FPage;
  std::filesystem::path FModulePath;
  wxWindow* FWebView = nullptr;
  void (*FLoadUrl)(wxWindow* view, const char* url) = nullptr;
  std::string FUrl;  // the place last navigated to
  std::string FPageUrl;
  std::function<void(const std::string& url)> FLinkOpener;
};

// The page control's change: tab 1 writes fileBytes() (what Save would write) to previewFile
// and navigates to it; tab 0 navigates to "about:blank"; any other tab does nothing. A write
// failure propagates and the browser is not navigated. previewFile becomes the file actually
// written: made absolute when relative (a relative temporary folder), so the file and the URL
// name the same place, and a private file of its own beside it when the name is taken by
// something this user must not write (see SavePrivateFileBytes).
// The file: URL of the page saved as pageFile, the base of its preview's copy; empty for a page
// without a file.
std::string PreviewPageUrl(const std::filesystem::path& pageFile);

// The preview's copy of a page: the page's bytes, and for a page saved as pageFile a base
// element that resolves its relative places as the saved file does.
std::string PreviewCopyOf(std::string pageBytes, const std::filesystem::path& pageFile);

void PreviewTabChanged(int tabIndex, const std::function<std::string()>& fileBytes,
                       std::filesystem::path& previewFile, TPreviewBrowser& browser);
