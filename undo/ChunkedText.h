// A text held as chunks cut where its content says, so that texts which differ in a few places
// share every other chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The end of the chunk of bytes that starts at from, cut as TChunkedText cuts: where the bytes
// just before say, so that equal runs of bytes are cut alike wherever they stand.
std::size_t NextChunkCut(std::string_view bytes, std::size_t from);

class TChunkedText {
 public:
  TChunkedText() = default;
  // bytes cut into chunks. A chunk whose bytes equal one of like's is shared with like, not
  // copied. The cuts depend only on the bytes around them, so a change leaves the cuts away
  // from it where they were, and the chunks between them shared.
  TChunkedText(std::string_view bytes, const TChunkedText* like);

  // The bytes, joined back.
  std::string Join() const;
  std::size_t size() const { return FSize; }

  // Calls visit with the address and size of each chunk: chunks shared by several texts have
  // the same address.
  template <typename Visit>
  void ForEachChunk(Visit visit) const {
    for (const auto& chunk : FChunks) visit(static_cast<const void*>(chunk.get()), chunk->Bytes.size());
  }

 private:
  struct TChunk {
    std::string Bytes;
    std::uint64_t Hash;
  };
  std::vector<std::shared_ptr<const TChunk>> FChunks;
  std::size_t FSize = 0;
};
