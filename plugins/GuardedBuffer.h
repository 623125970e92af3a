// A buffer lent to a plug-in for one call, with guard bytes behind it that reveal a write past
// its end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class TGuardedBuffer {
 public:
  // Bytes behind the usable capacity, filled with a known pattern. A write past the end that
  // stays within them lands in our own allocation instead of someone else's memory.
  static constexpr std::size_t GuardSize = 4096;

  explicit TGuardedBuffer(std::size_t capacity);

  char* Data() { return FBytes.get(); }
  const char* Data() const { return FBytes.get(); }
  std::size_t Capacity() const { return FCapacity; }

  // False when anything was written into the guard area.
  bool GuardIntact() const;

  // The bytes up to the first NUL; nothing when there is no NUL within the capacity. Never
  // reads past the capacity.
  std::optional<std::string> Text() const;

 private:
  std::size_t FCapacity;
  std::unique_ptr<char[]> FBytes;
};
