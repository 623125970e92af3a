// The start-up scan of the plug-in folder on a thread of its own, so that the window never waits
// for it: the window takes the plug-ins as they are listed, and ending the scan early (the editor
// quits) ends the host it is asking at once.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plugins/PlugInHost.h"

class TPlugInScan {
 public:
  // Starts the scan of dir (as ScanPlugIns takes it). changed is called on the scan's thread
  // each time there is news to take. Throws std::system_error when no thread can be started.
  TPlugInScan(std::string dir, std::function<void()> changed);
  // Stops the scan if it still runs, ending the host it asks, and waits for its thread.
  ~TPlugInScan();
  TPlugInScan(const TPlugInScan&) = delete;
  TPlugInScan& operator=(const TPlugInScan&) = delete;

  // What the scan has to tell since it was last asked.
  struct TNews {
    std::vector<TPlugInInfo> Found;  // plug-ins listed since, in menu order
    std::string Asking;              // the library being asked now (empty when none)
    bool Done = false;               // the scan has ended; nothing more will be found
    std::optional<std::string> Error;  // why it ended early (no host program started), once
  };
  TNews TakeNews();

 private:
  void Run(const std::string& dir);

  std::function<void()> FChanged;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<TPlugInInfo> FFound;
  std::string FAsking;
  bool FDone = false;
  std::optional<std::string> FError;
  std::thread FThread;  // last: it starts once the fields it uses are made
};
