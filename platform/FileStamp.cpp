// The modification stamp of a file, through the standard library on every system.
#include "platform/FileStamp.h"

#include <system_error>

std::optional<TFileStamp> FileStampOf(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return TFileStamp{static_cast<std::int64_t>(modified.time_since_epoch().count()), static_cast<std::uint64_t>(size)};
}
