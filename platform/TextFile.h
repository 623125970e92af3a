// Reading and writing whole files as bytes, replacing files safely. The bytes are whatever the
// file holds; what they mean is for the layers above.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The file's bytes exactly as stored. Raises "Cannot open file "<path>". <reason>" when the
// file cannot be opened or read, and at once, without reading or waiting, when it is no regular
// file (a folder, a named pipe, a device).
std::string LoadFileBytes(const std::filesystem::path& path);

// Replaces the file's content with bytes, or creates it, without ever losing the old content:
// the bytes go to a new file in the same folder, which is flushed and then renamed over the
// target. The target keeps its permission bits, owner, group and extended attributes (access
// control lists included); a new file gets what the user's file creation mask allows. Where
// the rename could not keep them (another owner or group the saver cannot give, a file with
// more than one hard link), the file is written in place instead, with a copy of its old
// content beside it until the new content is on the disk. Where path is a symbolic link, the
// file it points at is replaced. A file without any write permission counts as read-only and
// is not replaced. Raises "Cannot create file "<path>". <reason>" and leaves an existing file
// as it was when anything fails.
void SaveFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes to a file at a fixed name in a shared folder that only this user may read
// (mode 0600), never writing through a symbolic link or into a file this user does not own.
// When path is taken by such a thing (or by anything but a regular file), a new private file
// with a unique name beside it is written instead. Returns the path written. Raises
// "Cannot create file "<path>". <reason>" when nothing could be written.
std::filesystem::path SavePrivateFileBytes(const std::filesystem::path& path, std::string_view bytes);
