// The preview tab.
#include "app/Preview.h"

#include <wx/sizer.h>
#include <wx/webview.h>
#include <wx/window.h>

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

TPreviewBrowser::TPreviewBrowser(wxWindow* page) : FPage(page) {}

void TPreviewBrowser::Navigate(const std::string& url) {
  if (FWebView == nullptr) CreateWebView();
  FWebView->LoadURL(wxString::FromUTF8(url));
}

void TPreviewBrowser::CreateWebView() {
  FWebView = wxWebView::New(FPage, wxID_ANY);
  if (FWebView == nullptr) throw TQuorvelError("The web browser control could not be created");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(FWebView, 1, wxEXPAND);
  FPage->SetSizer(sizer);
  FPage->Layout();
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
    previewFile = SavePrivateFileBytes(previewFile, TPageText(fileBytes()));
    browser.Navigate(PreviewUrl(previewFile));
  } else if (tabIndex == 0) {
    browser.Navigate("about:blank");
  }
}
