// What the preview's copy of a page holds beyond the page itself, and which places the preview
// shows itself.
#pragma once

#include <string>
#include <string_view>

// The page's bytes with a base element, so that the copy in the temporary folder resolves its
// relative images, styles, scripts and links as the saved page at pageUrl does (a link to a
// place in the page names pageUrl itself). The element goes after the doctype, html and head
// start tags that open the page, and after a charset declaration that follows among the head's
// title and meta elements (the declaration must stay within the bytes a browser reads first);
// else at the very start, after a byte-order mark. A page with a base element of its own keeps
// it: one with a relative href gets it resolved against pageUrl, one with no href gets ours
// before it. pageUrl must be an absolute URL of ASCII characters without '"' (PreviewUrl gives
// such); every byte around it is kept, whatever the page's encoding, since '<', '>' and quotes
// are never part of a multi-byte character in the encodings a page may have.
std::string WithPreviewBase(std::string_view page, const std::string& pageUrl);

// Whether the preview shows url itself: the preview file (with or without a fragment) and the
// blank page. Every other place a link leads to goes to the desktop's browser.
bool PreviewShowsUrl(std::string_view url, std::string_view previewUrl);

// Where the preview goes for a link to url when url names the saved page itself (pageUrl, with
// or without a fragment; in other letter case too where file names ignore case, as on Windows):
// the preview file with url's fragment, a place in the preview's own page. Empty for any other
// url, and for a page that has no file (empty pageUrl).
std::string InPagePlace(std::string_view url, std::string_view pageUrl, std::string_view previewUrl);

// Whether a link the preview does not show may go to the desktop's browser: a web or mail
// address, or another page on disk (a saved site's relative link). Anything else a page links to
// (a program or script on disk, a scheme another program has claimed) the desktop would run
// rather than show: such a link goes nowhere.
bool LinkForDesktop(std::string_view url);
