// The detector behind CharsetGuess: uchardet where the build found it, none elsewhere.
#include "text/CharsetGuess.h"

#include <algorithm>
#include <memory>
#include <string>

#ifdef QUORVEL_HAVE_UCHARDET
#include <uchardet/uchardet.h>
#endif

namespace {

// The detector's answers that are no guess of a legacy charset.
bool IsNoGuess(std::string_view name) {
  // The name is copied because a view cannot be changed in place.
  std::string lower(name);
  // Only A to Z are folded, so the comparison does not depend on the locale.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  // An empty name is the detector's way of saying it found nothing.
  return lower.empty() || lower == "ascii" || lower.starts_with("utf-") || lower.starts_with("x-iso-10646");
}

}  // namespace

std::string_view CharsetGuessSample(std::string_view bytes) {
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (first == bytes.end()) return {};
  // The ASCII before the first high byte would use up the limit without telling one legacy charset
  // from another.
  const std::string_view rest = bytes.substr(static_cast<std::size_t>(first - bytes.begin()));
  if (rest.size() <= CharsetGuessLength) return rest;
  const std::string_view sample = rest.substr(0, CharsetGuessLength);
  const std::size_t lineEnd = sample.rfind('\n');
  // With a line break at offset 262000 the sample keeps 262001 bytes, the break included; with
  // none it keeps the full 262144.
  return lineEnd == std::string_view::npos ? sample : sample.substr(0, lineEnd + 1);
}

#ifdef QUORVEL_HAVE_UCHARDET

bool HasCharsetDetector() { return true; }

const TCharset* CharsetGuess(std::string_view bytes) {
  const std::string_view sample = CharsetGuessSample(bytes);
  if (sample.empty()) return nullptr;
  // The deleter frees the detector on every return path, and not before CharsetOfLabel has read
  // the name, which belongs to the detector.
  const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                           uchardet_delete);
  if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return nullptr;
  // The detector settles its answer only once it is told that the data has ended.
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  if (name == nullptr || IsNoGuess(name)) return nullptr;
  // uchardet names Korean pages after Microsoft's extension of EUC-KR, which is what browsers
  // read as EUC-KR.
  if (std::string_view(name) == "UHC") return CharsetOfLabel("euc-kr");
  // A name that no table entry lists as a label also gives nullptr.
  return CharsetOfLabel(name);
}

#else

bool HasCharsetDetector() { return false; }

// Naming IsNoGuess keeps the compiler from warning about an unused function in a build without the
// library.
const TCharset* CharsetGuess(std::string_view) {
  (void)IsNoGuess;
  return nullptr;
}

#endif
