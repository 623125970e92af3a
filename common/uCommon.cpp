// Routines shared by the main window's commands.
#include "common/uCommon.h"

#include <type_traits>

#include "platform/SystemPaths.h"

namespace {

// text without its leading and trailing characters of code 32 or less, for narrow and wide text.
template <class TChar>
std::basic_string<TChar> TrimOf(std::basic_string_view<TChar> text) {
  const auto blank = [](TChar c) { return static_cast<std::make_unsigned_t<TChar>>(c) <= 32; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::basic_string<TChar>(text.substr(begin, end - begin));
}

}  // namespace

std::filesystem::path AppDirOf(const std::filesystem::path& exePath) {
  const std::filesystem::path folder = exePath.parent_path();
  // Appending an empty name ends the folder in exactly one delimiter ("/" stays "/").
  return folder.empty() ? folder : folder / "";
}

std::filesystem::path GetAppDir() { return AppDirOf(GetExecutablePath()); }

std::string Trim(std::string_view text) { return TrimOf(text); }

std::filesystem::path GetTempDir() {
  const std::filesystem::path system = GetSystemTempPath();
  return TrimOf(std::basic_string_view<std::filesystem::path::value_type>(system.native()));
}

std::string GetLongHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::string AppendFullStop(std::string_view message) {
  std::string text(message);
  // A system message in Chinese ends its sentence with a full-width stop, "!" or "?" already.
  for (const std::string_view stop : {"\xE3\x80\x82", "\xEF\xBC\x81", "\xEF\xBC\x9F"})
    if (text.ends_with(stop)) return text;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string ApplicationTitleOf(const std::filesystem::path& exePath) { return PathToUtf8(exePath.stem()); }
