// The preview tab: the preview file's name, its file: URL, the browser made on first use,
// and the step the page control's change runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class wxWebView;
class wxWindow;

// tempDir (ending in a delimiter), "tmp", number in signed decimal, ".htm".
std::filesystem::path MakePreviewFileName(const std::filesystem::path& tempDir, long number);

// The file: URL of an absolute path: the bytes of its UTF-8 text percent-encoded except the
// unreserved ones, '/' and ':'; the platform's folder separator becomes '/'.
std::string PreviewUrl(const std::filesystem::path& path);

// The browser of the preview page. The web view costs about half a second to make, so it is
// made inside the page at the first navigation, which only entering the page brings about.
class TPreviewBrowser {
 public:
  // page: the preview tab's panel; the web view, once made, fills it.
  explicit TPreviewBrowser(wxWindow* page);
  virtual ~TPreviewBrowser() = default;
  TPreviewBrowser(const TPreviewBrowser&) = delete;
  TPreviewBrowser& operator=(const TPreviewBrowser&) = delete;

  // Starts loading url without waiting for it. Raises when the web view cannot be made.
  virtual void Navigate(const std::string& url);

  // The web view, null until the first navigation.
  wxWebView* WebView() const { return FWebView; }

 private:
  void CreateWebView();

  wxWindow* FPage;
  wxWebView* FWebView = nullptr;
};

// The page control's change: tab 1 writes fileBytes() (what Save would write) to previewFile
// and navigates to it; tab 0 navigates to "about:blank"; any other tab does nothing. A write
// failure propagates and the browser is not navigated. previewFile becomes the file actually
// written: made absolute when relative (a relative temporary folder), so the file and the URL
// name the same place, and a private file of its own beside it when the name is taken by
// something this user must not write (see SavePrivateFileBytes).
void PreviewTabChanged(int tabIndex, const std::function<std::string()>& fileBytes,
                       std::filesystem::path& previewFile, TPreviewBrowser& browser);
