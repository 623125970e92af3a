// Whether a process still runs, read from /proc as the tests of the plug-in hosts need it (Linux).
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// True while the process exists and is not a zombie waiting to be reaped.
inline bool IsRunning(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// True when the process has ended (or become a zombie) within limit.
inline bool EndsWithin(long pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsRunning(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !IsRunning(pid);
}
