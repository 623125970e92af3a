// The kinds of text that cross the program's boundaries, each a type of its own so that one is
// never handed over where another is expected. UTF-8 for the toolkit stays std::string; paths
// are std::filesystem::path from the dialog to the file call.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <utility>

// A byte string of one kind. Construction is explicit and there is no conversion to another
// kind: crossing from one to another takes a named conversion function.
template <class TKind>
struct TTaggedText {
  std::string Bytes;

  TTaggedText() = default;
  explicit TTaggedText(std::string bytes) : Bytes(std::move(bytes)) {}
  explicit TTaggedText(std::string_view bytes) : Bytes(bytes) {}
  explicit TTaggedText(const char* bytes) : Bytes(bytes) {}

  std::string_view View() const { return Bytes; }
  bool empty() const { return Bytes.empty(); }
  std::size_t size() const { return Bytes.size(); }
  auto operator<=>(const TTaggedText&) const = default;
};

// A page's text in its own encoding: what the undo snapshots, the merge and the line rules work
// on. For every encoding whose bytes keep ASCII as ASCII that is the bytes the file holds; a
// UTF-16 page's text is its UTF-8 (see PageEncoding.h), as the line rules and the merge look for
// single ASCII bytes.
using TPageText = TTaggedText<struct TPageTextKind>;

// A page's bytes as its file holds them: what Open reads, Save writes and the preview file holds.
using TFileText = TTaggedText<struct TFileTextKind>;

// Text in the document code page (GB18030 here, the ANSI code page on Windows): what plug-ins
// read and write, their names and descriptions included.
using TCodePageText = TTaggedText<struct TCodePageTextKind>;
