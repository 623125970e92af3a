// File locks on Windows: a file held open without sharing and deleted when its handle closes,
// which the system does when the process ends.
#include "platform/FileLock.h"

#include <windows.h>

struct TFileLock::THandle {
  HANDLE File;
};

TFileLock::TFileLock(std::filesystem::path path, std::unique_ptr<THandle> handle)
    : FPath(std::move(path)), FHandle(std::move(handle)) {}

std::unique_ptr<TFileLock> TFileLock::TryTake(const std::filesystem::path& path) {
  // No sharing: another open fails while this handle lives. Not inherited by programs the
  // editor starts (no security attributes asking for it).
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<TFileLock>(new TFileLock(path, std::make_unique<THandle>(THandle{file})));
}

TFileLock::~TFileLock() { CloseHandle(FHandle->File); }
