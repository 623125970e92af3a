// Whole-file reading and safe replacement on Windows.
#include "platform/TextFile.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/AnsiPath_win.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"

namespace {

std::string SystemReason(DWORD error) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n > 0 && text != nullptr ? std::string(text, n) : "Error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
  throw TQuorvelError(std::string(what) + " \"" + path + "\". " + SystemReason(error));
}
[[noreturn]] void FailCreate(const std::string& path, DWORD error) { Fail("Cannot create file", path, error); }

class THandle {
public:
  explicit THandle(HANDLE h) : FHandle(h) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool ok = !Valid() || CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

private:
  HANDLE FHandle;
};

void ReplaceFileSafely(const std::string& path, std::string_view bytes, bool refuseLinks) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) FailCreate(path, ERROR_ACCESS_DENIED);
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) FailCreate(path, ERROR_ACCESS_DENIED);
  if (exists && refuseLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) FailCreate(path, ERROR_ACCESS_DENIED);

  const std::string folder = AnsiOf(FolderOf(PathOfAnsi(path)));
  const DWORD folderAttributes = GetFileAttributesA(folder.c_str());
  // GetTempFileNameA would report a missing folder as an invalid folder name.
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
    FailCreate(path, ERROR_PATH_NOT_FOUND);
  char temp[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "qvl", 0, temp) == 0) FailCreate(path, GetLastError());
  THandle file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  bool ok = file.Valid();
  while (ok && !bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    ok = WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) && written > 0;
    bytes.remove_prefix(written);
  }
  ok = ok && FlushFileBuffers(file.Get());
  ok = file.Close() && ok;
  if (ok) {
    ok = exists ? ReplaceFileA(path.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExA(temp, path.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFileA(temp);
    FailCreate(path, error);
  }
}

}  // namespace

TPageText LoadFileBytes(const std::filesystem::path& filePath) {
  const std::string path = AnsiOf(filePath);
  THandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("Cannot open file", path, GetLastError());
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &n, nullptr)) Fail("Cannot open file", path, GetLastError());
    if (n == 0) break;
    bytes.append(chunk, n);
  }
  return TPageText(std::move(bytes));
}

void SaveFileBytes(const std::filesystem::path& path, const TPageText& bytes) {
  ReplaceFileSafely(AnsiOf(path), bytes.View(), false);
}

std::filesystem::path SavePrivateFileBytes(const std::filesystem::path& path, const TPageText& bytes) {
  ReplaceFileSafely(AnsiOf(path), bytes.View(), true);
  return path;
}
