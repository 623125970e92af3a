// The start-up scan on a thread of its own, telling its progress to whoever polls it.
#include "plugins/PlugInScan.h"

#include <exception>
#include <utility>

// Runs the plug-in scan on its own thread and collects what it reports until another thread takes
// it. Run and TakeNews share the result fields under FLock. The callback only signals that there
// is news; the data waits for TakeNews.
TPlugInScan::TPlugInScan(std::string dir, std::function<void()> changed)
    : FChanged(std::move(changed)), FThread([this, dir = std::move(dir)] { Run(dir); }) {}

TPlugInScan::~TPlugInScan() {
  FStop = true;
  FThread.join();
}

void TPlugInScan::Run(const std::string& dir) {
  TScanProgress progress;
  progress.Asking = [this](const std::string& fileName) {
    {
      const std::lock_guard<std::mutex> hold(FLock);
      FAsking = fileName;
    }
    // Called with FLock released, so the callback may itself call TakeNews without deadlocking.
    if (FChanged) FChanged();
  };
  progress.Found = [this](const TPlugInInfo& plugIn) {
    {
      const std::lock_guard<std::mutex> hold(FLock);
      FFound.push_back(plugIn);
    }
    if (FChanged) FChanged();
  };
  std::optional<std::string> error;
  try {
    ScanPlugIns(dir, progress, FStop);
  } catch (const std::exception& failure) {
    // An exception leaving the thread's function would terminate the program, so it becomes news
    // instead.
    error = failure.what();
  } catch (...) {
    error = "Unknown error";
  }
  {
    const std::lock_guard<std::mutex> hold(FLock);
    FAsking.clear();
    FError = std::move(error);
    FDone = true;
  }
  if (FChanged) FChanged();
}

TPlugInScan::TNews TPlugInScan::TakeNews() {
  const std::lock_guard<std::mutex> hold(FLock);
  TNews news;
  news.Found.swap(FFound);
  news.Asking = FAsking;
  news.Done = FDone;
  news.Error = std::move(FError);
  // Moving from an optional leaves it engaged; without the reset the next call would report an
  // error again, with an unspecified text.
  FError.reset();
  return news;
}
