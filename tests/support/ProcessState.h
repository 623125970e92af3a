// What /proc says of a process, as the tests of the plug-in hosts need it (Linux).
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The state letter of a process ('Z' for a zombie), '?' when there is none.
inline char StateOf(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 ? line[close + 2] : '?';
}

// True while the process exists and is not a zombie waiting to be reaped.
inline bool IsRunning(long pid) {
  const char state = StateOf(pid);
  return state != '?' && state != 'Z';
}

inline bool IsZombie(long pid) { return StateOf(pid) == 'Z'; }

// The process's parent, 0 when there is no such process.
inline long ParentOf(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return 0;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  char state = 0;
  long parent = 0;
  rest >> state >> parent;
  return parent;
}

// True when the process has ended (or become a zombie) within limit.
inline bool EndsWithin(long pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsRunning(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !IsRunning(pid);
}
