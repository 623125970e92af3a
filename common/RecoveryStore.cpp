// The recovery copies' folder: this editor's copy, and the copies of editors that ended.
#include "common/RecoveryStore.h"

#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileLock.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

const char* const CopySuffix = ".recovery";
const char* const LockSuffix = ".lock";
const char* const StagingSuffix = ".writing";

// A name no other editor has: the process number, and letters for several stores in one process
// and for a number the system gives out again.
std::string UniqueStoreName() {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = "page-" + std::to_string(GetProcessNumber()) + "-";
  for (int i = 0; i < 8; ++i) name += Letters[random() % (sizeof Letters - 1)];
  return name;
}

fs::path WithSuffix(const fs::path& folder, const std::string& name, const char* suffix) {
  return folder / PathFromUtf8(name + suffix);
}

}  // namespace

TRecoveryStore::TRecoveryStore(fs::path folder)
    : FFolder(std::move(folder)),
      FName(UniqueStoreName()),
      FCopy(WithSuffix(FFolder, FName, CopySuffix)),
      FStaging(WithSuffix(FFolder, FName, StagingSuffix)) {}

TRecoveryStore::~TRecoveryStore() {
  std::error_code ignored;
  fs::remove(FStaging, ignored);
}

std::uint64_t TRecoveryStore::Generation() const {
  const std::lock_guard<std::mutex> guard(FMutex);
  return FGeneration;
}

void TRecoveryStore::Write(const TRecoveryCopy& copy, std::uint64_t generation) {
  {
    // The lock before the first copy: a copy without a held lock would pass for a left one.
    const std::lock_guard<std::mutex> guard(FMutex);
    if (!FLock) FLock = TFileLock::TryTake(WithSuffix(FFolder, FName, LockSuffix));
    if (!FLock) throw TQuorvelError("Cannot create file \"" + PathToUtf8(FFolder / FName) + LockSuffix + "\"");
  }
  // The slow part, outside the mutex: the bytes go to the disk under a name of their own.
  const fs::path written = SavePrivateFileBytes(FStaging, EncodeRecoveryCopy(copy));
  const std::lock_guard<std::mutex> guard(FMutex);
  std::error_code error;
  if (generation != FGeneration) {
    fs::remove(written, error);
    return;
  }
  fs::rename(written, FCopy, error);
  if (error) {
    fs::remove(written, error);
    throw TQuorvelError("Cannot create file \"" + PathToUtf8(FCopy) + "\". " + error.message());
  }
}

void TRecoveryStore::Remove() {
  const std::lock_guard<std::mutex> guard(FMutex);
  ++FGeneration;
  std::error_code ignored;
  fs::remove(FCopy, ignored);
}

std::optional<TLeftCopy> TRecoveryStore::ClaimLeftCopy() {
  std::optional<TLeftCopy> newest;
  fs::file_time_type newestTime{};
  std::error_code listing;
  for (fs::directory_iterator it(FFolder, listing), end; !listing && it != end; it.increment(listing)) {
    const fs::path& file = it->path();
    // Only a regular file can be a copy: reading a FIFO or a device could hold the start for ever.
    std::error_code kindError;
    if (file.extension() != CopySuffix || file == FCopy || !it->is_regular_file(kindError)) continue;
    const std::string name = PathToUtf8(file.stem());
    std::unique_ptr<TFileLock> claim = TFileLock::TryTake(WithSuffix(FFolder, name, LockSuffix));
    if (!claim) continue;  // its editor still runs, or another one is offering it now
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error || (newest && time <= newestTime)) continue;
    std::optional<TRecoveryCopy> copy;
    try {
      copy = DecodeRecoveryCopy(LoadFileBytes(file));
    } catch (const TQuorvelError&) {
      continue;  // gone meanwhile, or unreadable: nothing to offer
    }
    if (!copy) continue;
    newest = TLeftCopy{std::move(*copy), file, std::move(claim)};
    newestTime = time;
  }
  return newest;
}

void TRecoveryStore::Discard(TLeftCopy& left) {
  std::error_code ignored;
  fs::remove(left.File, ignored);
  // What an ended editor was writing when it ended goes with its copy.
  fs::remove(WithSuffix(FFolder, PathToUtf8(left.File.stem()), StagingSuffix), ignored);
  left.Claim.reset();
}
