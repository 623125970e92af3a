// The whole-text line rules against a byte-by-byte reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Check.h"
#include "text/TextLines.h"

namespace {

// The slow reading of the rule: walk the bytes, start a new line at CR LF, lone CR or lone LF.
// Also records where each offset of text lands in the canonical text.
struct TReference {
  std::vector<std::string> Lines;
  std::string Canonical;             // every line followed by CR LF
  std::vector<std::size_t> Offsets;  // Offsets[i]: where offset i of text lands in Canonical
  std::size_t Breaks = 0;
  bool EndsInBreak = false;

  explicit TReference(std::string_view text) : Offsets(text.size() + 1) {
    std::string line;
    bool open = false;  // a line has begun and not ended
    for (std::size_t i = 0; i < text.size(); ++i) {
      Offsets[i] = Canonical.size() + line.size();
      const char c = text[i];
      if (c == '\r' || c == '\n') {
        Lines.push_back(line);
        Canonical += line + "\r\n";
        line.clear();
        open = false;
        ++Breaks;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') Offsets[++i] = Canonical.size();
      } else {
        line += c;
        open = true;
      }
    }
    Offsets[text.size()] = Canonical.size() + line.size();
    EndsInBreak = !open && !text.empty();
    if (open) {
      Lines.push_back(line);
      Canonical += line + "\r\n";
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TReference reference(text);
  Check(SplitLines(text) == reference.Lines, "SplitLines splits at every break");
  Check(JoinLines(reference.Lines) == reference.Canonical, "JoinLines ends every line with CR LF");
  Check(CanonicalWholeText(text) == reference.Canonical, "CanonicalWholeText equals Join(Split)");
  const std::string crLf = LineBreaksToCrLf(text);
  const std::string expectedCrLf = reference.EndsInBreak || text.empty()
                                       ? reference.Canonical
                                       : reference.Canonical.substr(0, reference.Canonical.size() - 2);
  Check(crLf == expectedCrLf, "LineBreaksToCrLf adds nothing at the end");
  Check(CountLineBreaks(text) == reference.Breaks, "CountLineBreaks counts each break once");
  for (std::size_t offset = 0; offset <= text.size(); ++offset)
    Check(CanonicalOffset(text, offset) == reference.Offsets[offset], "CanonicalOffset follows the text");
  return 0;
}
