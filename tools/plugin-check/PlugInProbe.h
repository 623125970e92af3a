// What the checker learns by running a plug-in library the way the editor does, through the
// plug-in host program: the start-up queries and the calls, each ending in a record of how the
// host fared, so that a crash or a hang is a finding, not the end of the checker.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One buffer the plug-in filled: its bytes up to the first NUL (all of them when there is none).
struct TProbeBuffer {
  std::string Text;
  bool HasNul = false;
  bool GuardIntact = true;  // nothing written past the end
};

// How the host that ran the plug-in fared.
struct TProbeEnd {
  // Broke: the host's channel was closed or written to by the plug-in, and the host was ended.
  enum TKind { Returned, LoadFailed, Crashed, Exited, Hung, Broke };
  TKind Kind = Returned;
  int Signal = 0;      // Crashed: the signal (POSIX) or exception code (Windows)
  int ExitCode = 0;    // Exited: the status the plug-in ended the process with
  std::string Detail;  // LoadFailed: the loader's message
};

// The start-up queries: the three exports looked up, then GetPlugInName and GetPlugInDescription.
struct TQueryProbe {
  TProbeEnd End;
  bool ExportsKnown = false;  // the library loaded and its exports were looked up
  bool HasName = false;
  bool HasDescription = false;
  bool HasHtml = false;
  std::optional<TProbeBuffer> Name;         // set once GetPlugInName returned
  std::optional<TProbeBuffer> Description;  // set once GetPlugInDescription returned
  // How the host ended in the moment after it released the library, when it did: code of the
  // library still ran after its release.
  std::optional<TProbeEnd> AfterRelease;
};

// One selection the checker hands to GetPlugInHTML, as the editor would: Bytes is what the user
// selected, Passed what the plug-in receives (trimmed; none for an empty result).
struct TProbeSelection {
  std::string Label;
  std::string Bytes;
  std::optional<std::string> Passed;
};

// A selection as the editor hands it over.
TProbeSelection MakeSelection(std::string label, std::string bytes);

// The selections every library is called with: none, blanks only, ASCII, Chinese (GB18030),
// 9999 bytes, and blanks at the ends.
std::vector<TProbeSelection> StandardSelections();

// One call of GetPlugInHTML.
struct TCallProbe {
  TProbeEnd End;
  std::uint32_t Result = 0;  // the 32-bit result register; the editor reads its lowest byte
  std::array<TProbeBuffer, 4> Pieces;  // Fragment, BodyTail, BodyAttributes, HeadTail
  std::chrono::nanoseconds Elapsed{0};
  bool SelectionWritten = false;  // the plug-in wrote into the selection
  bool SelectionOverrun = false;  // ... or past its end
};

inline constexpr std::array<const char*, 4> PieceNames = {"Fragment", "BodyTail", "BodyAttributes", "HeadTail"};

class THostClient;

// Runs libraries in plug-in hosts as the editor does: the start-up queries in a host of their
// own, the calls in the library's host, started and the library loaded at the first call and kept
// (so globals keep their values), a fresh one after a host is lost. A step that runs longer than
// timeout ends its host.
class TPlugInProbe {
 public:
  explicit TPlugInProbe(std::chrono::milliseconds timeout);
  ~TPlugInProbe();
  TPlugInProbe(const TPlugInProbe&) = delete;
  TPlugInProbe& operator=(const TPlugInProbe&) = delete;

  // Throws TQuorvelError when no host program starts.
  TQueryProbe Query(const std::string& library);
  TCallProbe Call(const std::string& library, const std::optional<std::string>& selection);

 private:
  // Runs step in host, which is ended when it is lost or runs out of time.
  using TStep = std::function<void(THostClient& host, const std::function<void()>& tick)>;
  TProbeEnd Run(std::unique_ptr<THostClient>& host, const TStep& step);
  std::unique_ptr<THostClient> StartHost(const std::string& library);

  std::chrono::milliseconds FTimeout;
  std::string FLoaded;                   // the library FCallHost holds
  std::unique_ptr<THostClient> FCallHost;
};

// Prepares the terminal for the UTF-8 the checker prints, and keeps what plug-ins print out of
// the checker's report and merged page: standard output is moved aside for std::cout alone, and
// standard error takes its place, so the hosts, which inherit the process's standard output,
// print there.
void PrepareConsole();

// std::cout writes to report from now on (report: the moved standard output; nothing when it
// could not be moved, and std::cout stays as it is).
void ReportThrough(std::FILE* report);

// The name of a signal or exception code, such as "SIGSEGV".
std::string SignalName(int signal);
