// The texts about the page and the caret.
#include "common/EditorTexts.h"

#include "platform/SystemPaths.h"

std::string WindowTitleOf(const std::filesystem::path& fileName, bool modified) {
  const std::string name = fileName.empty() ? std::string(UntitledPageName) : PathToUtf8(fileName.filename());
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
