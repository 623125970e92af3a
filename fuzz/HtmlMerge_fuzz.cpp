// The merge of a plug-in's pieces against a plain find-and-insert reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "plugins/HtmlMerge.h"

namespace {

// Puts insert in front of every marker, searching on behind the marker each time.
std::string InsertBefore(std::string text, std::string_view marker, std::string_view insert) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.insert(at, insert);
    at += insert.size() + marker.size();
  }
  return text;
}

std::string ReferenceMerge(std::string text, std::string_view bodyTail, std::string_view attributes,
                           std::string_view headTail) {
  if (!bodyTail.empty()) {
    if (text.find("</body>") == std::string::npos)
      text += bodyTail;
    else
      text = InsertBefore(text, "</body>", bodyTail);
  }
  if (!attributes.empty()) {
    const std::string insert = " " + std::string(attributes);
    for (std::size_t at = text.find("<body"); at != std::string::npos; at = text.find("<body", at)) {
      text.insert(at + 5, insert);
      at += 5 + insert.size();
    }
  }
  if (!headTail.empty()) text = InsertBefore(text, "</head>", headTail);
  return text;
}

}  // namespace

// The input is the text and the three pieces, separated by 0xFF bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[4];
  for (std::string_view& part : parts) {
    const std::size_t end = input.find('\xFF');
    part = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  const std::string merged = MergePieces(std::string(parts[0]), parts[1], parts[2], parts[3]);
  Check(merged == ReferenceMerge(std::string(parts[0]), parts[1], parts[2], parts[3]),
        "MergePieces inserts as plain find-and-insert does");
  return 0;
}
