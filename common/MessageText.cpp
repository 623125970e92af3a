// The small text rules of hints and error reports.
#include "common/MessageText.h"

#include "text/Utf8.h"

std::string Trim(std::string_view text) { return TrimOf(text); }

std::string LegibleUtf8(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = WellFormedUtf8Run(text, i, 0x110000);
    shown.append(text.substr(i, end - i));
    if (end == text.size()) break;
    AppendUtf8(shown, 0xFFFD);
    i = end + 1;
  }
  return shown;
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
