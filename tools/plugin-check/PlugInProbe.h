// What the checker learns by running a plug-in library: the records of its start-up queries and
// of its calls, gathered in a process apart so that a crash or a hang is a record, not the end
// of the checker.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One buffer the plug-in filled: its bytes up to the first NUL (all of them when there is none).
struct TProbeBuffer {
  std::string Text;
  bool HasNul = false;
  bool GuardIntact = true;  // nothing written past the end
};

// How the process that ran the plug-in ended.
struct TProbeEnd {
  enum TKind { Returned, LoadFailed, Crashed, Exited, Hung };
  TKind Kind = Returned;
  int Signal = 0;      // Crashed: the signal (POSIX) or exception code (Windows)
  int ExitCode = 0;    // Exited: the status the plug-in ended the process with
  std::string Detail;  // LoadFailed: the loader's message
};

// The start-up queries: the three exports looked up, then GetPlugInName and GetPlugInDescription.
struct TQueryProbe {
  TProbeEnd End;
  bool HasName = false;
  bool HasDescription = false;
  bool HasHtml = false;
  std::optional<TProbeBuffer> Name;         // set once GetPlugInName returned
  std::optional<TProbeBuffer> Description;  // set once GetPlugInDescription returned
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
};

inline constexpr std::array<const char*, 4> PieceNames = {"Fragment", "BodyTail", "BodyAttributes", "HeadTail"};

// Runs a library's exports, each query and each call in a fresh process that loads the library
// anew, ending any that runs longer than timeout.
class TPlugInProbe {
 public:
  explicit TPlugInProbe(std::chrono::milliseconds timeout) : FTimeout(timeout) {}
  TQueryProbe Query(const std::string& library) const;
  TCallProbe Call(const std::string& library, const std::optional<std::string>& selection) const;

 private:
  std::chrono::milliseconds FTimeout;
};

// The checker started as its own probe process ("--probe ..."; Windows only): runs one step and
// returns the process's exit status.
int RunProbeChild(int argc, char** argv);

// Prepares the terminal for the UTF-8 the checker prints.
void PrepareConsole();

// The name of a signal or exception code, such as "SIGSEGV".
std::string SignalName(int signal);
