// Routines shared by the main window's commands.
#include "common/uCommon.h"

#include "platform/SystemPaths.h"

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string ExtractFilePath(std::string_view path) {
  const std::size_t last = LastPathDelimiter(path);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  if (!path.empty() && LastPathDelimiter(path) == path.size() - 1 && path.back() == PathDelimiter())
    path.remove_suffix(1);
  return std::string(path);
}

std::string AppDirOf(std::string_view exePath) {
  return ExcludeTrailingPathDelimiter(ExtractFilePath(exePath)) + PathDelimiter();
}

std::string GetAppDir() { return AppDirOf(GetExecutablePath()); }

std::string Trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string GetTempDir() { return Trim(GetSystemTempPath()); }

std::string GetLongHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::string AppendFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string ApplicationTitleOf(std::string_view exePath) {
  const std::size_t last = LastPathDelimiter(exePath);
  std::string_view name = last == std::string_view::npos ? exePath : exePath.substr(last + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}
