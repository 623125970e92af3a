// Whole-file reading and safe replacement on Windows, through the wide (...W) file calls, so a
// path reaches the file system with every character it has, whatever the ANSI code page.
#include "platform/TextFile.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/QuorvelError.h"
#include "platform/ReplaceFileCall.h"
#include "platform/SystemPaths.h"

namespace {

// The system's text for error in UTF-8. The wide call gives it in UTF-16 whatever the ANSI code
// page, where the narrow one would give it in that code page.
std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : L"Error " + std::to_wstring(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
    reason.pop_back();
  return WideToUtf8(reason);
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw TQuorvelError(std::string(what) + " \"" + PathToUtf8(path) + "\". " + SystemReason(error));
}
[[noreturn]] void FailCreate(const std::filesystem::path& path, DWORD error) {
  Fail("Cannot create file", path, error);
}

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
  void Reset(HANDLE h) {
    Close();
    FHandle = h;
  }

private:
  HANDLE FHandle;
};

int SystemReplaceFile(const wchar_t* replaced, const wchar_t* replacement) {
  return ReplaceFileW(replaced, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
}

TReplaceFileCall ReplaceFileCall = SystemReplaceFile;

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Puts the written temporary file in the target's place. Without a backup name, a failed
// replacement with ERROR_UNABLE_TO_MOVE_REPLACEMENT(_2) leaves the target deleted or renamed away,
// so the temporary file holds the only copy of the new text: it is moved to the target's name, or,
// when even that fails, kept and named in the message.
void PutInPlace(const std::filesystem::path& path, const std::wstring& temp, bool exists) {
  if (!exists) {
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return;
  } else if (ReplaceFileCall(path.c_str(), temp.c_str())) {
    return;
  }
  const DWORD error = GetLastError();
  if (exists && (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)) {
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return;
    throw TQuorvelError("Cannot create file \"" + PathToUtf8(path) + "\". " + SystemReason(error) +
                        " The new text is kept in \"" + PathToUtf8(temp) + "\".");
  }
  DeleteFileW(temp.c_str());
  FailCreate(path, error);
}

// A new, empty file of our own in folder, made so that nothing already there is touched (the
// name is ours to choose: a system-made temporary name is bounded by MAX_PATH, and some systems
// report one made without making the file). Returns its path with file open for writing.
std::filesystem::path CreateFileBeside(const std::filesystem::path& folder, const std::filesystem::path& target,
                                       THandle& file) {
  static unsigned made = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[40];
    swprintf(name, sizeof name / sizeof name[0], L"~qvl%lx-%x.tmp", GetCurrentProcessId(), ++made + GetTickCount());
    std::filesystem::path temp = folder / name;
    file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return temp;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) FailCreate(target, error);
  }
  FailCreate(target, ERROR_FILE_EXISTS);
}

// The number of names the existing file at path has; 1 when it cannot be told.
DWORD NamesOf(const std::filesystem::path& path) {
  THandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return 1;
  return info.nNumberOfLinks;
}

// Writes a file that has other names in place, so that every name shows the new text: its old
// content is first copied beside it, and that copy is removed once the new content is on the
// disk. When writing fails after the file was emptied, the message names the copy.
void WriteInPlace(const std::filesystem::path& path, const std::filesystem::path& folder, std::string_view bytes) {
  const std::string old = LoadFileBytes(path);
  THandle copy(INVALID_HANDLE_VALUE);
  const std::filesystem::path backup = CreateFileBeside(folder, path, copy);
  bool ok = WriteAll(copy.Get(), old) && FlushFileBuffers(copy.Get());
  ok = copy.Close() && ok;
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFileW(backup.c_str());
    FailCreate(path, error);
  }
  THandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    DeleteFileW(backup.c_str());
    FailCreate(path, error);
  }
  ok = WriteAll(file.Get(), bytes) && SetEndOfFile(file.Get()) && FlushFileBuffers(file.Get());
  ok = file.Close() && ok;
  if (!ok) {
    const DWORD error = GetLastError();
    throw TQuorvelError("Cannot create file \"" + PathToUtf8(path) + "\". " + SystemReason(error) +
                        " The old text is kept in \"" + PathToUtf8(backup) + "\".");
  }
  DeleteFileW(backup.c_str());
}

void ReplaceFileSafely(const std::filesystem::path& path, std::string_view bytes, bool refuseLinks) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) FailCreate(path, ERROR_ACCESS_DENIED);
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) FailCreate(path, ERROR_ACCESS_DENIED);
  if (exists && refuseLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) FailCreate(path, ERROR_ACCESS_DENIED);

  // In UTF-16 every separator is one of its own: no double-byte rule is needed to find the folder.
  const std::filesystem::path folder = FolderOf(path);
  const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
    FailCreate(path, ERROR_PATH_NOT_FOUND);
  // A replacement would give the other names of a file with several the old text.
  if (exists && NamesOf(path) > 1) return WriteInPlace(path, folder, bytes);
  THandle file(INVALID_HANDLE_VALUE);
  const std::filesystem::path temp = CreateFileBeside(folder, path, file);
  bool ok = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
  ok = file.Close() && ok;
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    FailCreate(path, error);
  }
  PutInPlace(path, temp.wstring(), exists);
}

}  // namespace

TReplaceFileCall SetReplaceFileCall(TReplaceFileCall call) {
  return std::exchange(ReplaceFileCall, call != nullptr ? call : SystemReplaceFile);
}

std::string LoadFileBytes(const std::filesystem::path& path) {
  THandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
  return bytes;
}

void SaveFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  ReplaceFileSafely(path, bytes, false);
}

std::filesystem::path SavePrivateFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool taken = attributes != INVALID_FILE_ATTRIBUTES &&
                     (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
  if (!taken) {
    ReplaceFileSafely(path, bytes, true);
    return path;
  }
  // Something we must not write through sits at the fixed name: a name of our own beside it,
  // "<stem>-<process>-<n><extension>", created new so that nothing already there is touched.
  const std::wstring stem = path.stem().wstring() + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int n = 1; n <= 100; ++n) {
    std::filesystem::path own = FolderOf(path) / (stem + std::to_wstring(n) + path.extension().wstring());
    THandle file(CreateFileW(own.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      FailCreate(path, GetLastError());
    }
    const bool ok = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get()) && file.Close();
    if (!ok) {
      const DWORD error = GetLastError();
      DeleteFileW(own.c_str());
      FailCreate(own, error);
    }
    return own;
  }
  FailCreate(path, ERROR_FILE_EXISTS);
}
