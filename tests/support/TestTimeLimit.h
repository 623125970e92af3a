// Ends a test program when one test runs past its time limit, naming the test, so that a hang
// fails the run within minutes instead of holding it until the whole run is stopped.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TTestTimeLimit : public testing::EmptyTestEventListener {
 public:
  explicit TTestTimeLimit(std::chrono::seconds limit) : FLimit(limit), FWatcher([this] { Watch(); }) {}
  ~TTestTimeLimit() override {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FChanged.notify_all();
    FWatcher.join();
  }
  TTestTimeLimit(const TTestTimeLimit&) = delete;
  TTestTimeLimit& operator=(const TTestTimeLimit&) = delete;

  void OnTestStart(const testing::TestInfo& test) override {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FName = std::string(test.test_suite_name()) + "." + test.name();
      FDeadline = std::chrono::steady_clock::now() + FLimit;
      FRunning = true;
    }
    FChanged.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FRunning = false;
    }
    FChanged.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FQuit) {
      if (!FRunning) {
        FChanged.wait(lock);
      } else if (FChanged.wait_until(lock, FDeadline) == std::cv_status::timeout && FRunning &&
                 std::chrono::steady_clock::now() >= FDeadline) {
        std::fprintf(stderr, "\n%s did not end within its time limit of %lld s: the run stops here.\n",
                     FName.c_str(), static_cast<long long>(FLimit.count()));
        std::fflush(stderr);
        std::_Exit(124);
      }
    }
  }

  const std::chrono::seconds FLimit;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::string FName;
  std::chrono::steady_clock::time_point FDeadline;
  bool FRunning = false;
  bool FQuit = false;
  std::thread FWatcher;  // last: it starts once everything it reads is made
};

// Gives every test of this program the time limit QUORVEL_TEST_TIME_LIMIT (seconds), or limit.
inline void InstallTestTimeLimit(std::chrono::seconds limit) {
  if (const char* text = std::getenv("QUORVEL_TEST_TIME_LIMIT"); text != nullptr && std::atoi(text) > 0)
    limit = std::chrono::seconds(std::atoi(text));
  testing::UnitTest::GetInstance()->listeners().Append(new TTestTimeLimit(limit));
}
