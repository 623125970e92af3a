// The small text rules of hints and error reports.
#include "common/MessageText.h"

std::string Trim(std::string_view text) { return TrimOf(text); }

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
