// The recovery copy of an unsaved page: what it holds, how it is made from the editor's text and
// how it is stored in a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileStamp.h"
#include "text/PageEncoding.h"

struct TRecoveryCopy {
  TRecoveryCopy() = default;
  TRecoveryCopy(std::filesystem::path fileName, TPageEncoding encoding, bool utf8Text, std::string bytes,
                std::optional<TFileStamp> fileStamp = std::nullopt, bool fileStampKnown = true)
      : FileName(std::move(fileName)),
        Encoding(std::move(encoding)),
        Utf8Text(utf8Text),
        Bytes(std::move(bytes)),
        FileStamp(fileStamp),
        FileStampKnown(fileStampKnown) {}

  std::filesystem::path FileName;  // the page's file; empty for a page never saved
  TPageEncoding Encoding;          // with the codes the page uses for characters with several
  // The page as its file would hold it (line breaks CR LF, in Encoding); the editor's UTF-8 text
  // instead when it holds a character Encoding cannot, so that nothing typed is lost.
  bool Utf8Text = false;
  std::string Bytes;
  // The page's file as the editor last read or wrote it (nothing when it had none then), so that
  // a file changed on the disk since is not overwritten without a question. Copies of the first
  // format did not record it: FileStampKnown is false for them.
  std::optional<TFileStamp> FileStamp;
  bool FileStampKnown = true;

  bool operator==(const TRecoveryCopy&) const = default;
};

// The copy of a page whose editor holds utf8 (the control's text, any line breaks).
TRecoveryCopy MakeRecoveryCopy(std::string_view utf8, const TPageEncoding& encoding,
                               const std::filesystem::path& fileName);

// The file's form of a copy: a line that names the format, fields each with its length, then the
// page's bytes, so that any name or byte comes back as it was. Copies of the first format, which
// record no file stamp, and of the second, which record not the codes the page uses for
// characters with several, are still read; the codes of such a copy are those its bytes use.
std::string EncodeRecoveryCopy(const TRecoveryCopy& copy);
// The copy a file holds; nothing when it is not one whole (cut short, damaged, another format).
std::optional<TRecoveryCopy> DecodeRecoveryCopy(std::string_view file);
