// Guarded buffers for the plug-in calls.
#include "plugins/GuardedBuffer.h"

#include <cstring>

namespace {

// Varies from byte to byte, so a plug-in that fills memory with one value always disturbs it.
char GuardByte(std::size_t i) { return static_cast<char>(0xA5 ^ ((i * 0x3D) & 0xFF)); }

// The usable area starts without any NUL, so a buffer that a plug-in claims to have filled but
// never wrote shows as "no NUL" instead of handing on whatever the heap held before.
constexpr char Filler = '\x7F';

}  // namespace

TGuardedBuffer::TGuardedBuffer(std::size_t capacity)
    : FCapacity(capacity), FBytes(std::make_unique_for_overwrite<char[]>(capacity + GuardSize)) {
  std::memset(FBytes.get(), Filler, capacity);
  for (std::size_t i = 0; i < GuardSize; ++i) FBytes[capacity + i] = GuardByte(i);
}

bool TGuardedBuffer::GuardIntact() const {
  for (std::size_t i = 0; i < GuardSize; ++i)
    if (FBytes[FCapacity + i] != GuardByte(i)) return false;
  return true;
}

std::optional<std::string> TGuardedBuffer::Text() const {
  const void* end = std::memchr(FBytes.get(), '\0', FCapacity);
  if (end == nullptr) return std::nullopt;
  return std::string(FBytes.get(), static_cast<std::size_t>(static_cast<const char*>(end) - FBytes.get()));
}
