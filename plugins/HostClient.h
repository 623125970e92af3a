// The caller's side of one plug-in host process: starts it, sends requests and reads replies
// over the host protocol, checking every byte the host sends against the protocol, and says how
// the host ended when it is lost. The editor and the plug-in checker both load plug-ins this way.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HostProcess.h"
#include "plugins/HostProtocol.h"

// The host ended, closed its channel, broke the protocol or was given up on: nothing it sent is
// used. Thrown by THostClient; its caller ends the host.
struct THostLost {};

// A buffer as the plug-in left it.
struct THostBuffer {
  std::string Text;        // the bytes before the first NUL; all of them when there is none
  bool HasNul = false;
  bool GuardHit = false;   // something was written past the buffer's end
};

// What loading a library found.
struct THostLibrary {
  bool Loaded = false;
  std::string LoadError;  // the loader's message when it did not load
  bool HasName = false, HasDescription = false, HasHtml = false;
};

struct THostQueryReply {
  THostLibrary Library;
  std::optional<THostBuffer> Name;         // when asked for and exported
  std::optional<THostBuffer> Description;  // when asked for and exported
  // False when the host ended in the library's release, after its answer: the answer stands, and
  // the host is gone.
  bool Released = false;
};

struct THostCallReply {
  std::uint32_t Result = 0;  // the whole result register; the contract's result is its lowest byte
  std::chrono::nanoseconds Elapsed{0};  // the call's own time, measured in the host
  bool SelectionWritten = false;        // the plug-in wrote into the selection it was lent
  bool SelectionOverrun = false;        // ... or past its end
  std::array<THostBuffer, 4> Pieces;    // Fragment, BodyTail, BodyAttributes, HeadTail
};

// Reads one buffer of a reply, written by the plug-in into capacity bytes. Throws
// THostProtocolError when the fields cannot be so: unknown flags, more than capacity bytes, a NUL
// among the bytes, or a size that disagrees with the NUL flag (the bytes fill the buffer exactly
// when it holds no NUL).
THostBuffer ReadHostBuffer(TFrameReader& reply, std::size_t capacity);

class THostClient {
 public:
  // Runs about every 15 ms while a reply is awaited; may throw to give up the wait.
  using TTick = std::function<void()>;
  static constexpr std::chrono::milliseconds TickInterval{15};

  // Starts the host program. Throws TQuorvelError when it does not start.
  explicit THostClient(const std::filesystem::path& program);

  // Each request throws THostLost when the host ends or its reply breaks the protocol.
  // Waits for the host's greeting and checks its protocol version.
  void Greet(const TTick& tick);
  // Loads the library at path (UTF-8), calls what parts names, releases the library.
  THostQueryReply Query(const std::string& path, std::uint8_t parts, const TTick& tick);
  // Loads the library at path for good; later calls go to it.
  THostLibrary Load(const std::string& path, const TTick& tick);
  // Calls GetPlugInHTML with ownerWindow and selection (NULL when it has none).
  THostCallReply Call(std::uintptr_t ownerWindow, const std::optional<std::string>& selection, const TTick& tick);

  void Kill() { FProcess->Kill(); }
  long ProcessNumber() const { return FProcess->ProcessNumber(); }
  bool HasEnded() { return FProcess->HasEnded(); }
  THostProcessEnd End() const { return FProcess->End(); }

 private:
  // followed: the reply may be followed at once by another frame (Released after a QueryReply).
  std::string Exchange(const std::string& request, THostMessage replyType, const TTick& tick, bool followed = false);
  bool AwaitReleased(const TTick& tick);
  void WaitForTheHost(bool writing, std::chrono::steady_clock::time_point& nextTick, const TTick& tick);
  bool Receive();
  std::optional<std::string> TakeFrame(THostMessage type);

  std::unique_ptr<THostProcess> FProcess;
  std::string FIn;
  std::uint64_t FRequests = 0;  // requests sent; the reply to the last one carries this number
};
