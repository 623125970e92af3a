// What a file is on the disk at a moment, told by its modification time and size: a file changed
// since shows a stamp of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct TFileStamp {
  std::int64_t Modified = 0;  // the file system's time, in its own units
  std::uint64_t Size = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the regular file at path; nothing when there is no such file or it cannot be read.
std::optional<TFileStamp> FileStampOf(const std::filesystem::path& path);
