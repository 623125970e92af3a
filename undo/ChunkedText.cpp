// Content-defined chunks: a rolling hash over the last bytes picks the cuts.
#include "undo/ChunkedText.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

namespace {

// Chunks of about 8 KB: small enough that a change of a few bytes costs little, large enough
// that a 20 MB page has a few thousand of them.
constexpr std::size_t MinChunk = 2 * 1024;
constexpr std::size_t MaxChunk = 64 * 1024;
// Thirteen bits of the hash zero: a cut every 8 KB past the minimum on average. The high bits
// depend on the last 64 bytes, the low ones only on the very last few.
constexpr std::uint64_t CutMask = std::uint64_t{0x1FFF} << 51;

// A fixed random value for each byte (splitmix64), for the rolling "gear" hash.
constexpr std::array<std::uint64_t, 256> MakeGear() {
  std::array<std::uint64_t, 256> gear{};
  std::uint64_t state = 0x5155'4F52'5645'4C00;
  for (auto& value : gear) {
    std::uint64_t z = (state += 0x9E37'79B9'7F4A'7C15);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
    value = z ^ (z >> 31);
  }
  return gear;
}
constexpr std::array<std::uint64_t, 256> Gear = MakeGear();

}  // namespace

std::size_t NextChunkCut(std::string_view bytes, std::size_t from) {
  const std::size_t end = std::min(bytes.size(), from + MaxChunk);
  if (end - from <= MinChunk) return end;
  std::uint64_t hash = 0;
  for (std::size_t at = from + MinChunk; at < end; ++at) {
    hash = (hash << 1) + Gear[static_cast<unsigned char>(bytes[at])];
    if ((hash & CutMask) == 0) return at + 1;
  }
  return end;
}

TChunkedText::TChunkedText(std::string_view bytes, const TChunkedText* like) : FSize(bytes.size()) {
  std::unordered_multimap<std::uint64_t, const std::shared_ptr<const TChunk>*> known;
  if (like) {
    known.reserve(like->FChunks.size());
    for (const auto& chunk : like->FChunks) known.emplace(chunk->Hash, &chunk);
  }
  FChunks.reserve(bytes.size() / (MinChunk + 8 * 1024) + 1);
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t cut = NextChunkCut(bytes, from);
    const std::string_view piece = bytes.substr(from, cut - from);
    const std::uint64_t hash = std::hash<std::string_view>{}(piece);
    std::shared_ptr<const TChunk> chunk;
    // Equal hashes are checked byte for byte: a snapshot gives back exactly what it took.
    for (auto [at, last] = known.equal_range(hash); at != last && !chunk; ++at)
      if ((*at->second)->Bytes == piece) chunk = *at->second;
    if (!chunk) chunk = std::make_shared<const TChunk>(TChunk{std::string(piece), hash});
    FChunks.push_back(std::move(chunk));
    from = cut;
  }
}

std::string TChunkedText::Join() const {
  std::string bytes;
  bytes.reserve(FSize);
  for (const auto& chunk : FChunks) bytes.append(chunk->Bytes);
  return bytes;
}
