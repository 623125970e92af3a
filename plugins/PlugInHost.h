// The editor's side of the plug-in contract, without any window: the start-up scan of the
// plug-in folder and the call of one plug-in's GetPlugInHTML.
#pragma once

#include <cstdint>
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

// The library cannot be loaded, or lacks GetPlugInHTML. The window shows the message in a plain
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

// The scan of the plug-in folder dir (ending in a path separator): every regular file whose
// name ends in the library suffix, in any case, taken in case-insensitive name order. A file
// that does not load, lacks GetPlugInName or GetPlugInDescription, writes past a query buffer
// or leaves no NUL in one is left out without a word. Each library is released again before
// the next is loaded. A missing or unreadable folder gives an empty list.
std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir);

// The selected text without the bytes of value 0x20 or less at its two ends.
std::string_view TrimSelection(std::string_view selectedText);

// Loads plugIn from dir and calls its GetPlugInHTML with ownerWindow, the trimmed selectedText
// (NULL when that is empty) and four fresh buffers, which are released on every path. The
// library stays loaded until the process ends, whatever happens after it loaded.
// Throws TPlugInLoadError when the library does not load or lacks GetPlugInHTML, and
// TPlugInFaultError when the plug-in broke the contract; a false result (lowest byte 0) gives
// Applied false.
TPlugInResult InvokePlugIn(const std::string& dir, const TPlugInInfo& plugIn, std::uintptr_t ownerWindow,
                           std::string_view selectedText);
