// The texts about the page and the caret.
#include "common/EditorTexts.h"

#include "platform/SystemPaths.h"
#include "text/Utf8.h"

namespace {

// A file's name as text to show: a byte that is no UTF-8 (a name made under another encoding)
// and a control character (a line break, an escape) each become U+FFFD, so the name reads as
// one line and the rest of it stays legible.
std::string DisplayNameOf(const std::string& name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c = 0;
    std::size_t length = DecodeUtf8(name, i, c);
    if (length == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      c = 0xFFFD;
      length = length == 0 ? 1 : length;
    }
    AppendUtf8(shown, c);
    i += length;
  }
  return shown;
}

}  // namespace

std::string WindowTitleOf(const std::filesystem::path& fileName, bool modified) {
  const std::string name =
      fileName.empty() ? std::string(UntitledPageName) : DisplayNameOf(PathToUtf8(fileName.filename()));
  return name + (modified ? "*" : "") + " - Quorvel";
}

std::string CaretPlaceText(long line, long column) {
  return "行 " + std::to_string(line) + "，列 " + std::to_string(column);
}

std::filesystem::path ProposedSaveName(const std::filesystem::path& fileName) {
  return fileName.empty() ? PathFromUtf8(NewPageFileName) : fileName.filename();
}

std::filesystem::path WithPageExtension(const std::filesystem::path& typed) {
  // "a." counts as no extension too: the system would drop the dot on Windows.
  const std::filesystem::path extension = typed.filename().extension();
  if (!extension.empty() && extension != ".") return typed;
  std::filesystem::path named = typed;
  if (extension == ".") named.replace_extension();
  return named.concat(DefaultPageExtension);
}

std::string NotFoundNote(const std::string& text) { return "找不到“" + text + "”"; }

std::string ReplacedNote(long count) { return "已替换 " + std::to_string(count) + " 处"; }
