// The merge steps on byte strings.
#include "plugins/HtmlMerge.h"

#include <vector>

namespace {

// text with replacement put in place of marker at each of the positions: one copy, one allocation.
std::string ReplaceAt(std::string_view text, const std::vector<std::size_t>& positions,
                      std::size_t markerSize, std::string_view replacement) {
  std::string result;
  result.reserve(text.size() + positions.size() * replacement.size() - positions.size() * markerSize);
  std::size_t copied = 0;
  for (const std::size_t at : positions) {
    result.append(text, copied, at - copied);
    result.append(replacement);
    copied = at + markerSize;
  }
  result.append(text, copied);
  return result;
}

// text with prefix put in front of the marker at each of the positions.
std::string InsertBeforeMarkers(std::string_view text, std::string_view marker, std::string_view prefix,
                                const std::vector<std::size_t>& positions) {
  std::string replacement;
  replacement.reserve(prefix.size() + marker.size());
  replacement.append(prefix).append(marker);
  return ReplaceAt(text, positions, marker.size(), replacement);
}

}  // namespace

std::vector<std::size_t> FindAll(std::string_view text, std::string_view marker) {
  std::vector<std::size_t> found;
  if (marker.empty()) return found;
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + marker.size()))
    found.push_back(at);
  return found;
}

bool Contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view marker, std::string_view replacement) {
  return ReplaceAt(text, FindAll(text, marker), marker.size(), replacement);
}

std::string MergeBodyTail(std::string text, std::string_view bodyTail) {
  if (bodyTail.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, BodyCloseMarker);
  if (positions.empty()) return text.append(bodyTail);
  return InsertBeforeMarkers(text, BodyCloseMarker, bodyTail, positions);
}

std::string MergeBodyAttributes(std::string text, std::string_view attributes) {
  if (attributes.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, BodyOpenMarker);
  if (positions.empty()) return text;
  std::string replacement;
  replacement.reserve(BodyOpenMarker.size() + 1 + attributes.size());
  replacement.append(BodyOpenMarker).append(" ").append(attributes);
  return ReplaceAt(text, positions, BodyOpenMarker.size(), replacement);
}

std::string MergeHeadTail(std::string text, std::string_view headTail) {
  if (headTail.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, HeadCloseMarker);
  if (positions.empty()) return text;
  return InsertBeforeMarkers(text, HeadCloseMarker, headTail, positions);
}

std::string MergePieces(std::string text, std::string_view bodyTail, std::string_view bodyAttributes,
                        std::string_view headTail) {
  text = MergeBodyTail(std::move(text), bodyTail);
  text = MergeBodyAttributes(std::move(text), bodyAttributes);
  return MergeHeadTail(std::move(text), headTail);
}
