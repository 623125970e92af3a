// What the preview's copy of a page holds beyond the page itself, and which places the preview
// shows itself.
#pragma once

#include <string>
#include <string_view>

// The page's bytes with <base href="folderUrl"> added, so that the copy in the temporary folder
// resolves relative images, styles, scripts and links against the page's own folder. The
// element goes after the head's start tag, or after a charset declaration that follows it (the
// declaration must stay within the bytes a browser reads first); without a head after the html
// start tag, the doctype or a byte-order mark; else at the very start. A page with a base
// element of its own is left as it is. folderUrl must be a URL of ASCII characters without '"'
// (PreviewUrl gives such); every byte around it is kept, whatever the page's encoding, since
// '<' and '>' are never part of a multi-byte character in the encodings a page may have.
std::string WithPreviewBase(std::string_view page, const std::string& folderUrl);

// Whether the preview shows url itself: the preview file (with or without a fragment) and the
// blank page. Every other place a link leads to goes to the desktop's browser.
bool PreviewShowsUrl(std::string_view url, std::string_view previewUrl);
