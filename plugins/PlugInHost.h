// The editor's side of the plug-in contract, without any window: the start-up scan of the
// plug-in folder and the calls of plug-ins' GetPlugInHTML, each plug-in in a host process of its
// own (the program in plugins/host/), so that a plug-in that crashes or hangs costs its call and
// never the editor.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/QuorvelError.h"

// One discovered plug-in. Name and Description are the bytes the plug-in wrote (document code
// page); FileName is the library's file name without any folder. Folder and file names here are
// the UTF-8 text of paths (PathToUtf8), which keeps every character on every platform.
struct TPlugInInfo {
  std::string Name;
  std::string Description;
  std::string FileName;
  bool operator==(const TPlugInInfo&) const = default;
};

// What one call of GetPlugInHTML produced. The four pieces are set only when Applied is true.
struct TPlugInResult {
  bool Applied = false;
  std::string Fragment;
  std::string BodyTail;
  std::string BodyAttributes;
  std::string HeadTail;
};

// Message texts, UTF-8. In the two plug-in messages "%s" stands for the plug-in's name.
inline constexpr const char* PlugInLoadErrorText = "插件加载错误!";
inline constexpr const char* PlugInOverrunText = "插件“%s”写出了缓冲区的边界，结果已丢弃";
inline constexpr const char* PlugInNoEndText = "插件“%s”返回的文本没有结束符，结果已丢弃";
inline constexpr const char* PlugInCrashText = "插件“%s”运行时出错，文档没有改变。";
inline constexpr const char* PlugInStoppedText = "插件“%s”已被停止，文档没有改变。";

// The library cannot be loaded, lacks GetPlugInHTML or is of a machine type no host runs. The window shows the message in a plain
// message box; nothing has changed.
class TPlugInLoadError : public TQuorvelError {
 public:
  TPlugInLoadError() : TQuorvelError(PlugInLoadErrorText) {}
};

// The plug-in broke the contract: it wrote past a buffer, or left a piece without its NUL. Its
// result is discarded; the message names the plug-in (converted to UTF-8 here) and goes to the
// error report.
class TPlugInFaultError : public TQuorvelError {
 public:
  TPlugInFaultError(const char* messageTemplate, const std::string& plugInName);
};

// The plug-in's host ended during the call (a fault signal, abort, exit, a closed channel, a
// reply that breaks the protocol). Nothing of the call is used; the next call starts a new host.
class TPlugInCrashError : public TPlugInFaultError {
 public:
  explicit TPlugInCrashError(const std::string& plugInName) : TPlugInFaultError(PlugInCrashText, plugInName) {}
};

// The waiter asked to stop the call: the host was ended and nothing of the call is used.
class TPlugInStoppedError : public TPlugInFaultError {
 public:
  explicit TPlugInStoppedError(const std::string& plugInName) : TPlugInFaultError(PlugInStoppedText, plugInName) {}
};

// The scan of the plug-in folder dir (ending in a path separator): every regular file whose
// name ends in the library suffix, in any case, taken in case-insensitive name order. The
// libraries are asked in one short-lived host process, each loaded and released again before
// the next. A file that does not load, lacks GetPlugInName or GetPlugInDescription, writes past
// a query buffer, leaves no NUL in one, crashes its host or does not answer within
// ScanAnswerTime is left out without a word, and the scan goes on with a new host. A missing or
// unreadable folder gives an empty list. Throws TQuorvelError when no host program starts.
std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir);

// What a scan run beside the window tells as it goes, on the scanning thread: the library it
// asks next (its file name), and each plug-in as soon as it is listed.
struct TScanProgress {
  std::function<void(const std::string& fileName)> Asking;
  std::function<void(const TPlugInInfo& plugIn)> Found;
};

// The scan as above, telling progress as it goes. Once stop is set, the library being asked is
// given up at once (its host ended) and the scan ends with the plug-ins listed so far.
std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir, const TScanProgress& progress,
                                     const std::atomic<bool>& stop);

// A plug-in's start-up answers normally take microseconds; the time allows for a library whose
// initialisation loads large dependencies from a cold disk on a busy machine, while a library
// that hangs costs the start of the editor no more than this. Starting a host has a time of its
// own (a slow process start is no fault of any library).
inline constexpr std::chrono::milliseconds ScanAnswerTime{5000};
inline constexpr std::chrono::milliseconds HostStartTime{10000};

// The selected text without the bytes of value 0x20 or less at its two ends.
std::string_view TrimSelection(std::string_view selectedText);

// What a waiter tells a running call.
enum class TWaitAnswer { Continue, Stop };

// Called about every WaiterInterval while a call runs, on the calling thread, with the time
// since the call began and the process number of the plug-in's host (0 while none runs yet).
using TPlugInWaiter = std::function<TWaitAnswer(std::chrono::milliseconds elapsed, long hostProcess)>;
inline constexpr std::chrono::milliseconds WaiterInterval{15};

class THostClient;

// The editor's hosts: one per plug-in library, started at the plug-in's first choice and kept,
// so the library stays loaded and its globals keep their values from one call to the next.
// Ending this object ends every host and everything they started.
class TPlugInHosts {
 public:
  TPlugInHosts();
  ~TPlugInHosts();
  TPlugInHosts(const TPlugInHosts&) = delete;
  TPlugInHosts& operator=(const TPlugInHosts&) = delete;

  // Calls plugIn's GetPlugInHTML (library in dir) in its host with ownerWindow, the trimmed
  // selectedText (NULL when that is empty) and four fresh guarded buffers. While the call runs,
  // waiter is called about every WaiterInterval; when it answers Stop, the host is ended.
  // Throws TPlugInLoadError when the library does not load or lacks GetPlugInHTML,
  // TPlugInFaultError when the plug-in broke the contract, TPlugInCrashError when its host
  // ended, TPlugInStoppedError after a stop, and TQuorvelError when no host program starts. A
  // false result (lowest byte 0) gives Applied false.
  TPlugInResult Invoke(const std::string& dir, const TPlugInInfo& plugIn, std::uintptr_t ownerWindow,
                       std::string_view selectedText, const TPlugInWaiter& waiter);

  // Lets go of the hosts that have ended since their last call (a plug-in's own thread crashed
  // one, the system ended one), reaping their processes. Never while a call runs. True while any
  // host is left to watch.
  bool ReapEnded();

 private:
  std::map<std::string, std::unique_ptr<THostClient>> FHosts;
};
