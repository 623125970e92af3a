// The merge of a plug-in's pieces done the plain way, step by step on a copy of the whole text:
// the reference the merge's tests and its fuzz target compare it with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plugins/HtmlMerge.h"

// Puts insert in front of every marker, searching on behind the marker each time.
inline std::string InsertBefore(std::string text, std::string_view marker, std::string_view insert) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.insert(at, insert);
    at += insert.size() + marker.size();
  }
  return text;
}

inline std::string ReferenceMerge(std::string text, std::string_view bodyTail, std::string_view attributes,
                                  std::string_view headTail) {
  if (!bodyTail.empty())
    text = text.find(BodyCloseMarker) == std::string::npos ? text.append(bodyTail)
                                                           : InsertBefore(text, BodyCloseMarker, bodyTail);
  if (!attributes.empty()) {
    const std::string insert = " " + std::string(attributes);
    for (std::size_t at = text.find(BodyOpenMarker); at != std::string::npos; at = text.find(BodyOpenMarker, at)) {
      text.insert(at + BodyOpenMarker.size(), insert);
      at += BodyOpenMarker.size() + insert.size();
    }
  }
  if (!headTail.empty()) text = InsertBefore(text, HeadCloseMarker, headTail);
  return text;
}
