// Reading and writing whole files as bytes, replacing files safely.
#pragma once

#include <filesystem>

#include "platform/TextKinds.h"

// The file's bytes exactly as stored. Raises "Cannot open file "<path>". <reason>" when the
// file cannot be opened or read.
TPageText LoadFileBytes(const std::filesystem::path& path);

// Replaces the file's content with bytes, or creates it, without ever leaving a partly written
// file: the bytes go to a temporary file in the same folder, which is flushed and then renamed
// over the target, keeping the target's permission bits. Where path is a symbolic link, the
// file it points at is replaced the same way. A file without any write permission counts as
// read-only and is not replaced. Raises "Cannot create file "<path>". <reason>" and leaves an
// existing file as it was when anything fails.
void SaveFileBytes(const std::filesystem::path& path, const TPageText& bytes);

// Like SaveFileBytes, for a file at a fixed name in a shared folder: refuses to write when
// path is a symbolic link or a file that another user owns, instead of writing through it.
void SavePrivateFileBytes(const std::filesystem::path& path, const TPageText& bytes);
