// Keeps the recovery copy of the window's page while the page has changes not saved.
#pragma once

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/RecoveryStore.h"
#include "text/PageEncoding.h"

// The page as the window holds it, taken on the window's thread.
struct TRecoveryPage {
  std::string Utf8;  // the editor's text
  TPageEncoding Encoding;
  std::filesystem::path FileName;
  // The file as the window last read or wrote it; see TRecoveryCopy.
  std::optional<TFileStamp> FileStamp;
  bool FileStampKnown = true;
};

// The copy is written on a thread of its own about a second after typing pauses, and at the
// latest two seconds after the first change it has not taken in, so that a kill at any moment
// loses at most the last two seconds or so of typing. The window's thread only copies the
// editor's text; conversion and writing happen on the other thread.
class TRecoveryKeeper {
 public:
  static constexpr std::chrono::milliseconds PauseDelay{1000};
  static constexpr std::chrono::milliseconds LongestDelay{2000};

  // store is null where the user has no state folder: then nothing is kept. modified tells
  // whether the page has changes not saved; page takes the page; failed shows why a copy could
  // not be written. All three are called on the window's thread.
  TRecoveryKeeper(std::unique_ptr<TRecoveryStore> store, std::function<bool()> modified,
                  std::function<TRecoveryPage()> page, std::function<void(const std::string&)> failed);
  // Waits for a write in progress. The copy stays: an editor that ends with changes not saved
  // leaves them.
  ~TRecoveryKeeper();
  TRecoveryKeeper(const TRecoveryKeeper&) = delete;
  TRecoveryKeeper& operator=(const TRecoveryKeeper&) = delete;

  // The page or its modified flag may have changed: a copy is due, or the copy goes when the
  // page has no changes left to keep.
  void Changed();
  // The page was saved or given up: its copy goes now, and a write in progress is not kept.
  void Drop();
  // Writes copy as this editor's now, waiting for it: the window took it over from an editor
  // that ended. False, with the reason shown as for any copy, when it cannot be written.
  bool Adopt(const TRecoveryCopy& copy);

  // Null where nothing is kept.
  TRecoveryStore* Store() const { return FStore.get(); }
  // True while a copy is due or being written.
  bool Pending() const { return FDue || FWriting; }

 private:
  void OnTimer();
  void StartWrite(TRecoveryPage page);
  void JoinWriter();

  std::unique_ptr<TRecoveryStore> FStore;
  std::function<bool()> FModified;
  std::function<TRecoveryPage()> FPage;
  std::function<void(const std::string&)> FFailed;
  wxTimer FTimer;
  bool FDue = false;
  std::chrono::steady_clock::time_point FFirstDue;
  bool FCopyMayExist = false;
  std::thread FWriter;
  std::atomic<bool> FWriting{false};
  std::mutex FFailureMutex;
  std::string FFailure;  // the last write's error, for the window's thread to show
  bool FFailureShown = false;
};
