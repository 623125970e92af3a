// The merge of a plug-in's pieces against a plain find-and-insert reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "ReferenceMerge.h"
#include "plugins/HtmlMerge.h"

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
