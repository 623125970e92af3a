// The folder where each running editor keeps the recovery copy of its unsaved page, and where a
// starting editor finds the copies that editors which ended without saving left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/RecoveryCopy.h"
#include "platform/FileLock.h"

// A copy left by an editor that no longer runs, held for this editor: while it is, no other
// editor offers it. Letting it go without Discard leaves the copy for a later start.
struct TLeftCopy {
  TRecoveryCopy Copy;
  std::filesystem::path File;
  std::unique_ptr<TFileLock> Claim;
};

class TRecoveryStore {
 public:
  // The store in folder, which must exist. Each store (each editor) has copies of its own name;
  // a lock beside its copy, taken at the first write and held while the store lives, tells
  // others that its editor still runs. The system drops the lock when the process ends, so a
  // copy whose lock can be taken was left by an editor that ended.
  explicit TRecoveryStore(std::filesystem::path folder);
  // Lets go of the lock; the copy stays, for an editor that ends with unsaved changes.
  ~TRecoveryStore();
  TRecoveryStore(const TRecoveryStore&) = delete;
  TRecoveryStore& operator=(const TRecoveryStore&) = delete;

  // Changes with every Remove: a copy made before it must not be written after it.
  std::uint64_t Generation() const;
  // Writes copy as this editor's, whole or not at all (a reader finds the old copy or the new),
  // unless Remove ran since generation was read. Safe from another thread than Remove's; Remove
  // waits only for a rename, never for the writing. Raises TQuorvelError when it cannot write.
  void Write(const TRecoveryCopy& copy, std::uint64_t generation);
  // Removes this editor's copy: the page was saved or given up.
  void Remove();
  // This editor's copy file (whether it exists or not).
  const std::filesystem::path& CopyFile() const { return FCopy; }

  // The newest copy left by an editor that no longer runs, claimed for this editor; nothing
  // when there is none. Copies that are not whole are passed over and left as they are.
  std::optional<TLeftCopy> ClaimLeftCopy();
  // Removes a claimed copy for good.
  void Discard(TLeftCopy& left);

 private:
  std::filesystem::path FFolder;
  std::string FName;
  std::filesystem::path FCopy;
  std::filesystem::path FStaging;
  mutable std::mutex FMutex;
  std::uint64_t FGeneration = 0;
  std::unique_ptr<TFileLock> FLock;
};
