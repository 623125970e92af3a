// The recovery copy of an unsaved page: what it holds, how it is made from the editor's text and
// how it is stored in a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/PageEncoding.h"

struct TRecoveryCopy {
  std::filesystem::path FileName;  // the page's file; empty for a page never saved
  TPageEncoding Encoding;
  // The page as its file would hold it (line breaks CR LF, in Encoding); the editor's UTF-8 text
  // instead when it holds a character Encoding cannot, so that nothing typed is lost.
  bool Utf8Text = false;
  std::string Bytes;

  bool operator==(const TRecoveryCopy&) const = default;
};

// The copy of a page whose editor holds utf8 (the control's text, any line breaks).
TRecoveryCopy MakeRecoveryCopy(std::string_view utf8, const TPageEncoding& encoding,
                               const std::filesystem::path& fileName);

// The file's form of a copy: a line that names the format, fields each with its length, then the
// page's bytes, so that any name or byte comes back as it was.
std::string EncodeRecoveryCopy(const TRecoveryCopy& copy);
// The copy a file holds; nothing when it is not one whole (cut short, damaged, another format).
std::optional<TRecoveryCopy> DecodeRecoveryCopy(std::string_view file);
