// Two texts compared by their common ends and the content-defined chunks they share.
#include "undo/ChangedParts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "undo/ChunkedText.h"

namespace {

// A middle part this short is one edit: finding what it shares costs more than it saves.
constexpr std::size_t SmallMiddle = 64 * 1024;

// Bytes equal in both texts: old's [Old, Old + Length) and now's [New, New + Length).
struct TSame {
  std::size_t Old, New, Length;
};

bool InsideCharacter(std::string_view s, std::size_t at) {
  return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

struct TChunk {
  std::size_t From, Length;
};

std::vector<TChunk> Chunks(std::string_view bytes) {
  std::vector<TChunk> chunks;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t cut = NextChunkCut(bytes, from);
    chunks.push_back({from, cut - from});
    from = cut;
  }
  return chunks;
}

// The chunks of now found in old, in order in both, joined where they follow each other. A
// chunk is taken at its first place in old after the last one taken, so that a page of repeated
// lines is matched near where it was.
std::vector<TSame> SharedChunks(std::string_view old, std::string_view now) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> places;  // chunk -> its starts in old
  for (const TChunk& chunk : Chunks(old)) places[old.substr(chunk.From, chunk.Length)].push_back(chunk.From);
  std::vector<TSame> same;
  std::size_t oldDone = 0;
  for (const TChunk& chunk : Chunks(now)) {
    const auto found = places.find(now.substr(chunk.From, chunk.Length));
    if (found == places.end()) continue;
    const auto at = std::lower_bound(found->second.begin(), found->second.end(), oldDone);
    if (at == found->second.end()) continue;
    if (!same.empty() && same.back().Old + same.back().Length == *at && same.back().New + same.back().Length == chunk.From)
      same.back().Length += chunk.Length;
    else
      same.push_back({*at, chunk.From, chunk.Length});
    oldDone = *at + chunk.Length;
  }
  return same;
}

// Narrows same to whole characters of both texts; false when nothing is left.
bool ToWholeCharacters(TSame& same, std::string_view old, std::string_view now) {
  while (same.Length > 0 && InsideCharacter(old, same.Old)) ++same.Old, ++same.New, --same.Length;
  while (same.Length > 0 &&
         (InsideCharacter(old, same.Old + same.Length) || InsideCharacter(now, same.New + same.Length)))
    --same.Length;
  return same.Length > 0;
}

}  // namespace

std::vector<TTextEdit> ChangedParts(std::string_view old, std::string_view now) {
  const std::size_t shorter = std::min(old.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < shorter && old[prefix] == now[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;

  std::vector<TSame> same{{0, 0, prefix}};
  const std::string_view oldMiddle = old.substr(prefix, old.size() - suffix - prefix);
  const std::string_view nowMiddle = now.substr(prefix, now.size() - suffix - prefix);
  if (oldMiddle.size() > SmallMiddle && nowMiddle.size() > SmallMiddle)
    for (const TSame& shared : SharedChunks(oldMiddle, nowMiddle))
      same.push_back({prefix + shared.Old, prefix + shared.New, shared.Length});
  same.push_back({old.size() - suffix, now.size() - suffix, suffix});

  std::vector<TTextEdit> edits;
  std::size_t oldDone = 0, nowDone = 0;
  for (TSame part : same) {
    if (!ToWholeCharacters(part, old, now) && part.Old + part.Length < old.size()) continue;
    if (part.Old > oldDone || part.New > nowDone) edits.push_back({oldDone, part.Old - oldDone, nowDone, part.New - nowDone});
    oldDone = part.Old + part.Length;
    nowDone = part.New + part.Length;
  }
  return edits;
}
