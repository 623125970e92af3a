// The recovery copy's timing and its writing thread.
#include "app/RecoveryKeeper.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace {

// How often a write still in progress is looked at again.
constexpr std::chrono::milliseconds WriterPoll{100};

}  // namespace

TRecoveryKeeper::TRecoveryKeeper(std::unique_ptr<TRecoveryStore> store, std::function<bool()> modified,
                                 std::function<TRecoveryPage()> page, std::function<void(const std::string&)> failed)
    : FStore(std::move(store)), FModified(std::move(modified)), FPage(std::move(page)), FFailed(std::move(failed)) {
  FTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); });
}

TRecoveryKeeper::~TRecoveryKeeper() {
  FTimer.Stop();
  // The window is going: a failure is no longer shown.
  FFailed = nullptr;
  JoinWriter();
}

void TRecoveryKeeper::Changed() {
  if (!FStore) return;
  if (!FModified()) {
    if (FDue || FCopyMayExist) Drop();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!FDue) {
    FDue = true;
    FFirstDue = now;
  }
  // Each change puts the copy off until typing pauses, but never past the longest delay.
  const auto latest = std::chrono::duration_cast<std::chrono::milliseconds>(FFirstDue + LongestDelay - now);
  const auto wait = std::clamp(latest, std::chrono::milliseconds(1), PauseDelay);
  FTimer.StartOnce(static_cast<int>(wait.count()));
}

void TRecoveryKeeper::Drop() {
  FDue = false;
  if (!FStore || !FCopyMayExist) return;
  // A write in progress finds the store's generation changed and throws its copy away.
  FStore->Remove();
  FCopyMayExist = false;
}

bool TRecoveryKeeper::Adopt(const TRecoveryCopy& copy) {
  if (!FStore) return false;
  JoinWriter();
  FCopyMayExist = true;
  FDue = false;
  try {
    FStore->Write(copy, FStore->Generation());
    return true;
  } catch (const std::exception& error) {
    // A full disk, say: the page is the window's all the same; typing tries again.
    if (FFailed) FFailed(error.what());
    return false;
  }
}

void TRecoveryKeeper::OnTimer() {
  if (FWriting) {
    FTimer.StartOnce(static_cast<int>(WriterPoll.count()));
    return;
  }
  JoinWriter();
  if (!FDue) return;
  FDue = false;
  if (FModified()) StartWrite(FPage());
}

void TRecoveryKeeper::StartWrite(TRecoveryPage page) {
  const std::uint64_t generation = FStore->Generation();
  FCopyMayExist = true;
  FWriting = true;
  try {
    FWriter = std::thread([this, page = std::move(page), generation] {
      std::string failure;
      try {
        TRecoveryCopy copy = MakeRecoveryCopy(page.Utf8, page.Encoding, page.FileName);
        copy.FileStamp = page.FileStamp;
        copy.FileStampKnown = page.FileStampKnown;
        FStore->Write(copy, generation);
      } catch (const std::exception& error) {
        failure = error.what();
      }
      {
        const std::lock_guard<std::mutex> guard(FFailureMutex);
        FFailure = std::move(failure);
      }
      FWriting = false;
    });
  } catch (const std::system_error& error) {
    FWriting = false;
    FFailed(error.what());
    return;
  }
  // Looked at once it is done, so that a failure is shown.
  FTimer.StartOnce(static_cast<int>(WriterPoll.count()));
}

void TRecoveryKeeper::JoinWriter() {
  if (!FWriter.joinable()) return;
  FWriter.join();
  std::string failure;
  {
    const std::lock_guard<std::mutex> guard(FFailureMutex);
    failure = std::exchange(FFailure, {});
  }
  // Shown once until a write succeeds again, not at every pause in typing.
  if (failure.empty()) FFailureShown = false;
  else if (!FFailureShown && FFailed) {
    FFailureShown = true;
    FFailed(failure);
  }
}
